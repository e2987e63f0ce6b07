#pragma once

#include "ui/DesignTokens.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace pindra {

// One line of text in a token colour, cut with an ellipsis when narrow.
class ElidedLine : public QWidget {
    Q_OBJECT
public:
    ElidedLine(const QString& text, const QFont& font, const Color& color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text's width in the font; measured once per text and font, as
    // layouts ask for the size hint many times.
    int textWidth() const;

    QString m_text;
    Color m_color;
    mutable int m_textWidth = -1;
    // What the last paint drew at which width.
    mutable int m_elidedWidth = -1;
    mutable QString m_elided;
};

} // namespace pindra
