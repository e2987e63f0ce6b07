/*
 * Paints an application's icon fitted into a rounded square, or a grey symbol in its place. The
 * icon is looked up once, in the constructor, and the widget's size is fixed there too, so a later
 * change of icon needs a new view.
 */
#include "shell/AppIconView.h"

#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace pindra {

AppIconView::AppIconView(AppIconProvider& icons, std::optional<QString> bundleID, std::optional<QString> appName,
                         qreal size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icons.icon(bundleID, appName))
    , m_size(size)
{
    setFixedSize(sizeHint());
}

qreal AppIconView::cornerRadius(qreal size)
{
    // The floor applies below a size of about 11.4: 10 would give 2.2 and gets 2.5, while 32 gets
    // 7.04.
    return std::max(size * 0.22, 2.5);
}

QSize AppIconView::sizeHint() const
{
    const int side = qCeil(m_size);
    return {side, side};
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    if (!m_icon) {
        QColor grey(Qt::gray);
        grey.setAlphaF(0.6);
        const qreal side = IconRegistry::sideForPointSize(m_size * 0.75);
        IconRegistry::paint(painter, QRectF(square.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                            QStringLiteral("app.fill"), grey);
        return;
    }
    const QPainterPath shape = continuousRoundedRect(square, cornerRadius(m_size));
    painter.setClipPath(shape);
    const QPixmap picture = m_icon->pixmap(QSize(qCeil(m_size), qCeil(m_size)), devicePixelRatioF());
    // Fitted into its aspect ratio, centred.
    QSizeF fitted = QSizeF(picture.size()).scaled(square.size(), Qt::KeepAspectRatio);
    // Only the proportions of the pixmap set the target: a 64 × 32 picture in a 32 square becomes
    // 32 × 16, starting at y = 8.
    painter.drawPixmap(QRectF(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), picture,
                       QRectF(picture.rect()));
}

} // namespace pindra
