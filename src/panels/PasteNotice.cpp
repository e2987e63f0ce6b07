#include "panels/PasteNotice.h"

#include "platform/Compositor.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QAccessible>
#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace pindra {

namespace {

constexpr qreal kPointSize = 13;
constexpr int kHeight = 40;
constexpr int kPadding = 18;
constexpr int kGap = 8;

} // namespace

PasteNotice::PasteNotice()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground, Compositor::sharedIsCompositing());
    setFocusPolicy(Qt::NoFocus);
    m_hide.setSingleShot(true);
    m_hide.setInterval(kShownMs);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
}

PasteNotice::PasteNotice(QWidget* panel)
    : QWidget(panel)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_hide.setSingleShot(true);
    m_hide.setInterval(kShownMs);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
}

void PasteNotice::showText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    resize(sizeHint());
    // Low in the middle of the screen the user works on, clear of the text
    // cursor the panel was opened at; or of the panel that holds it.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (parentWidget()) {
        const QRect area = parentWidget()->rect();
        move(area.center().x() - width() / 2, area.bottom() - area.height() / 5 - height());
    } else if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.bottom() - area.height() / 5 - height());
    }
    show();
    raise();
    update();
    m_hide.start();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QSize PasteNotice::sizeHint() const
{
    const qreal text = QFontMetricsF(systemFont(kPointSize, QFont::DemiBold)).horizontalAdvance(m_text);
    const qreal side = IconRegistry::sideForPointSize(kPointSize);
    return {int(std::ceil(kPadding + side + kGap + text + kPadding)), kHeight};
}

void PasteNotice::paintEvent(QPaintEvent*)
{
    const QColor ink = Color(Color::white().light(), Color::rgb(20, 20, 22)).resolved(this);
    const QColor pill = Color(Color::rgb(20, 20, 22), Color::white().dark()).resolved(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (Compositor::sharedIsCompositing() || parentWidget())
        painter.fillPath(continuousRoundedRect(bounds, bounds.height() / 2.0), pill);
    else
        painter.fillRect(bounds, pill);
    const qreal side = IconRegistry::sideForPointSize(kPointSize);
    IconRegistry::paint(painter, QRectF(kPadding, (height() - side) / 2.0, side, side), QStringLiteral("keyboard.fill"),
                        ink);
    painter.setPen(ink);
    painter.setFont(systemFont(kPointSize, QFont::DemiBold));
    painter.drawText(QRectF(kPadding + side + kGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace pindra
