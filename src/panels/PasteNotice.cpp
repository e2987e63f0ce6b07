/*
 * Shows a short text with an icon on a pill, for a fixed time or until it is withdrawn. m_text is
 * what is drawn, m_lasting is the text that stays, and a running m_hide means a short notice has
 * the pill for now. Every show goes through present(), which sizes the widget to the text, places
 * it inside area() and raises it; painting then uses the same measures as the sizing.
 */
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

#include <algorithm>
#include <cmath>
#include <limits>

namespace pindra {

namespace {

constexpr qreal kPointSize = 13;
constexpr int kHeight = 40;
constexpr int kPadding = 18;
constexpr int kGap = 8;
// Above and below a text that wraps; from the edges of the screen.
constexpr int kLinePadding = 10;
constexpr int kMargin = 16;
constexpr qreal kMinTextWidth = 120;

} // namespace

PasteNotice::PasteNotice()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintEvent() makes the same test: without a compositor the window has no see-through
    // corners, so it is filled as a plain rectangle.
    setAttribute(Qt::WA_TranslucentBackground, Compositor::sharedIsCompositing());
    setFocusPolicy(Qt::NoFocus);
    m_hide.setSingleShot(true);
    m_hide.setInterval(kShownMs);
    connect(&m_hide, &QTimer::timeout, this, &PasteNotice::shortNoticeEnded);
}

PasteNotice::PasteNotice(QWidget* panel)
    : QWidget(panel)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A child that was not hidden explicitly would appear together with its panel.
    hide();
    m_hide.setSingleShot(true);
    m_hide.setInterval(kShownMs);
    connect(&m_hide, &QTimer::timeout, this, &PasteNotice::shortNoticeEnded);
}

void PasteNotice::showText(const QString& text)
{
    m_text = text;
    present();
    // Starting a running timer begins its time again. m_lasting is left alone, so
    // shortNoticeEnded() can bring it back.
    m_hide.start();
}

void PasteNotice::showUntilWithdrawn(const QString& text)
{
    m_lasting = text;
    // A short notice up now has its time; the lasting one follows it.
    if (m_hide.isActive())
        return;
    m_text = text;
    present();
}

void PasteNotice::withdraw()
{
    // A short notice still up keeps its time; when it ends, the empty m_lasting makes it hide.
    m_lasting.clear();
    if (!m_hide.isActive())
        hide();
}

void PasteNotice::shortNoticeEnded()
{
    if (m_lasting.isEmpty()) {
        hide();
        return;
    }
    m_text = m_lasting;
    present();
}

QRect PasteNotice::area() const
{
    // The panel's rectangle is in its own coordinates and the screen's is in global ones, which is
    // what move() expects for a child and for a window.
    if (parentWidget())
        return parentWidget()->rect();
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

qreal PasteNotice::textWidthLimit() const
{
    const QRect bounds = area();
    if (!bounds.isValid())
        return std::numeric_limits<qreal>::max();
    const qreal side = IconRegistry::sideForPointSize(kPointSize);
    // An area 400 wide leaves 400 - 32 - 44 = 324 less the icon's side for the text.
    return std::max<qreal>(kMinTextWidth, bounds.width() - 2 * kMargin - (kPadding + side + kGap + kPadding));
}

void PasteNotice::present()
{
    setAccessibleName(m_text);
    // The size comes first, because the position below is worked out from width() and height().
    resize(sizeHint());
    // Low in the middle of the screen the user works on, clear of the text
    // cursor the panel was opened at; or of the panel that holds it. Never
    // past an edge.
    const QRect bounds = area();
    if (bounds.isValid()) {
        const int left = bounds.left() + kMargin;
        // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919 and
        // a notice 300 wide the limit is 1920 - 16 - 300 = 1604. The max keeps it from falling
        // below left, which std::clamp requires.
        const int right = std::max(left, bounds.right() + 1 - kMargin - width());
        const int top = bounds.top() + kMargin;
        const int bottom = std::max(top, bounds.bottom() + 1 - kMargin - height());
        move(std::clamp(bounds.center().x() - width() / 2, left, right),
             std::clamp(bounds.bottom() - bounds.height() / 5 - height(), top, bottom));
    }
    show();
    raise();
    update();
    // The notice takes no focus, so the alert is what tells a screen reader about it; the name it
    // reads was set above.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QSize PasteNotice::sizeHint() const
{
    const QFontMetricsF metrics(systemFont(kPointSize, QFont::DemiBold));
    const qreal side = IconRegistry::sideForPointSize(kPointSize);
    const qreal limit = textWidthLimit();
    QSizeF text(metrics.horizontalAdvance(m_text), 0);
    int height = kHeight;
    if (text.width() > limit) {
        text = metrics.boundingRect(QRectF(0, 0, limit, 1e6), Qt::TextWordWrap, m_text).size();
        // A wrapped text 50 high gives 50 + 20 = 70; a lower one keeps the usual 40.
        height = std::max(kHeight, int(std::ceil(text.height())) + 2 * kLinePadding);
    }
    return {int(std::ceil(kPadding + side + kGap + text.width() + kPadding)), height};
}

QRectF PasteNotice::textRect() const
{
    const qreal side = IconRegistry::sideForPointSize(kPointSize);
    const qreal left = kPadding + side + kGap;
    // The spare pixel keeps a text that fits exactly from being wrapped by a rounding difference.
    return QRectF(left, 0, width() - left - kPadding + 1, height());
}

void PasteNotice::paintEvent(QPaintEvent*)
{
    const QColor ink = Color(Color::white().light(), Color::rgb(20, 20, 22)).resolved(this);
    const QColor pill = Color(Color::rgb(20, 20, 22), Color::white().dark()).resolved(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (Compositor::sharedIsCompositing() || parentWidget())
        painter.fillPath(continuousRoundedRect(bounds, kHeight / 2.0), pill);
    else
        painter.fillRect(bounds, pill);
    const qreal side = IconRegistry::sideForPointSize(kPointSize);
    IconRegistry::paint(painter, QRectF(kPadding, (height() - side) / 2.0, side, side), QStringLiteral("keyboard.fill"),
                        ink);
    painter.setPen(ink);
    painter.setFont(systemFont(kPointSize, QFont::DemiBold));
    painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_text);
}

} // namespace pindra
