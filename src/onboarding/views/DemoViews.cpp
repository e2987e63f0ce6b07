/*
 * Paints four onboarding demos from their models' state and a set of animated values looked up by
 * name. A model change sets a timing and paints the scene once into a throwaway pixmap, so that
 * the calls to animated give the elements their new targets; the values then ask for repaints as
 * they move, and paintEvent draws the scene with whatever they hold. paintScene therefore serves
 * two purposes: it has to ask for a value even when the element is not drawn, and must not change
 * the model. Showing the view starts the player, hiding it cancels the run.
 */
#include "onboarding/views/DemoViews.h"

#include "mcp/views/MCPApprovalPrompt.h"
#include "onboarding/DemoPlayer.h"
#include "ui/AppearancePalette.h"
#include "ui/BoardGlyph.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// The demos' own colours, each a light/dark pair of the design system.
Color cardSurface()
{
    return Color(QColor(Qt::white), Color::dsGray950().light());
}
Color cardBorder()
{
    return Color(Color::dsGray200().light(), Color::dsGray800().light());
}
// Turns an opacity from 0 to 1 into Qt's 0 to 255, rounded: 0.14 gives 35.7 and so 36.
QColor blackAt(qreal alpha)
{
    return QColor(0, 0, 0, int(std::lround(alpha * 255)));
}

DSShadow shadow(qreal alpha, qreal radius, qreal y)
{
    return DSShadow{Color(blackAt(alpha)), radius, y};
}

// A stretch of text in one font and colour; a line or a paragraph of mixed styles is a list of
// these.
struct Run {
    QString text;
    QFont font;
    QColor color;
    bool underline = false;
};

qreal lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}
qreal textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Runs on one line from `topLeft`; returns the line's size.
QSizeF drawRuns(QPainter& painter, QPointF topLeft, const QList<Run>& runs)
{
    // The first pass finds the greatest ascent, because drawText with a point takes the baseline:
    // with a shared one, runs of different sizes stand on the same line. The second pass draws and
    // moves `x` on by the advance of the run. An empty list draws nothing and returns a size of
    // zero.
    qreal ascent = 0, height = 0;
    for (const Run& run : runs) {
        const QFontMetricsF metrics(run.font);
        ascent = std::max(ascent, metrics.ascent());
        height = std::max(height, metrics.height());
    }
    qreal x = topLeft.x();
    for (const Run& run : runs) {
        QFont font = run.font;
        font.setUnderline(run.underline);
        painter.setFont(font);
        painter.setPen(run.color);
        painter.drawText(QPointF(x, topLeft.y() + ascent), run.text);
        x += textWidth(run.font, run.text);
    }
    return {x - topLeft.x(), height};
}

// Runs wrapped into `width`; returns the height used.
qreal drawWrappedRuns(QPainter& painter, QPointF topLeft, qreal width, const QList<Run>& runs, bool draw = true)
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : runs) {
        QTextLayout::FormatRange range;
        // The start is the length of the text joined so far, so the range must be made before the
        // run is appended. "It was " followed by "INV-20931" gives a range at 0 of length 7 and
        // one at 7 of length 9. Joining them lets a line break fall inside a run as well as
        // between two.
        range.start = int(text.size());
        range.length = int(run.text.size());
        range.format.setFont(run.font);
        range.format.setForeground(run.color);
        range.format.setFontUnderline(run.underline);
        formats << range;
        text += run.text;
    }
    QTextLayout layout(text, runs.isEmpty() ? QFont() : runs.first().font);
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes before the height is read: it decides how much text the line takes and
        // so which fonts it holds.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (draw)
        layout.draw(&painter, topLeft);
    return y;
}

// Plain text wrapped into `width` (at most `maxLines` when above 0).
qreal drawWrapped(QPainter& painter, QPointF topLeft, qreal width, const QString& text, const QFont& font,
                  const QColor& color, int maxLines = 0, qreal lineSpacing = 0)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // createLine has already added the line that goes over the limit, so the layout may hold
        // one line more than `lines` counts. That line gets no width and no position, which is why
        // the drawing loop checks maxLines again.
        if (maxLines > 0 && lines == maxLines)
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + lineSpacing;
        ++lines;
    }
    layout.endLayout();
    painter.setPen(color);
    for (int i = 0; i < layout.lineCount() && (maxLines <= 0 || i < maxLines); ++i)
        layout.lineAt(i).draw(&painter, topLeft);
    // Spacing was added below each line, so the last one is taken off: three lines of 14 with a
    // spacing of 2 add up to 48 and return 46.
    return lines > 0 ? y - lineSpacing : 0;
}

// One line, cut with an ellipsis when too wide.
qreal drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(color);
    // The text is measured after it is cut, so the returned width is that of what was drawn and a
    // caller can place something right behind it, as the board header does with its chip.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment), shown);
    return textWidth(font, shown);
}

// A rounded rectangle's shadow, blurred at the least size that shows its
// corners and stretched. The demos paint on every frame they play: a shadow
// kept by its exact shape was blurred anew as its card moved, and a
// window's is too large to be kept at all.
void paintRoundedShadow(QPainter& painter, const QRectF& rect, qreal radius, const DSShadow& cast,
                        const QString& appearance)
{
    QPointF origin;
    // The image depends on the size rounded to whole units, not on the position, so a card that
    // only moves asks for the same shadow on each frame. The position comes in afterwards through
    // `origin`.
    const QImage image = roundedRectShadowImage(rect.size().toSize(), radius, cast, appearance, &origin);
    if (!image.isNull())
        painter.drawImage(origin + rect.topLeft(), image);
}

void fillCard(QPainter& painter, const QRectF& rect, qreal radius, const QString& appearance,
              std::optional<DSShadow> cast = std::nullopt)
{
    const QPainterPath shape = continuousRoundedRect(rect, radius);
    if (cast)
        paintRoundedShadow(painter, rect, radius, *cast, appearance);
    painter.fillPath(shape, cardSurface().resolved(appearance));
    // A pen of width 1 reaches half a unit to both sides of its path. Moving the path in by 0.5,
    // and the corner radius with it, keeps the border inside the rectangle. It is drawn last, over
    // the shadow and the fill.
    painter.strokePath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5),
                       QPen(cardBorder().resolved(appearance), 1));
}

// A capsule chip of a symbol (optional) and a text; returns its frame.
QRectF paintChip(QPainter& painter, QPointF topLeft, qreal height, qreal padding, const QString& symbol,
                 const QString& text, const QFont& font, const QColor& ink, const QColor& fill, qreal spacing = 5)
{
    // Without a symbol both its side and the gap after it drop out: a text 30 wide with a padding
    // of 5 gives a chip 40 wide. The width is rounded up, so the text keeps at least the room it
    // was measured for.
    const qreal side = symbol.isEmpty() ? 0 : IconRegistry::sideForPointSize(font.pointSizeF());
    const qreal width = padding * 2 + side + (side > 0 ? spacing : 0) + textWidth(font, text);
    const QRectF frame(topLeft, QSizeF(std::ceil(width), height));
    painter.fillPath(capsulePath(frame), fill);
    qreal x = frame.left() + padding;
    if (side > 0) {
        IconRegistry::paint(painter, QRectF(x, frame.center().y() - side / 2, side, side), symbol, ink);
        x += side + spacing;
    }
    drawLine(painter, QRectF(x, frame.top(), frame.right() - x, height), text, font, ink);
    return frame;
}

void paintCaret(QPainter& painter, QPointF topLeft, qreal opacity)
{
    painter.save();
    // Multiplied with the painter's own opacity, so that a caret drawn inside a fading element
    // fades with it.
    painter.setOpacity(painter.opacity() * opacity);
    painter.fillRect(QRectF(topLeft, QSizeF(1.5, 14)), Color::dsAccent().light());
    painter.restore();
}

} // namespace

// Draws the frame and returns the area left for the content, below the bar of 24 and its line of
// 1: a window of 290 by 190 placed at 0, 0 gives an area that starts at y 25 and is 165 high.
// Callers add their own padding.
QRectF paintDemoWindow(QPainter& painter, const QRectF& rect, const QString& title, bool showsIcon,
                       const std::optional<QIcon>& icon, const QString& appearance)
{
    const QPainterPath shape = continuousRoundedRect(rect, 10);
    // The shadow lies outside the window's shape, so it must be painted before the clip is set,
    // which would cut it away.
    paintRoundedShadow(painter, rect, 10, shadow(0.14, 14, 6), appearance);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(rect, cardSurface().resolved(appearance));
    const QRectF bar(rect.left(), rect.top(), rect.width(), 24);
    painter.fillRect(bar, Color::dsSubtleFill().resolved(appearance));
    painter.fillRect(QRectF(rect.left(), bar.bottom(), rect.width(), 1), Color::dsBorder().resolved(appearance));
    // A Linux title bar's buttons at the right end: minimise, maximise and
    // close, drawn as thin line glyphs.
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Color::secondaryLabelColor().resolved(appearance), 1.1));
        painter.setBrush(Qt::NoBrush);
        const qreal y = bar.center().y();
        // The centre of the close mark stands 14 from the right edge, the other two 14 and 28
        // further left. The marks are 6 wide, so the group ends 14 + 28 + 3 = 45 from the edge.
        const qreal close = bar.right() - 14;
        painter.drawLine(QPointF(close - 3, y - 3), QPointF(close + 3, y + 3));
        painter.drawLine(QPointF(close - 3, y + 3), QPointF(close + 3, y - 3));
        painter.drawRect(QRectF(close - 14 - 3, y - 3, 6, 6));
        painter.drawLine(QPointF(close - 28 - 3, y + 3), QPointF(close - 28 + 3, y + 3));
    }
    // Icon and title centred between boxes as wide as the buttons.
    const QFont font = systemFont(10, QFont::DemiBold);
    const qreal iconSide = showsIcon ? 12 : 0;
    // Keeps 45 free on both sides, not only under the buttons, so that a long title stays centred
    // and is cut before it reaches them. In a window 290 wide with an icon the title gets at most
    // 290 - 90 - 12 - 6 = 182.
    const qreal titleWidth = std::min(textWidth(font, title), rect.width() - 2 * (10 + 29 + 6) - iconSide - 6);
    const qreal groupWidth = iconSide + (showsIcon ? 6 : 0) + titleWidth;
    qreal x = bar.center().x() - groupWidth / 2;
    if (showsIcon) {
        paintDemoAppIcon(painter, QRectF(x, bar.center().y() - 6, 12, 12), icon, appearance);
        x += 18;
    }
    drawLine(painter, QRectF(x, bar.top(), titleWidth + 1, bar.height()), title, font,
             Color::secondaryLabelColor().resolved(appearance));
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    // Drawn after restore, because the clip would otherwise trim the outer edge of the border.
    painter.strokePath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 9.5),
                       QPen(cardBorder().resolved(appearance), 1));
    return QRectF(rect.left(), bar.bottom() + 1, rect.width(), rect.bottom() - bar.bottom() - 1);
}

void paintDemoAppIcon(QPainter& painter, const QRectF& rect, const std::optional<QIcon>& icon,
                      const QString& appearance)
{
    const qreal size = rect.width();
    if (icon && !icon->isNull()) {
        // The corners grow with the icon but not below 2.5: a side of 18 gives 3.96, a side of 12
        // gives 2.64, and a side of 10 would give 2.2 and gets 2.5.
        const QPainterPath shape = continuousRoundedRect(rect, std::max(size * 0.22, 2.5));
        painter.save();
        painter.setClipPath(shape);
        // The pixmap is asked for at the device's pixel ratio, so the icon is sharp on a scaled
        // screen. The empty source rectangle in the drawing call stands for the whole pixmap.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(rect, icon->pixmap(QSize(int(std::ceil(size)), int(std::ceil(size))), ratio), QRectF());
        painter.restore();
        return;
    }
    // Without a usable icon a grey symbol is centred in the same rectangle, so the layout around
    // it does not change.
    const qreal side = IconRegistry::sideForPointSize(size * 0.75);
    QColor grey = Color::gray().resolved(appearance);
    grey.setAlphaF(0.6f);
    IconRegistry::paint(painter, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                        u"app.fill"_s, grey);
}

qreal blinkingCaretOpacity(qint64 elapsedMs)
{
    // One blink takes 1000 ms. From 0 to 1 the phase fades the caret out, from 1 to 2 it runs back
    // through 2 - phase. At 0 ms the opacity is 1, at 250 ms 0.5, at 500 ms 0 and at 750 ms 0.5
    // again; the cosine makes the turns soft.
    const qreal phase = qreal(elapsedMs % 1000) / 500.0; // 0..2
    const qreal eased = [](qreal t) { return 0.5 - 0.5 * std::cos(M_PI * t); }(phase <= 1 ? phase : 2 - phase);
    return 1.0 - eased;
}

// The player is built from *m_model, so m_model has to be initialised before m_player. The timing
// starts out instant, which lets the first values stand without motion.
DemoView::DemoView(std::unique_ptr<DemoModel> model, DemoServices services, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_services(std::move(services))
    , m_player(std::make_unique<DemoPlayer>(*m_model, m_services.scheduler))
    , m_timing(AnimationTimings::none())
{
    setFixedSize(kDemoAreaSize);
    // The demo is a picture: the sheet's texts say what it shows.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    connect(m_model.get(), &DemoModel::changed, this, &DemoView::modelChanged);
    // About 30 repaints a second, enough for a soft blink. The tick asks for a repaint only while
    // the scene shows a caret, so a scene without one is not redrawn by this timer.
    m_caretTimer.setInterval(33);
    connect(&m_caretTimer, &QTimer::timeout, this, [this] {
        if (showsCaret())
            update();
    });
}

DemoView::~DemoView()
{
    // The subclass that paints is gone already: no more pictures.
    disconnect(m_model.get(), nullptr, this, nullptr);
}

void DemoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restarting the clock with the showing makes the caret begin at full opacity.
    m_caretClock.start();
    m_caretTimer.start();
    // The first picture stands at once.
    m_timing = AnimationTimings::none();
    // Has to come before the player starts. With the instant timing it creates the values at their
    // targets, or makes those left from an earlier showing jump there, so the first step of the
    // script moves from a settled picture.
    renderScene();
    m_player->start(m_services.reduceMotion && m_services.reduceMotion());
}

void DemoView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_player->cancel();
    m_caretTimer.stop();
}

qreal DemoView::caretOpacity() const
{
    // Before the first showing the clock has not been started, and the caret counts as fully
    // visible.
    return m_caretClock.isValid() ? blinkingCaretOpacity(m_caretClock.elapsed()) : 1.0;
}

std::optional<QIcon> DemoView::appIcon(const std::optional<QString>& id, const QString& name) const
{
    return m_services.appIcons ? m_services.appIcons(id, name) : std::nullopt;
}

// Turns the model's wish for a motion into a concrete timing. `none` leaves the switch and gets
// the instant timing, as would a new motion that has no case here.
Animation demoMotionTiming(DemoMotion motion)
{
    switch (motion) {
    case DemoMotion::quick:
        return Animation::dsQuick();
    case DemoMotion::spring:
        return Animation::spring(0.28, 0.82);
    case DemoMotion::slowSpring:
        return Animation::spring(0.34, 0.86);
    case DemoMotion::expansionSpring:
        return Animation::spring(0.2, 0.85);
    case DemoMotion::fadeOut:
        return AnimationTimings::easeOut(0.6);
    case DemoMotion::none:
        break;
    }
    return AnimationTimings::none();
}

// Returns the present value of a named element and, as a side effect, sends it towards `target`. A
// name seen for the first time starts at its target, so nothing slides in on a first painting.
// Later a new target is reached by a jump or a motion, depending on m_timing, which is instant
// except while modelChanged renders. The name is the element's identity: two elements under one
// name would pull the same value back and forth.
qreal DemoView::animated(const QString& name, qreal target)
{
    auto it = m_elements.find(name);
    if (it == m_elements.end()) {
        // The view is the parent and deletes the value; the map just holds the pointer.
        auto* value = new AnimatedValue(target, this);
        value->setObjectName(name);
        connect(value, &AnimatedValue::stepped, this, qOverload<>(&QWidget::update));
        it = m_elements.emplace(name, value).first;
    }
    AnimatedValue* value = it->second;
    // Compares the targets and not the present value. The scene is painted many times during one
    // motion, and each painting asks for the same target again; that must not start the motion
    // afresh.
    if (value->target() != target) {
        if (AnimationTimings::isInstant(m_timing))
            value->jumpTo(target);
        else
            value->moveTo(target, m_timing);
    }
    return value->value();
}

// Looks an element up without creating it; a name that has not been painted yet gives null.
AnimatedValue* DemoView::element(const QString& name) const
{
    const auto it = m_elements.find(name);
    return it == m_elements.end() ? nullptr : it->second;
}

void DemoView::renderScene()
{
    // Painting the new state sets where each element heads; the picture
    // itself is thrown away.
    QPixmap scratch(1, 1);
    // One pixel is enough, since the calls to animated are what counts here and not the picture.
    QPainter painter(&scratch);
    paintScene(painter, appearanceName(this));
}

void DemoView::modelChanged(DemoMotion motion)
{
    // Hidden, nothing moves: cancelling plays the rest of a run at once, and
    // the next showing or painting stands each element where it belongs.
    if (!isVisible())
        return;
    // The timing holds just for this one render. It is set back right after it, so the paintings
    // that follow cannot start a motion of their own.
    m_timing = demoMotionTiming(motion);
    renderScene();
    m_timing = AnimationTimings::none();
    // Needed beside the repaints the values ask for: a typed letter changes the picture but moves
    // no value.
    update();
}

void DemoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn live, so the caret blinks.
    paintScene(painter, appearanceName(this));
}

// ---- Snippets ------------------------------------------------------------------

SnippetsIntroDemoView::SnippetsIntroDemoView(DemoServices services, QWidget* parent)
    : DemoView(std::make_unique<SnippetsIntroDemo>(services.scheduler, services.reduceMotion), services, parent)
{
}

// The cast holds because the constructor gives DemoView a SnippetsIntroDemo; the two must be
// changed together.
const SnippetsIntroDemo& SnippetsIntroDemoView::demo() const
{
    return static_cast<const SnippetsIntroDemo&>(model());
}

QString SnippetsIntroDemoView::todayText()
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
    // ICU may fail to create a format and return null; Qt's short date then takes its place.
    if (!format)
        return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    icu::UnicodeString text;
    format->format(UDate(double(QDateTime::currentMSecsSinceEpoch())), text);
    // ICU and Qt both store UTF-16, so the characters are copied as they are. The length is passed
    // along because the ICU buffer need not end in a zero.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

void SnippetsIntroDemoView::paintScene(QPainter& painter, const QString& appearance)
{
    const SnippetsIntroDemo::State& state = demo().state();
    const QColor label = Color::labelColor().resolved(appearance);
    const QColor accent = Color::dsAccent().light();
    const QColor violet = Color::dsViolet().light();
    // The window of 290, a gap of 18 and the snippets column of 170 are centred as one group 478
    // wide.
    const qreal left = (width() - (290 + 18 + 170)) / 2.0;
    const qreal top = (height() - 190) / 2.0;

    const DemoApp mail = demo_apps::mail();
    const QRectF content = paintDemoWindow(painter, QRectF(left, top, 290, 190), mail.name, true,
                                           appIcon(mail.desktopID, u"Thunderbird"_s), appearance);
    const qreal x = content.left() + 12;
    const qreal innerWidth = content.width() - 24;
    qreal y = content.top() + 12;
    const QFont small = systemFont(11);
    drawLine(painter, QRectF(x, y, innerWidth, lineHeight(small)), u"To:  sam@example.com"_s, small,
             Color::tertiaryLabelColor().resolved(appearance));
    y += lineHeight(small) + 8;
    painter.fillRect(QRectF(x, y, innerWidth, 1), Color::dsBorder().resolved(appearance));
    y += 1 + 8;
    const QFont body = systemFont(12);
    drawLine(painter, QRectF(x, y, innerWidth, lineHeight(body)), u"Hi Sam, great to meet you today."_s, body, label);
    y += lineHeight(body) + 8;

    const QFont typed = monospacedSystemFont(12, QFont::DemiBold);
    // Paints one line of the mail and moves `y` on to the next. `key` sets the names of its two
    // animated values, so it must differ from line to line.
    const auto paintLine = [&](const QString& key, const QString& prefix, const QString& typedText, bool done,
                               const QString& expansion, bool highlighted, bool caret) {
        qreal cx = x + drawRuns(painter, QPointF(x, y), {{prefix, body, label}}).width();
        // The typed abbreviation gives way to its expansion in one change;
        // the highlight comes with it and fades on its own.
        const qreal expanded = std::clamp(animated(key + u"Expanded"_s, done ? 1 : 0), 0.0, 1.0);
        // Clamped like the value above: a spring may run past 1, and an opacity or alpha must stay
        // between 0 and 1. When flash goes off the highlight heads for 0 with the fade-out timing,
        // while the expansion stays at 1.
        const qreal highlight = std::clamp(animated(key + u"Highlight"_s, done && highlighted ? 1 : 0), 0.0, 1.0);
        const qreal opacity = painter.opacity();
        // Two units of room on both sides of the text; the highlight fills them and the text
        // starts 2 in.
        const qreal expansionWidth = textWidth(body, expansion) + 4;
        if (expanded < 1) {
            painter.setOpacity(opacity * (1 - expanded));
            const qreal w = drawRuns(painter, QPointF(cx, y + (lineHeight(body) - lineHeight(typed)) / 2),
                                     {{typedText, typed, accent}})
                                .width();
            // The room taken follows the state at once and not the fade. While both texts are
            // drawn over each other they start at the same `cx`, and the caret already stands
            // behind the expansion.
            if (!done)
                cx += w;
        }
        if (expanded > 0) {
            painter.setOpacity(opacity * expanded);
            if (highlight > 0) {
                QColor fill = accent;
                fill.setAlphaF(float(0.22 * highlight));
                painter.fillPath(continuousRoundedRect(QRectF(cx, y, expansionWidth, lineHeight(body)), 3), fill);
            }
            drawRuns(painter, QPointF(cx + 2, y), {{expansion, body, label}});
        }
        painter.setOpacity(opacity);
        if (done)
            cx += expansionWidth;
        if (caret)
            paintCaret(painter, QPointF(cx + 1, y + (lineHeight(body) - 14) / 2), caretOpacity());
        y += lineHeight(body) + 8;
    };
    paintLine(u"address"_s, u"Our office: "_s, state.line1, state.line1Done, SnippetsIntroDemo::kAddress,
              demo().addressHighlighted(), demo().showsAddressCaret());
    // The date line is first painted with its first letter, so its values start at 0. On a repeat
    // the line vanishes while they still hold 1; the next first letter arrives without motion and
    // makes them jump back to 0. The flash can be passed on as it is, since the address highlight
    // is off once this line exists.
    if (demo().hasDateLine())
        paintLine(u"date"_s, u"Sent "_s, state.line2, state.line2Done, todayText(), state.flash, true);

    // The snippets column.
    const qreal columnX = left + 290 + 18;
    qreal cy = top + 8;
    const QFont title = systemFont(10, QFont::DemiBold);
    drawLine(painter, QRectF(columnX, cy, 170, lineHeight(title)), u"Your snippets"_s, title,
             Color::tertiaryLabelColor().resolved(appearance));
    cy += lineHeight(title) + 8;
    const QFont chipFont = monospacedSystemFont(11, QFont::Bold);
    // Paints one snippet row at `cy` and moves `cy` below it. The abbreviation is also the name of
    // the row's animated value, so the two rows need different ones.
    const auto paintRow = [&](const QString& abbreviation, const QString& expansion, bool isActive) {
        // The rows swap their look smoothly: size, opacity and border.
        const qreal active = animated(abbreviation + u"Active"_s, isActive ? 1 : 0);
        const qreal activeLook = std::clamp(active, 0.0, 1.0);
        // An expansion that starts with a brace, as {date} does, is shown as a placeholder in
        // violet monospaced type; other text gets the plain font.
        const bool placeholder = expansion.startsWith(u'{');
        const QFont expansionFont = placeholder ? monospacedSystemFont(11, QFont::DemiBold) : systemFont(11);
        const QColor expansionColor = placeholder ? violet : Color::secondaryLabelColor().resolved(appearance);
        // Measure the expansion (at most two lines) before drawing the row.
        QPixmap scratch(1, 1);
        // drawWrapped cannot measure without drawing, so the trial goes to a scratch pixmap. The
        // row's height must be known first, because its background is painted under the text.
        QPainter measure(&scratch);
        const qreal textHeight = std::min(drawWrapped(measure, {}, 150, expansion, expansionFont, expansionColor, 2),
                                          2 * lineHeight(expansionFont));
        measure.end();
        // Padding of 10, the chip of 18, a gap of 4, the text and again 10: a text 28 high gives a
        // row of 70.
        const QRectF row(columnX, cy, 170, 10 + 18 + 4 + textHeight + 10);
        painter.save();
        // A spring may carry the size a little past full.
        const qreal scale = 0.97 + 0.03 * active;
        painter.translate(row.center());
        painter.scale(scale, scale);
        painter.translate(-row.center());
        painter.setOpacity(painter.opacity() * (0.65 + 0.35 * activeLook));
        painter.fillPath(continuousRoundedRect(row, 8), cardSurface().resolved(appearance));
        QColor activeStroke = accent;
        activeStroke.setAlphaF(float(0.6 * activeLook));
        QColor stroke = cardBorder().resolved(appearance);
        // Two strokes on the same path trade places: the plain border fades out as the accent one
        // rises to an alpha of 0.6, and the pen grows from 1 to 1.5. The path is moved in by half
        // the pen, so the outer edge stays where it is.
        stroke.setAlphaF(float(stroke.alphaF() * (1 - activeLook)));
        const qreal strokeWidth = 1 + 0.5 * activeLook;
        const QPainterPath edge = continuousRoundedRect(
            row.adjusted(strokeWidth / 2, strokeWidth / 2, -strokeWidth / 2, -strokeWidth / 2), 8 - strokeWidth / 2);
        painter.strokePath(edge, QPen(stroke, strokeWidth));
        painter.strokePath(edge, QPen(activeStroke, strokeWidth));
        const QRectF chip(row.left() + 10, row.top() + 10, textWidth(chipFont, abbreviation) + 10, 18);
        painter.fillPath(continuousRoundedRect(chip, 4), Color::dsAccentTint().resolved(appearance));
        drawLine(painter, chip, abbreviation, chipFont, accent, Qt::AlignCenter);
        drawWrapped(painter, QPointF(row.left() + 10, chip.bottom() + 4), 150, expansion, expansionFont, expansionColor,
                    2);
        painter.restore();
        // Taken from the unscaled row, so the row below does not shift while this one changes
        // size.
        cy = row.bottom() + 8;
    };
    paintRow(SnippetsIntroDemo::kAddressAbbreviation, SnippetsIntroDemo::kAddress, state.card == 0);
    paintRow(SnippetsIntroDemo::kDateAbbreviation, SnippetsIntroDemo::kDatePlaceholder, state.card == 1);
}

// ---- App rules -----------------------------------------------------------------

PasteRulesIntroDemoView::PasteRulesIntroDemoView(DemoServices services, QWidget* parent)
    : DemoView(std::make_unique<PasteRulesIntroDemo>(PasteRulesIntroDemo::defaultScenes(), services.reduceMotion),
               services, parent)
{
}

const PasteRulesIntroDemo& PasteRulesIntroDemoView::demo() const
{
    return static_cast<const PasteRulesIntroDemo&>(model());
}

// Paints the copied text on the left and the result window on the right. The left side shows the
// current scene and changes at once; the windows on the right are painted per scene and cross over
// with motion.
void PasteRulesIntroDemoView::paintScene(QPainter& painter, const QString& appearance)
{
    const PasteRulesIntroDemo::Scene& scene = demo().scene();
    const bool pasteSide = scene.format.has_value();
    const QColor label = Color::labelColor().resolved(appearance);
    const QColor secondary = Color::secondaryLabelColor().resolved(appearance);
    const QColor tertiary = Color::tertiaryLabelColor().resolved(appearance);
    const QColor accent = Color::dsAccent().light();
    const QColor violet = Color::dsViolet().light();
    const QString address = PasteRulesIntroDemo::kWebAddress;

    const QFont heading = systemFont(14, QFont::Bold);
    const QFont regular = systemFont(11);
    const QFont bold = systemFont(11, QFont::Bold);
    // Draws the three-line sample and returns its height. The painter is a parameter because the
    // same code first measures on a scratch pixmap and then draws, so the two cannot drift apart.
    const auto richSample = [&](QPainter& p, QPointF at) {
        qreal y = at.y();
        y += drawRuns(p, QPointF(at.x(), y), {{u"Release 1.1"_s, heading, label}}).height() + 4;
        y += drawRuns(
                 p, QPointF(at.x(), y),
                 {{u"• "_s, regular, label}, {u"Paste stacks"_s, bold, label}, {u" and snippets"_s, regular, label}})
                 .height()
             + 4;
        y += drawRuns(p, QPointF(at.x(), y), {{u"• Details at "_s, regular, label}, {address, regular, accent, true}})
                 .height();
        return y - at.y();
    };

    // The copied side.
    const QString copiedLabel = pasteSide ? u"You copied"_s : u"You copied in %1"_s.arg(scene.app);
    const QFont labelFont = systemFont(10, QFont::DemiBold);
    const QFont copiedFont = systemFont(11, QFont::Medium);
    QPixmap scratch(1, 1);
    QPainter measure(&scratch);
    // 172 is the card's width of 196 less 12 on both sides. The height found here sets the card's
    // size and, through it, the vertical centring of label and card.
    const qreal copiedHeight = scene.copied ? drawWrapped(measure, {}, 172, *scene.copied, copiedFont, label)
                                            : richSample(measure, {});
    measure.end();
    const QSizeF card(196, copiedHeight + 24);
    const qreal sideHeight = lineHeight(labelFont) + 6 + card.height();
    const qreal arrowSide = IconRegistry::sideForPointSize(14);
    // The card of 196, the window of 240 and two gaps of 14 make 464, and the arrow's side is
    // added to that.
    const qreal rowWidth = 196 + 14 + arrowSide + 14 + 240;
    const qreal left = (width() - rowWidth) / 2.0;
    const qreal middle = height() / 2.0;
    qreal y = middle - sideHeight / 2;
    drawLine(painter, QRectF(left, y, 196, lineHeight(labelFont)), copiedLabel, labelFont, tertiary);
    y += lineHeight(labelFont) + 6;
    const QRectF cardRect(QPointF(left, y), card);
    fillCard(painter, cardRect, 8, appearance, shadow(0.08, 8, 3));
    if (scene.copied)
        drawWrapped(painter, cardRect.topLeft() + QPointF(12, 12), 172, *scene.copied, copiedFont, label);
    else
        richSample(painter, cardRect.topLeft() + QPointF(12, 12));

    IconRegistry::paint(painter, QRectF(left + 196 + 14, middle - arrowSide / 2, arrowSide, arrowSide),
                        u"arrow.right"_s, tertiary);

    // The target window, one per scene: a new one moves in from the trailing
    // edge while it fades in, the old one fades out where it stands.
    const qreal windowLeft = left + 196 + 14 + arrowSide + 14;
    // The parameter `scene` and the local `pasteSide` hide the outer ones on purpose of the
    // layout: a window that is fading out is drawn from its own scene and not from the current
    // one.
    const auto paintTarget = [&](const PasteRulesIntroDemo::Scene& scene, const QRectF& window) {
        const bool pasteSide = scene.format.has_value();
        const DemoApp own = demo_apps::pindra();
        // A paste scene shows the window of the app pasted into; the other scenes show Pindra's
        // own window, since what matters there is what the history keeps.
        const QRectF content = pasteSide ? paintDemoWindow(painter, window, scene.app, true,
                                                           appIcon(scene.bundleID, scene.app), appearance)
                                         : paintDemoWindow(painter, window, own.name, true,
                                                           appIcon(own.desktopID, own.name), appearance);
        const qreal x = content.left() + 12;
        const qreal innerWidth = content.width() - 24;
        qreal cy = content.top() + 12;
        // The namespace is needed because the new local `tint` already hides the function of that
        // name inside its own initialiser.
        QColor tint = pindra::tint(scene.setting);
        QColor chipFill = tint;
        chipFill.setAlphaF(0.12f);
        const QRectF chip = paintChip(painter, QPointF(x, cy), 20, 7, icon(scene.setting), scene.result,
                                      systemFont(10, QFont::DemiBold), tint, chipFill);
        cy = chip.bottom() + 8;

        if (pasteSide) {
            switch (*scene.format) {
            case PasteFormat::keepFormatting:
                richSample(painter, QPointF(x, cy));
                break;
            case PasteFormat::plainText:
                for (const QString& line :
                     {u"Release 1.1"_s, u"Paste stacks and snippets"_s, u"Details at "_s + address})
                    cy += drawRuns(painter, QPointF(x, cy), {{line, regular, label}}).height() + 3;
                break;
            case PasteFormat::markdown: {
                const QFont mono = monospacedSystemFont(11);
                const QList<QList<Run>> lines{
                    {{u"## "_s, mono, violet}, {u"Release 1.1"_s, mono, label}},
                    {{u"- **"_s, mono, violet},
                     {u"Paste stacks"_s, mono, label},
                     {u"**"_s, mono, violet},
                     {u" and snippets"_s, mono, label}},
                    {{u"- Details at ["_s, mono, violet}, {address, mono, label}, {u"](…)"_s, mono, violet}},
                };
                for (const QList<Run>& line : lines)
                    cy += drawRuns(painter, QPointF(x, cy), line).height() + 3;
                break;
            }
            }
            return;
        }
        // With nothing saved there is no row to draw, so a sentence takes its place.
        if (scene.setting == AppRuleSetting::dontSave) {
            drawWrapped(painter, QPointF(x, cy), innerWidth, u"Nothing from %1 is in your history."_s.arg(scene.app),
                        regular, secondary);
            return;
        }
        const bool isPrivate = scene.setting == AppRuleSetting::keepPrivate;
        // A private clip shows twelve bullets, whatever the length of the copied text, so the row
        // gives away neither. A setting that gets this far and is not keepPrivate is shown as
        // saved to the board.
        const QString rowTitle = isPrivate ? QString(12, QChar(0x2022)) : scene.copied.value_or(QString());
        const QString rowSubtitle = isPrivate ? u"Hidden from AI apps"_s : u"In the Design board"_s;
        const QFont titleFont = systemFont(11, QFont::Medium);
        const QFont subtitleFont = systemFont(10, QFont::Medium);
        const qreal textHeight = lineHeight(titleFont) + 1 + lineHeight(subtitleFont);
        // The row is as high as the taller of the icon of 18 and the two text lines, with 8 above
        // and below. Icon and text are both centred on it.
        const QRectF row(x, cy, innerWidth, std::max(18.0, textHeight) + 16);
        painter.fillPath(continuousRoundedRect(row, 6), Color::dsSubtleFill().resolved(appearance));
        paintDemoAppIcon(painter, QRectF(row.left() + 8, row.center().y() - 9, 18, 18),
                         appIcon(scene.bundleID, scene.app), appearance);
        const qreal tx = row.left() + 8 + 18 + 8;
        const qreal ty = row.center().y() - textHeight / 2;
        drawLine(painter, QRectF(tx, ty, row.right() - 8 - tx, lineHeight(titleFont)), rowTitle, titleFont, label);
        drawLine(painter, QRectF(tx, ty + lineHeight(titleFont) + 1, row.right() - 8 - tx, lineHeight(subtitleFont)),
                 rowSubtitle, subtitleFont, tertiary);
    };
    const QList<PasteRulesIntroDemo::Scene>& scenes = demo().scenes();
    for (int i = 0; i < scenes.size(); ++i) {
        const bool shown = i == demo().index();
        // Asked for before the skip below, so that a hidden scene gets its target too. Two windows
        // can be in motion at once: the new scene heads for 1 and the old one for 0.
        const qreal presence = animated(u"scene%1"_s.arg(i), shown ? 1 : 0);
        if (presence <= 0 && !shown)
            continue;
        const qreal opacity = painter.opacity();
        // The new window starts a full 240 away and closes in: at a presence of 0.25 it is still
        // 180 off. The old one gets 0 and fades in place. Clamping keeps an overshooting spring
        // from pulling the window past its place, and a right-to-left layout turns the direction
        // round.
        const qreal travel = shown ? 240 * (1 - std::clamp(presence, 0.0, 1.0)) : 0;
        painter.setOpacity(opacity * std::clamp(presence, 0.0, 1.0));
        paintTarget(scenes[i], QRectF(windowLeft + (layoutDirection() == Qt::RightToLeft ? -travel : travel),
                                      middle - 85, 240, 170));
        painter.setOpacity(opacity);
    }
}

// ---- AI tools ------------------------------------------------------------------

AIToolsIntroDemoView::AIToolsIntroDemoView(DemoServices services, QWidget* parent)
    : DemoView(std::make_unique<AIToolsIntroDemo>(services.reduceMotion), services, parent)
{
}

AIToolsIntroDemoView::~AIToolsIntroDemoView() = default;

const AIToolsIntroDemo& AIToolsIntroDemoView::demo() const
{
    return static_cast<const AIToolsIntroDemo&>(model());
}

QPixmap AIToolsIntroDemoView::approvalCard(const QString& appearance)
{
    // Building the widget costs far more than drawing a picture, and the scene is painted on every
    // frame, so the picture is kept until the appearance changes.
    if (!m_card.isNull() && m_cardAppearance == appearance)
        return m_card;
    // The real card, drawn once as a picture: nothing on it can be pressed.
    MCPApprovalPrompt prompt({AIToolsIntroDemo::kClient, AIToolsIntroDemo::kSummary, false, 0, 58},
                             [](MCPApprovalDecision) {});
    // The appearance goes on before the card is measured and rendered, as the picture keeps what
    // it was drawn with.
    setWidgetAppearance(prompt, appearance);
    prompt.setAttribute(Qt::WA_DontShowOnScreen);
    prompt.setFixedWidth(MCPApprovalPrompt::kWidth);
    prompt.adjustSize();
    const QSize size(MCPApprovalPrompt::kWidth, std::max(prompt.sizeHint().height(), prompt.height()));
    prompt.resize(size);
    // Twice the screen's pixel density, so the text still has pixels to spare when the scene draws
    // the card at 0.62 of its size.
    const qreal ratio = devicePixelRatioF() * 2;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The braces end this painter before the prompt is rendered, since a pixmap takes one
        // active painter at a time.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(QPointF(0, 0), QSizeF(size));
        painter.fillPath(continuousRoundedRect(frame, 16), cardSurface().resolved(appearance));
        painter.strokePath(continuousRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 15.5),
                           QPen(cardBorder().resolved(appearance), 1));
    }
    // DrawChildren without the window background leaves the rounded card painted above in place,
    // with transparent corners around it.
    prompt.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    m_card = pixmap;
    m_cardAppearance = appearance;
    return m_card;
}

// Paints the chat window from top to bottom, with `y` moved on by the bubble and the status chip
// when they are there, so the answer stands below whatever is shown. The approval card and the log
// entry have fixed places beside it and are painted later, over the window.
void AIToolsIntroDemoView::paintScene(QPainter& painter, const QString& appearance)
{
    const AIToolsIntroDemo::State& state = demo().state();
    const QColor label = Color::labelColor().resolved(appearance);
    const QRectF window(18, 30, 270, 196);
    const QRectF content = paintDemoWindow(painter, window, AIToolsIntroDemo::kClient, false, std::nullopt, appearance);
    const qreal x = content.left() + 12;
    const qreal innerWidth = content.width() - 24;
    qreal y = content.top() + 12;

    const QFont questionFont = systemFont(11);
    if (!state.typed.isEmpty()) {
        // The two colours are the same pair the other way round: white on dark in the light
        // appearance, dark on white in the dark one.
        const QColor ink = Color(QColor(Qt::white), Color::dsGray975().light()).resolved(appearance);
        const QColor bubble = Color(Color::dsGray975().light(), QColor(Qt::white)).resolved(appearance);
        const qreal natural = textWidth(questionFont, state.typed);
        // The bubble grows with the typed text up to a text width of 160 and wraps after that. The
        // 0.5 added below gives a line that just fits a little slack, so rounding does not wrap
        // it.
        const qreal textW = std::min(natural, 180.0 - 20);
        QPixmap scratch(1, 1);
        QPainter measure(&scratch);
        const qreal textH = drawWrapped(measure, {}, textW + 0.5, state.typed, questionFont, ink);
        measure.end();
        // Held at the right edge, the bubble grows to the left: with 246 of room and a text of 100
        // it is 120 wide and starts at 126.
        const QRectF frame(x + innerWidth - (textW + 20), y, textW + 20, textH + 14);
        painter.fillPath(continuousRoundedRect(frame, 10), bubble);
        drawWrapped(painter, frame.topLeft() + QPointF(10, 7), textW + 0.5, state.typed, questionFont, ink);
        y = frame.bottom() + 10;
    }
    const qreal baseOpacity = painter.opacity();
    // The chip fades in and out; a new text shows in place.
    const qreal chip = std::clamp(animated(u"status"_s, state.status ? 1 : 0), 0.0, 1.0);
    // The text is read from the status, so the chip is drawn only while there is one. Its value is
    // asked for above in both cases, which brings it back to 0 after a reset; a change from one
    // text to another keeps the target at 1.
    if (state.status) {
        painter.setOpacity(baseOpacity * chip);
        const QFont font = systemFont(10, QFont::Medium);
        // Padding of 8, the icon of 12, a gap of 5, the text and 8 again. The text therefore
        // starts 25 in.
        const QRectF frame(x, y, 8 + 12 + 5 + textWidth(font, *state.status) + 8, 20);
        painter.fillPath(capsulePath(frame), Color::dsSubtleFill().resolved(appearance));
        const DemoApp own = demo_apps::pindra();
        paintDemoAppIcon(painter, QRectF(frame.left() + 8, frame.center().y() - 6, 12, 12),
                         appIcon(own.desktopID, own.name), appearance);
        drawLine(painter, QRectF(frame.left() + 25, frame.top(), frame.width() - 25, 20), *state.status, font,
                 Color::secondaryLabelColor().resolved(appearance));
        y = frame.bottom() + 10;
        painter.setOpacity(baseOpacity);
    }
    // The answer comes up from the bottom edge while it fades in.
    const qreal answer = animated(u"answer"_s, state.answer ? 1 : 0);
    // The second test keeps the answer in the picture while it still fades out after the state has
    // dropped it. The prompt and the log entry below work the same way.
    if (state.answer || answer > 0) {
        const TransitionFrame frame = transitionFrame(TransitionStyle::moveFromBottom, answer,
                                                      QSizeF(innerWidth, window.bottom() - y));
        painter.setOpacity(baseOpacity * frame.opacity);
        drawWrappedRuns(painter, QPointF(x, y + frame.offsetY), std::min(230.0, innerWidth),
                        {{u"It was "_s, questionFont, label},
                         {u"INV-20931"_s, systemFont(11, QFont::Bold), label},
                         {u", $1,240.00, copied from %1."_s.arg(AIToolsIntroDemo::kPaymentHost), questionFont, label}});
        painter.setOpacity(baseOpacity);
    }

    // The approval card comes down from the top edge and leaves upwards.
    const qreal prompt = animated(u"prompt"_s, state.showPrompt ? 1 : 0);
    if (state.showPrompt || prompt > 0) {
        const QPixmap card = approvalCard(appearance);
        // The pixmap counts device pixels; divided by its ratio it gives the size in the painter's
        // units, which the layout needs.
        const QSizeF cardSize = QSizeF(card.size()) / card.devicePixelRatio();
        const TransitionFrame frame = transitionFrame(TransitionStyle::moveFromTop, prompt,
                                                      QSizeF(cardSize.width(), 14 + cardSize.height() * 0.62));
        painter.setOpacity(baseOpacity * frame.opacity);
        const QRectF target(296, 14 + frame.offsetY, cardSize.width() * 0.62, cardSize.height() * 0.62);
        paintRoundedShadow(painter, target, 16 * 0.62, shadow(0.12, 10, 4), appearance);
        // The source rectangle is in the pixmap's pixels and the target in the painter's units;
        // the 0.62 lies in the target alone. The shadow's corner radius shrinks by the same
        // factor, from 16 to 9.92.
        painter.drawPixmap(target, card, QRectF(QPointF(0, 0), QSizeF(card.size())));
        painter.setOpacity(baseOpacity);
    }

    // The log entry slides in from the trailing edge while it fades in.
    const qreal logged = animated(u"logged"_s, state.logged ? 1 : 0);
    if (state.logged || logged > 0) {
        // The row starts at 300, so a full travel of width() - 300 puts its left edge on the
        // view's right edge. In a view 540 wide that is 240 at the start and 120 halfway.
        const qreal travel = (width() - 300) * (1 - std::clamp(logged, 0.0, 1.0));
        painter.setOpacity(baseOpacity * std::clamp(logged, 0.0, 1.0));
        painter.translate(layoutDirection() == Qt::RightToLeft ? -travel : travel, 0);
        const QFont titleFont = systemFont(11, QFont::DemiBold);
        const QFont subtitleFont = systemFont(10);
        const QFont badgeFont = systemFont(10, QFont::DemiBold);
        const qreal textH = lineHeight(titleFont) + 1 + lineHeight(subtitleFont);
        const QRectF row(300, 176, 224, textH + 20);
        fillCard(painter, row, 8, appearance, shadow(0.10, 10, 4));
        const QColor green = Color::dsGreen().light();
        QColor greenFill = green;
        greenFill.setAlphaF(0.12f);
        const qreal badgeWidth = textWidth(badgeFont, u"Allowed"_s) + 12;
        const QRectF badge(row.right() - 10 - badgeWidth, row.center().y() - 9, badgeWidth, 18);
        painter.fillPath(capsulePath(badge), greenFill);
        drawLine(painter, badge, u"Allowed"_s, badgeFont, green, Qt::AlignCenter);
        // The room from the row's padding to 6 before the badge: with a badge 60 wide it starts at
        // 454, which leaves 454 - 6 - 310 = 138. Longer texts are cut with an ellipsis.
        const qreal textWidthLeft = badge.left() - 6 - (row.left() + 10);
        const qreal ty = row.center().y() - textH / 2;
        drawLine(painter, QRectF(row.left() + 10, ty, textWidthLeft, lineHeight(titleFont)), u"Search for “invoice”"_s,
                 titleFont, label);
        drawLine(painter,
                 QRectF(row.left() + 10, ty + lineHeight(titleFont) + 1, textWidthLeft, lineHeight(subtitleFont)),
                 u"Claude · just now · 1 clip"_s, subtitleFont, Color::tertiaryLabelColor().resolved(appearance));
        // Takes back the shift made above by the opposite amount, as no save and restore surrounds
        // this part.
        painter.translate(layoutDirection() == Qt::RightToLeft ? travel : -travel, 0);
        painter.setOpacity(baseOpacity);
    }
}

// ---- Boards --------------------------------------------------------------------

BoardsIntroDemoView::BoardsIntroDemoView(DemoServices services, QWidget* parent)
    : DemoView(std::make_unique<BoardsIntroDemo>(BoardsIntroDemo::defaultSmartClips(), services.reduceMotion), services,
               parent)
{
}

const BoardsIntroDemo& BoardsIntroDemoView::demo() const
{
    return static_cast<const BoardsIntroDemo&>(model());
}

// Paints two boards of the same build, which differ in what their callbacks draw between header
// and footer. `board` calls the callback before it returns, so the callbacks may refer to local
// variables here.
void BoardsIntroDemoView::paintScene(QPainter& painter, const QString& appearance)
{
    const QColor label = Color::labelColor().resolved(appearance);
    const QColor tertiary = Color::tertiaryLabelColor().resolved(appearance);
    // Two cards of 220, the gap of 16 and margins of 24 make the 504; a strip of 34 above and the
    // card's 180 make the 214.
    const qreal left = (width() - 504) / 2.0 + 24;
    const qreal top = (height() - 214) / 2.0 + 34;
    const QFont clipFont = systemFont(11);
    const QFont footerFont = systemFont(10, QFont::Medium);

    const auto clipRow = [&](const QRectF& row, const QString& symbol, const QString& text) {
        painter.fillPath(continuousRoundedRect(row, 6), Color::dsSubtleFill().resolved(appearance));
        const qreal side = IconRegistry::sideForPointSize(10);
        IconRegistry::paint(painter, QRectF(row.left() + 8, row.center().y() - side / 2, side, side), symbol, tertiary);
        // The text starts at 14 + side and leaves 8 free at the right end, which is where the 22 +
        // side comes from.
        drawLine(painter, QRectF(row.left() + 8 + side + 6, row.top(), row.width() - 22 - side, row.height()), text,
                 clipFont, label);
    };
    const auto board = [&](qreal x, const QString& name, const QString& icon, const QColor& tint, const QString& footer,
                           const std::function<void(qreal & y, qreal width)>& clips) {
        const QRectF card(x, top, 220, 180);
        fillCard(painter, card, 10, appearance, shadow(0.12, 12, 5));
        const qreal innerX = card.left() + 12;
        const qreal innerWidth = card.width() - 24;
        qreal y = card.top() + 12;
        const QFont nameFont = systemFont(12, QFont::DemiBold);
        const qreal headerHeight = lineHeight(nameFont);
        const QSizeF glyph = boardGlyphSize(icon, 12);
        paintBoardGlyph(painter, QRectF(innerX, y + (headerHeight - glyph.height()) / 2, glyph.width(), glyph.height()),
                        icon, tint, 12, label);
        qreal hx = innerX + glyph.width() + 6;
        // `hx` moves on by the width actually drawn, so the chip sits 6 behind the name even when
        // the name was cut.
        hx += drawLine(painter, QRectF(hx, y, innerWidth - glyph.width() - 6, headerHeight), name, nameFont, label) + 6;
        // The icon's name is what marks a board as a smart one here; changing the icon below would
        // also take the chip away.
        if (icon == u"sparkles"_s) {
            QColor fill = tint;
            fill.setAlphaF(0.15f);
            paintChip(painter, QPointF(hx, y + (headerHeight - (lineHeight(systemFont(10, QFont::Bold)) + 2)) / 2),
                      lineHeight(systemFont(10, QFont::Bold)) + 2, 5, QString(), u"SMART"_s,
                      systemFont(10, QFont::Bold), tint, fill);
        }
        y += headerHeight + 8;
        clips(y, innerWidth);
        // Held at the card's lower edge and independent of `y`, so the footer stays put however
        // many clips there are.
        drawLine(painter,
                 QRectF(innerX, card.bottom() - 12 - lineHeight(footerFont), innerWidth, lineHeight(footerFont)),
                 footer, footerFont, tertiary);
    };

    board(left, u"Trip Plans"_s, u"✈️"_s, Color::dsSky().light(), u"Added by hand"_s, [&](qreal& y, qreal w) {
        const qreal x = left + 12;
        clipRow(QRectF(x, y, w, 26), u"text.alignleft"_s, u"Hotel confirmation #4821"_s);
        y += 26 + 6;
        // The flight clip comes down from the top edge in place of the drop place.
        const qreal dropped = animated(u"flight"_s, demo().dropped() ? 1 : 0);
        // The drop place and the clip share one rectangle. At 0 the dashed frame stands alone,
        // between 0 and 1 both are drawn and cross over, and from 1 on, an overshoot included, the
        // clip alone remains.
        const qreal opacity = painter.opacity();
        if (dropped < 1) {
            painter.setOpacity(opacity * std::clamp(1 - dropped, 0.0, 1.0));
            QPen dashed(tertiary, 1);
            dashed.setDashPattern({4, 3});
            painter.strokePath(continuousRoundedRect(QRectF(x + 0.5, y + 0.5, w - 1, 25), 5.5), dashed);
            drawLine(painter, QRectF(x, y, w, 26), u"Drop here"_s, footerFont, tertiary, Qt::AlignCenter);
        }
        if (dropped > 0) {
            const TransitionFrame frame = transitionFrame(TransitionStyle::moveFromTop, dropped, QSizeF(w, 26));
            painter.setOpacity(opacity * frame.opacity);
            clipRow(QRectF(x, y + frame.offsetY, w, 26), u"text.alignleft"_s, u"Flight AA 102 · 9:40"_s);
        }
        painter.setOpacity(opacity);
    });
    const qreal smartLeft = left + 220 + 16;
    board(smartLeft, u"Dev Links"_s, u"sparkles"_s, Color::dsViolet().light(),
          u"Kind is Links · Website contains dev"_s, [&](qreal& y, qreal w) {
              const qreal x = smartLeft + 12;
              const QStringList& clips = demo().smartClips();
              const qreal opacity = painter.opacity();
              // Each arrival comes down from the top edge under the ones before.
              qreal first = 0;
              const qreal listTop = y;
              for (int i = 0; i < int(clips.size()); ++i) {
                  // With two arrivals rows 0 and 1 head for 1 and row 2 for 0. The call stands
                  // before the skip below, so that rows not drawn yet receive their target as
                  // well.
                  const qreal arrived = animated(u"smart%1"_s.arg(i), i < demo().arrived() ? 1 : 0);
                  if (i == 0)
                      first = std::clamp(arrived, 0.0, 1.0);
                  // A row that has not begun to appear takes no room. Once it has begun, `y` moves
                  // on by the full 32 at once, while the row itself still slides into that place.
                  if (arrived <= 0)
                      continue;
                  const TransitionFrame frame = transitionFrame(TransitionStyle::moveFromTop, arrived, QSizeF(w, 26));
                  painter.setOpacity(opacity * frame.opacity);
                  clipRow(QRectF(x, y + frame.offsetY, w, 26), u"link"_s, clips[i]);
                  y += 26 + 6;
              }
              // The waiting text gives way as the first link comes in: at 0.4 for the link it has
              // an opacity of 0.6. It is placed by `listTop`, since `y` has moved past the rows by
              // now. With no clips `first` stays 0 and the text remains.
              if (first < 1) {
                  painter.setOpacity(opacity * (1 - first));
                  drawLine(painter, QRectF(x, listTop, w, lineHeight(footerFont)), u"Waiting for matches…"_s,
                           footerFont, tertiary);
              }
              painter.setOpacity(opacity);
          });
}

} // namespace pindra
