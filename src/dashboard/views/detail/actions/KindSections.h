#pragma once

#include "core/ClipboardItem.h"

#include <QAbstractButton>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pindra {

class ClipboardManager;

// "Email address" without a domain, else "Email · " and the domain.
QString emailSectionSubtitle(const QString& domain);

// The e-mail card's content: the violet envelope tile, the address over its
// second line, then the free space.
QWidget* makeEmailSection(const QString& address, const QString& domain, QWidget* parent = nullptr);

// A text in the accent blue that acts as a button, with nothing behind it.
class AccentTextButton : public QAbstractButton {
    Q_OBJECT
public:
    AccentTextButton(const QString& text, const QFont& font, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
};

// Under a colour swatch: the colour's text upper-cased and "Copy HEX",
// which copies the text exactly as stored.
QWidget* makeColorFormatRow(const ClipboardItem& item, std::function<void(const QString& text)> copyString,
                            QWidget* parent = nullptr);

// An image clip's picture (at most 180 points high, rounded corners of 12)
// and, when text was recognised in it, the box with that text and its
// "Copy text" button; the box comes as soon as recognition stores a text.
// `copyText` gets the trimmed text.
class ImagePreviewWithText : public QWidget {
    Q_OBJECT
public:
    ImagePreviewWithText(ClipboardManager& manager, const ClipboardItem& item,
                         std::function<void(const QString& text)> copyText, QWidget* parent = nullptr);

    // The recognised text's box; null while there is no text.
    QWidget* textBox() const { return m_box; }

private:
    void showText(const QString& recognized);

    ClipboardManager& m_manager;
    QUuid m_itemID;
    std::function<void(const QString& text)> m_copyText;
    QVBoxLayout* m_column;
    QWidget* m_box = nullptr;
    QString m_shownText;
};

// The picture of one image file: animated for a GIF that plays, still for
// any other picture; null when the file cannot be read.
QWidget* makeFileImagePreview(const QString& path, QWidget* parent = nullptr);

} // namespace pindra
