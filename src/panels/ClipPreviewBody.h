#pragma once

#include "content/ColorParsing.h"
#include "core/ClipboardItem.h"
#include "ui/DesignTokens.h"
#include "ui/SensitiveMask.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace pindra {

class ClipboardManager;
class PrivacySettings;

// How one clip is shown in full, by its kind.
struct PreviewBodyChoice {
    enum class Kind { code, color, image, text };
    Kind kind = Kind::text;
    QString language; // code: the clip's language, "text" without one
    ColorValue color; // color: the parsed colour
};

// Code is highlighted; a colour that parses is a swatch; an image whose
// picture loads is shown as a picture; everything else (and a colour or an
// image that fails) is its text.
PreviewBodyChoice choosePreviewBody(ClipboardManager& manager, const ClipboardItem& item);

// A filled rounded swatch with the colour text in its centre.
class PreviewColorSwatch : public QWidget {
    Q_OBJECT
public:
    PreviewColorSwatch(const ColorValue& color, const QString& label, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QString m_label;
};

// A clip's text in a rounded box that scrolls when the text is longer than
// the box may grow.
class PreviewTextBox : public QWidget {
    Q_OBJECT
public:
    explicit PreviewTextBox(const QString& text, QWidget* parent = nullptr);

    static constexpr int kPadding = 10;
    static constexpr qreal kCornerRadius = 8;

    QLabel* label() const { return m_label; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The background: white in a light appearance, charcoal in a dark one.
    static Color background();
    // The height the whole text needs at `width`.
    int contentHeightForWidth(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QScrollArea* m_scroll;
    QLabel* m_label;
};

// One clip shown in full: the body of the panels' preview overlays. A
// sensitive clip stays blurred under its "Show" button until revealed.
class ClipPreviewBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCodeMaxHeight = 260;
    static constexpr int kColorHeight = 120;
    static constexpr int kImageMaxHeight = 280;
    static constexpr int kTextMaxHeight = 240;

    ClipPreviewBody(const ClipboardItem& item, ClipboardManager& manager, PrivacySettings& privacy,
                    QWidget* parent = nullptr);

    // Shows another clip (or the same clip changed).
    void setItem(const ClipboardItem& item);
    const ClipboardItem& item() const { return m_item; }
    PreviewBodyChoice::Kind kind() const { return m_choice.kind; }
    const PreviewBodyChoice& choice() const { return m_choice; }
    // The body of the clip's kind, inside the mask.
    QWidget* body() const { return m_body; }
    SensitiveMask* mask() const { return m_mask; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layoutBody();
    int maximumBodyHeight() const;

    ClipboardItem m_item;
    ClipboardManager& m_manager;
    PrivacySettings& m_privacy;
    PreviewBodyChoice m_choice;
    QPointer<QWidget> m_body;
    QPointer<SensitiveMask> m_mask;
};

} // namespace pindra
