#pragma once

#include "ui/DesignTokens.h"

#include <QLineEdit>
#include <QRectF>

#include <optional>

class QPainter;

namespace pindra {

// The box of the design system's text fields, the dashboard's search field
// among them: lightly filled with a hairline at rest, lifted to the surface
// colour with an accent line while the field has the keyboard.
struct TextFieldLook {
    Color fill;
    Color stroke;
    qreal strokeWidth = 0;

    bool operator==(const TextFieldLook&) const = default;
};
TextFieldLook textFieldLook(bool focused);

inline constexpr qreal textFieldCornerRadius = 8;
inline constexpr int textFieldHeight = 28;
inline constexpr int textFieldPadding = 8;

// Paints a text field's box into `frame` in `look`; with `focused` the
// design system's focus ring goes round it in place of the hairline.
void paintTextFieldBox(QPainter& painter, const QRectF& frame, const TextFieldLook& look, bool focused,
                       const QString& appearance);

// A one-line text field in the rounded style of the design system: the box
// above behind text and placeholder in the label colours of its appearance.
class DSTextField : public QLineEdit {
public:
    explicit DSTextField(QWidget* parent = nullptr);
    DSTextField(const QString& placeholder, const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The same box drawn around another input (a multi-line editor, or a bare
// line edit with parts beside it), padded left and right, with a fixed
// height when one is given. It follows the input's focus.
class TextFieldChrome : public QWidget {
public:
    TextFieldChrome(QWidget* input, std::optional<int> height, int horizontalPadding, QWidget* parent = nullptr);
    QWidget* input() const { return m_input; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_input;
};

} // namespace pindra
