#pragma once

#include "core/ClipboardItem.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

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
// "Copy text" button. `copyText` gets the trimmed text.
QWidget* makeImagePreviewWithText(ClipboardManager& manager, const ClipboardItem& item,
                                  std::function<void(const QString& text)> copyText, QWidget* parent = nullptr);

// The picture of one image file: animated for a GIF that plays, still for
// any other picture; null when the file cannot be read.
QWidget* makeFileImagePreview(const QString& path, QWidget* parent = nullptr);

} // namespace pindra
