#pragma once

#include "ui/DesignTokens.h"

#include <QWidget>

namespace pindra {

// The card look of page content: a fill (white, #18181B in dark) inside a
// rounded outline stroked 0.8 points wide (#E5E7EB, #2E2E32 in dark),
// centred on the outline so its outer half shows past the fill.
struct CardStyleLook {
    Color fill;
    Color stroke;
    qreal strokeWidth = 0.8;
};
CardStyleLook cardStyleLook();

// Holds `content` as a card with `padding` points on every edge and
// corners of `cornerRadius`.
class CardStyle : public QWidget {
    Q_OBJECT
public:
    CardStyle(QWidget* content, qreal padding, qreal cornerRadius = 12, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    qreal cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
    qreal m_cornerRadius;
};

} // namespace pindra
