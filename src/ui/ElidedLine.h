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

private:
    QString m_text;
    Color m_color;
};

} // namespace pindra
