/*
 * Builds the three-page setup view: a sidebar with the steps, a stack of pages and a bar with Back
 * and Continue. The controls don't change the picture themselves; they call the model, and its
 * signals come back to stepChanged and accessibilityChanged, which update the stack, buttons, rows
 * and focus. A page's index in the stack is its step number, and stepChanged and focusPage depend
 * on that order. A visible page change slides a snapshot of the old page out while the real new
 * page slides in, both driven by one animated value. The access status is read again when the view
 * is shown and when the application becomes active.
 */
#include "onboarding/views/OnboardingView.h"

#include "backup/views/CloudBackupSection.h"
#include "onboarding/views/OnboardingMotion.h"
#include "settings/views/HistoryLimitControl.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DSPanel.h"
#include "ui/DashboardShell.h"
#include "ui/IconRegistry.h"
#include "ui/ClipImage.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// Both greys below are reduced to their light value because the pair does the adapting; the result
// resolves to one of exactly these two colours.
Color panelFill()
{
    return Color(QColor(Qt::white), Color::dsGray950().light());
}
Color cardFill()
{
    return Color(Color::dsGray50().light(), Color::dsGray975().light());
}

// The onboarding card: rounded 12, the adaptive card surface and a hairline.
class OnboardingCard final : public QWidget {
public:
    explicit OnboardingCard(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        const QRectF frame(rect());
        painter.fillPath(continuousRoundedRect(frame, 12), cardFill().resolved(appearance));
        // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel to
        // keep the whole line inside the widget. The radius shrinks by the same half, from 12 to
        // 11.5, which keeps the line parallel to the fill's edge.
        painter.strokePath(continuousRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 11.5),
                           QPen(Color::dsBorder().resolved(appearance), 1));
    }
};

// A rounded fill behind its content (the privacy and facts blocks).
class SubtleBlock final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), Color::dsSubtleFill().resolved(this));
    }
};

// A symbol in a square of its tint at 12 %.
class IconTile final : public QWidget {
public:
    // `side` sizes the tile alone: the symbol is painted at 12 points in the 30-pixel tiles of the
    // welcome page and the 32-pixel tiles of the setup page alike.
    IconTile(const QString& symbol, const Color& tint, qreal side, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_tint(tint)
    {
        setFixedSize(int(side), int(side));
    }
    // Lets accessibilityChanged recolour a tile already on screen; the colour is read while
    // painting, so a repaint is enough.
    void setTint(const Color& tint)
    {
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_tint.resolved(this);
        // Background and symbol share one resolved colour. The copy gets the low alpha, and `tint`
        // stays as it is for the symbol.
        QColor fill = tint;
        fill.setAlphaF(0.12f);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), fill);
        const qreal side = IconRegistry::sideForPointSize(12);
        IconRegistry::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_symbol, tint);
    }

private:
    QString m_symbol;
    Color m_tint;
};

// An image (the application's icon) with a soft shadow.
class BrandIcon final : public QWidget {
public:
    BrandIcon(QIcon icon, qreal side, DSShadow shadow, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_icon(std::move(icon))
        , m_side(side)
        , m_shadow(shadow)
    {
        const QMargins room = shadowMargins(shadow);
        // The widget is larger than the icon by the shadow's margins, as a widget can't paint
        // outside its own rectangle. With margins of 10 on each side, a 76 icon would make a 96
        // square. Layouts therefore space it by the shadow's edge and not by the icon's.
        setFixedSize(int(side) + room.left() + room.right(), int(side) + room.top() + room.bottom());
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The same margins as in the constructor, so the icon lands inside the room reserved for
        // its shadow.
        const QMargins room = shadowMargins(m_shadow);
        const QRectF frame(room.left(), room.top(), m_side, m_side);
        // The corner grows with the icon: about 7 for the sidebar's 32 and about 16.7 for the
        // welcome page's 76.
        const QPainterPath shape = continuousRoundedRect(frame, m_side * 0.22);
        paintShadow(painter, shape, m_shadow, appearanceName(this));
        if (!m_icon.isNull()) {
            // The pixmap is asked for at the screen's pixel ratio, so at a ratio of 2 the 76 icon
            // is fetched for 152 device pixels and stays sharp. The empty source rectangle means
            // the whole pixmap.
            painter.drawPixmap(frame, m_icon.pixmap(QSize(int(m_side), int(m_side)), devicePixelRatioF()), QRectF());
            return;
        }
        // No installed icon: the brand's blue tile with a clipboard.
        painter.fillPath(shape, Color::dsAccent().light());
        // Half of the tile's side in points, centred by hand because the symbol's pixel side comes
        // from the registry.
        const qreal side = IconRegistry::sideForPointSize(m_side * 0.5);
        IconRegistry::paint(painter, QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side),
                            u"doc.on.clipboard"_s, Qt::white);
    }

private:
    QIcon m_icon;
    qreal m_side;
    DSShadow m_shadow;
};

// One row of the sidebar's step list.
class StepRow final : public QAbstractButton {
public:
    // The row keeps a reference to the model and reads the current step from it at each refresh
    // and paint. It holds no step of its own, so the owner has to call refresh when the step
    // changes.
    StepRow(int index, const OnboardingModel& model, QWidget* parent)
        : QAbstractButton(parent)
        , m_index(index)
        , m_model(model)
        , m_current(0, this)
        , m_done(0, this)
    {
        setFixedHeight(38);
        // Clicking a row leaves the keyboard focus alone; focusPage gives it to a control of the
        // page instead.
        setFocusPolicy(Qt::NoFocus);
        setCheckable(true);
        const OnboardingModel::Step& step = OnboardingModel::steps().at(index);
        setText(step.title);
        setAccessibleName(u"Step %1 of %2: %3"_s.arg(index + 1).arg(OnboardingModel::totalSteps).arg(step.title));
        const StepRowLook look = stepRowLook(m_index, m_model.currentStep());
        m_current.setObjectName(u"stepRowCurrent"_s);
        // The starting look is set before the signals are connected, so a new row appears in its
        // state without moving into it.
        m_current.jumpTo(look.current);
        m_done.setObjectName(u"stepRowDone"_s);
        m_done.jumpTo(look.done);
        // Both looks are painted in one pass, so a step of either animation repaints the whole
        // row.
        connect(&m_current, &AnimatedValue::stepped, this, [this] { update(); });
        connect(&m_done, &AnimatedValue::stepped, this, [this] { update(); });
        refresh(AnimationTimings::none());
    }
    // Moves the highlight and the badge to the model's step with `timing`.
    void refresh(const Animation& timing)
    {
        // A step the model does not allow yet leaves its row disabled, so it takes no clicks.
        setEnabled(m_model.canGoToStep(m_index));
        setChecked(m_index == m_model.currentStep());
        const StepRowLook look = stepRowLook(m_index, m_model.currentStep());
        m_current.moveTo(look.current, timing);
        m_done.moveTo(look.done, timing);
        update();
    }

protected:
    // A click on a checkable button would toggle it before the model has agreed to move. With this
    // emptied, the checked state comes from refresh alone and stays with the model's current step.
    void nextCheckState() override { }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        // These two flip at once with the model, while the weights below follow the animation. The
        // difference matters for the title further down.
        const bool current = m_index == m_model.currentStep();
        const bool done = m_index < m_model.currentStep();
        // A spring may overshoot; the looks blend within 0 and 1.
        const qreal currentWeight = std::clamp(m_current.value(), 0.0, 1.0);
        const qreal doneWeight = std::clamp(m_done.value(), 0.0, 1.0);
        // What the other two looks leave over, so the three blend into one another. A row becoming
        // current with a weight of 0.4 still shows the outlined badge at 0.6; one going from
        // current at 0.3 to done at 0.7 shows none of it.
        const qreal laterWeight = std::clamp(1 - currentWeight - doneWeight, 0.0, 1.0);
        const QRectF frame = QRectF(rect());
        if (currentWeight > 0) {
            // Opacity applies to everything painted until it is set again, so each look below sets
            // its own.
            painter.setOpacity(currentWeight);
            const QPainterPath shape = continuousRoundedRect(frame.adjusted(1, 1, -1, -2), 11);
            paintShadow(painter, shape, DSShadow{Color(QColor(0, 0, 0, 20)), 3, 1}, appearance);
            painter.fillPath(shape, Color::dsGlassFill().resolved(appearance));
        }
        // A circle 22 across, 10 from the left and centred in height: in the row's 38 pixels it
        // runs from 8 to 30.
        const QRectF badge(frame.left() + 10, frame.center().y() - 11, 22, 22);
        const QFont digits = [] {
            QFont font = systemFont(11, QFont::DemiBold);
            font.setStyleHint(QFont::Monospace);
            return font;
        }();
        painter.setFont(digits);
        // The badge's looks are painted over one another in the same circle, each at its own
        // weight, which gives a cross-fade without any intermediate shape.
        if (currentWeight > 0) {
            painter.setOpacity(currentWeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Color::dsAccent().light());
            painter.drawEllipse(badge);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, QString::number(m_index + 1));
        }
        if (doneWeight > 0) {
            painter.setOpacity(doneWeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Color::dsAccentTint().resolved(appearance));
            painter.drawEllipse(badge);
            const qreal side = IconRegistry::sideForPointSize(10);
            IconRegistry::paint(painter,
                                QRectF(badge.center().x() - side / 2, badge.center().y() - side / 2, side, side),
                                u"checkmark"_s, Color::dsAccent().light());
        }
        if (laterWeight > 0) {
            painter.setOpacity(laterWeight);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Color::dsInkFaint().resolved(appearance), 1.5));
            // The ring is 1.5 wide, so moving its path in by 0.75 keeps the outer edge on the same
            // circle as the filled badges.
            painter.drawEllipse(badge.adjusted(0.75, 0.75, -0.75, -0.75));
            painter.setPen(Color::dsInkSecondary().resolved(appearance));
            painter.drawText(badge, Qt::AlignCenter, QString::number(m_index + 1));
        }
        // Without this the title would be painted at the opacity of the last look drawn.
        painter.setOpacity(1);
        // The font's weight can't be blended here, so it follows the model at once while the
        // colour catches up.
        painter.setFont(systemFont(13, current ? QFont::DemiBold : QFont::Medium));
        // The title turns from grey to ink as the row stops being a later one.
        const QColor ink = Color::dsInk().resolved(appearance);
        const QColor grey = Color::dsInkSecondary().resolved(appearance);
        // A row becoming current turns to ink as its outlined look fades: at a later weight of 0.6
        // the title is 0.4 of the way. A row that becomes a later one again goes straight to grey,
        // since neither flag holds.
        const qreal inkWeight = done || current ? 1 - laterWeight : 0;
        painter.setPen(QColor::fromRgbF(grey.redF() + (ink.redF() - grey.redF()) * inkWeight,
                                        grey.greenF() + (ink.greenF() - grey.greenF()) * inkWeight,
                                        grey.blueF() + (ink.blueF() - grey.blueF()) * inkWeight,
                                        grey.alphaF() + (ink.alphaF() - grey.alphaF()) * inkWeight));
        // The 20 taken off the width is the gap of 10 after the badge plus 10 at the right. In a
        // row 176 wide the badge ends at 32, so the title runs from 42 to 166.
        painter.drawText(QRectF(badge.right() + 10, frame.top(), frame.right() - badge.right() - 20, frame.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    int m_index;
    const OnboardingModel& m_model;
    AnimatedValue m_current;
    AnimatedValue m_done;
};

// A picture of the page that is leaving, drawn where the page stood while it
// moves out; it takes no clicks.
class LeavingPage final : public QWidget {
public:
    LeavingPage(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        setObjectName(u"onboardingLeavingPage"_s);
        // The picture covers the whole page area, so without this it would swallow clicks meant
        // for the page coming in beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Sized once to the page area it was taken from; the picture moves inside this fixed
        // rectangle, which also clips it at the edges.
        setGeometry(parent->rect());
    }
    void setFrame(const PageSlideFrame& frame)
    {
        m_frame = frame;
        update();
    }
    const PageSlideFrame& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_frame.opacity);
        // The offset moves the drawing and not the widget, so fractions of a pixel are kept.
        painter.drawPixmap(QPointF(m_frame.offsetX, 0), m_picture);
    }

private:
    QPixmap m_picture;
    PageSlideFrame m_frame;
};

// Wrapping is off unless asked for, so a long text passed without it stays on one line. The label
// belongs to `parent`.
DSText* text(const QString& value, const QFont& font, const Color& color, QWidget* parent, bool wraps = false,
             Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    auto* label = new DSText(value, font, color, parent);
    if (wraps)
        label->setWraps(true);
    label->setAlignment(alignment);
    label->setAccessibleName(value);
    return label;
}

// Takes the font by value, so the caller's font is left alone. A negative `tracking` draws the
// letters closer together, as the large titles do.
QFont tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// A page's column, centred in the page area; the page closes it with a
// stretch of its own.
QVBoxLayout* pageColumn(QWidget* page, int spacing)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    return layout;
}

// The title and subtitle above a page.
QWidget* pageHeader(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(text(title, tracked(systemFont(24, QFont::Bold), -0.6), Color::labelColor(), header, false,
                           Qt::AlignHCenter | Qt::AlignTop),
                      0, Qt::AlignHCenter);
    // Added without an alignment of its own so that it fills the header's width: a text that wraps
    // needs the full width to break its lines well. The centring is done inside the label.
    layout->addWidget(
        text(subtitle, systemFont(14), Color::secondaryLabelColor(), header, true, Qt::AlignHCenter | Qt::AlignTop));
    return header;
}

QWidget* statusChip(const QString& value, QWidget* parent)
{
    class Chip final : public QWidget {
    public:
        Chip(const QString& value, QWidget* parent)
            : QWidget(parent)
            , m_value(value)
        {
            // The sum follows the painting below: 10 of padding, the dot's 6, a gap of 6, the text
            // and 10 of padding, which puts the text at 22. The result is rounded up so the text
            // is not cut: a text 37.4 wide gives 69.4, hence 70.
            const qreal width = 10 + 6 + 6 + QFontMetricsF(systemFont(11, QFont::Medium)).horizontalAdvance(value) + 10;
            setFixedSize(int(std::ceil(width)), 24);
            setAccessibleName(value);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QString appearance = appearanceName(this);
            painter.fillPath(capsulePath(QRectF(rect())), Color::dsSubtleFill().resolved(appearance));
            painter.setPen(Qt::NoPen);
            painter.setBrush(Color::dsGreen().light());
            // The 9 centres the 6-pixel dot in the chip's height of 24.
            painter.drawEllipse(QRectF(10, 9, 6, 6));
            painter.setFont(systemFont(11, QFont::Medium));
            painter.setPen(Color::secondaryLabelColor().resolved(appearance));
            painter.drawText(QRectF(22, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, m_value);
        }

    private:
        QString m_value;
    };
    return new Chip(value, parent);
}

QWidget* shortcutHint(const QString& keys, const QString& caption, QWidget* parent)
{
    auto* hint = new QWidget(parent);
    auto* layout = new QVBoxLayout(hint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* keycap = new DSKeycap(keys, hint);
    // The keycap alone would be read out as bare keys, so its accessible name starts with the
    // caption, as in "At cursor: " followed by the keys.
    keycap->setAccessibleName(caption + u": "_s + keys);
    layout->addWidget(keycap, 0, Qt::AlignHCenter);
    layout->addWidget(text(caption, systemFont(10, QFont::Medium), Color::tertiaryLabelColor(), hint, false,
                           Qt::AlignHCenter | Qt::AlignTop),
                      0, Qt::AlignHCenter);
    return hint;
}

// Title and detail of a setting card; the detail keeps room for two lines.
QWidget* settingText(const QString& title, const QString& detail, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(text(title, systemFont(13, QFont::DemiBold), Color::labelColor(), block));
    auto* detailText = text(detail, systemFont(12), Color::secondaryLabelColor(), block, true);
    // With equal minimum and maximum the height is fixed, so cards with a one-line and a two-line
    // detail come out equally tall. Rounding up keeps the second line whole: a line spacing of
    // 14.2 gives 28.4, hence 29.
    detailText->setMinimumHeight(int(std::ceil(QFontMetricsF(systemFont(12)).lineSpacing() * 2)));
    detailText->setMaximumHeight(detailText->minimumHeight());
    layout->addWidget(detailText);
    return block;
}

} // namespace

// The model is created in the initialiser list because the sidebar and the pages read it while
// they are built. The view owns it as a child object.
OnboardingView::OnboardingView(OnboardingModel::Dependencies deps, std::function<void()> onComplete,
                               DemoIconLookup appIcons, QWidget* parent)
    : QWidget(parent)
    , m_model(new OnboardingModel(std::move(deps), std::move(onComplete), this))
    , m_appIcons(std::move(appIcons))
{
    setObjectName(u"OnboardingView"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(makeSidebar());

    auto* panelContent = new QWidget;
    auto* panel = new QVBoxLayout(panelContent);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    m_pages = new QStackedWidget(panelContent);
    // The order of these three calls is the order of the steps. stepChanged uses the step as the
    // stack's index, and focusPage expects the setup page at 1 and the history page at 2.
    m_pages->addWidget(makeWelcomePage());
    m_pages->addWidget(makeSetupPage());
    m_pages->addWidget(makeHistoryPage());
    auto* pageArea = new QVBoxLayout;
    pageArea->setContentsMargins(36, 20, 36, 0);
    pageArea->addWidget(m_pages);
    // The page area takes the spare height, which keeps the line and the buttons at the bottom.
    panel->addLayout(pageArea, 1);
    class Hairline final : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Color::dsBorder().resolved(this)); }
    };
    auto* line = new Hairline(panelContent);
    line->setFixedHeight(1);
    panel->addWidget(line);

    auto* nav = new QHBoxLayout;
    nav->setContentsMargins(20, 14, 20, 14);
    m_back = new DSButton(u"Back"_s, DSButtonStyle::ghost(DSButtonSize::large), panelContent);
    m_back->setAccessibleName(u"Back"_s);
    connect(m_back, &QAbstractButton::clicked, m_model, &OnboardingModel::goBack);
    nav->addWidget(m_back);
    nav->addStretch(1);
    // This title is the one for the starting step; stepChanged replaces it at later steps.
    m_continue = new DSButton(m_model->continueTitle(), DSButtonStyle::primary(false, DSButtonSize::large),
                              panelContent);
    m_continue->setSymbol(u"arrow.right"_s);
    m_continue->setSymbolTrailing(true);
    connect(m_continue, &QAbstractButton::clicked, m_model, &OnboardingModel::continueOrFinish);
    nav->addWidget(m_continue);
    panel->addLayout(nav);

    auto* chrome = new DashboardCardChrome(panelFill(), panelContent, this);
    row->addWidget(chrome, 1);

    connect(m_model, &OnboardingModel::currentStepChanged, this, &OnboardingView::stepChanged);
    connect(m_model, &OnboardingModel::accessibilityGrantedChanged, this, &OnboardingView::accessibilityChanged);
    // Access granted in the desktop's settings shows when the user comes back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_model->refreshAccessibilityStatus();
    });
    // The signals report later changes, so the first state is applied by hand. Both calls need the
    // pages and buttons to exist, which is why they come last; the view is not on screen yet, so
    // nothing animates.
    stepChanged();
    accessibilityChanged();
}

// Null for a step outside the stack, as QStackedWidget returns it.
QWidget* OnboardingView::page(int step) const
{
    return m_pages->widget(step);
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintDashboardBackdrop(painter, QRectF(rect()), appearanceName(this));
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    // Return is the window's default action, wherever the focus is.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // The same model call as a click on Continue, so on a page where Continue would finish the
        // setup, Return finishes it too.
        m_model->continueOrFinish();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The status may have changed while the view was hidden. It is refreshed before the focus is
    // set, so that a change reported here has already swapped the button and the chip when
    // focusPage looks at them.
    m_model->refreshAccessibilityStatus();
    focusPage();
}

QWidget* OnboardingView::makeSidebar()
{
    auto* sidebar = new QWidget(this);
    sidebar->setFixedWidth(196);
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(40);

    auto* brand = new QHBoxLayout;
    brand->setContentsMargins(18, 0, 18, 22);
    brand->setSpacing(10);
    const DemoApp own = demo_apps::pindra();
    // The application's own window icon comes first, then the desktop's icon by id or name. If
    // neither exists the icon stays null, and BrandIcon paints its own tile instead.
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull() && m_appIcons)
        icon = m_appIcons(own.desktopID, own.name).value_or(QIcon());
    const DSShadow brandShadow{Color(QColor(0, 0, 0, 64)), 3, 1};
    auto* brandIcon = new BrandIcon(icon, 32, brandShadow, sidebar);
    brand->addWidget(brandIcon);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(text(u"Pindra"_s, tracked(systemFont(16, QFont::Bold), -0.3), Color::dsInk(), sidebar));
    names->addWidget(text(u"Setup"_s, systemFont(11), Color::dsInkSecondary(), sidebar));
    brand->addLayout(names);
    brand->addStretch(1);
    layout->addLayout(brand);

    auto* steps = new QVBoxLayout;
    steps->setContentsMargins(10, 0, 10, 0);
    steps->setSpacing(2);
    for (int i = 0; i < OnboardingModel::totalSteps; ++i) {
        auto* stepRow = new StepRow(i, *m_model, sidebar);
        // The model is asked again at the click, although a row for a closed step is disabled
        // already. The row doesn't change here; it follows when the model reports the new step.
        connect(stepRow, &QAbstractButton::clicked, m_model, [this, i] {
            if (m_model->canGoToStep(i))
                m_model->goToStep(i);
        });
        // stepChanged casts the entries of this list back to StepRow, so nothing else may be added
        // to it.
        m_rows << stepRow;
        steps->addWidget(stepRow);
    }
    layout->addLayout(steps);
    layout->addStretch(1);

    auto* note = new QHBoxLayout;
    note->setContentsMargins(18, 0, 18, 20);
    note->setSpacing(8);
    auto* lock = new SymbolView(u"lock.fill"_s, 10, Color::dsInkSecondary(), sidebar);
    lock->setContentsMargins(0, 1, 0, 0);
    note->addWidget(lock, 0, Qt::AlignTop);
    note->addWidget(
        text(u"Encrypted on this computer. Never uploaded."_s, systemFont(11), Color::dsInkSecondary(), sidebar, true),
        1);
    layout->addLayout(note);
    return sidebar;
}

QWidget* OnboardingView::makeWelcomePage()
{
    // Made without a parent; the page stack adopts it when the constructor adds it.
    auto* page = new QWidget;
    QVBoxLayout* layout = pageColumn(page, 20);

    const DemoApp own = demo_apps::pindra();
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull() && m_appIcons)
        icon = m_appIcons(own.desktopID, own.name).value_or(QIcon());
    layout->addWidget(new BrandIcon(icon, 76, DSShadow{Color(QColor(0, 0, 0, 31)), 10, 4}, page), 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(text(u"Welcome to Pindra"_s, tracked(systemFont(30, QFont::Bold), -0.8), Color::labelColor(),
                           page, false, Qt::AlignHCenter | Qt::AlignTop),
                      0, Qt::AlignHCenter);
    titles->addWidget(text(u"Everything you copy, kept on this computer and one shortcut away."_s, systemFont(14),
                           Color::secondaryLabelColor(), page, true, Qt::AlignHCenter | Qt::AlignTop));
    layout->addLayout(titles);

    struct Tile {
        QString symbol;
        Color tint;
        QString title;
        QString detail;
        QString badge;
    };
    // The first two badges are the shortcuts as the model gives them while the page is built; the
    // third is a plain label in the same keycap shape.
    const QList<Tile> tiles{
        {u"bolt.fill"_s, Color::dsIndigo(), u"Paste at your cursor"_s,
         u"Open your history right where you’re typing."_s, m_model->shortcutText(ShortcutAction::cursorHUD)},
        {u"square.grid.2x2.fill"_s, Color::dsSkyDeep(), u"Everything, sorted"_s,
         u"Links, code, colours and images, each shown properly."_s,
         m_model->shortcutText(ShortcutAction::menuBarPopover)},
        {u"lock.shield.fill"_s, Color::dsGreen(), u"Private by default"_s,
         u"Encrypted on this computer and never uploaded."_s, u"On-device"_s},
    };
    auto* tileRow = new QHBoxLayout;
    tileRow->setSpacing(12);
    for (const Tile& tile : tiles) {
        auto* card = new OnboardingCard(page);
        card->setMinimumHeight(128);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        auto* header = new QHBoxLayout;
        header->addWidget(new IconTile(tile.symbol, tile.tint, 30, card));
        header->addStretch(1);
        auto* keycap = new DSKeycap(tile.badge, card);
        keycap->setAccessibleName(tile.badge);
        header->addWidget(keycap, 0, Qt::AlignVCenter);
        column->addLayout(header);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(text(tile.title, systemFont(13, QFont::DemiBold), Color::labelColor(), card));
        texts->addWidget(text(tile.detail, systemFont(12), Color::secondaryLabelColor(), card, true));
        column->addLayout(texts);
        // The cards of the row share one height, set by the tallest. This stretch takes the
        // difference, so a shorter card keeps its icon and texts at the top.
        column->addStretch(1);
        // Equal stretch shares the width evenly among the cards.
        tileRow->addWidget(card, 1);
    }
    layout->addLayout(tileRow);

    auto* privacy = new SubtleBlock(page);
    auto* privacyRow = new QHBoxLayout(privacy);
    privacyRow->setContentsMargins(14, 12, 14, 12);
    privacyRow->setSpacing(8);
    privacyRow->addWidget(new SymbolView(u"lock.fill"_s, 11, Color::tertiaryLabelColor(), privacy), 0, Qt::AlignTop);
    privacyRow->addWidget(
        text(u"Pindra saves what you copy so you can get it back. History is encrypted and never leaves this computer. "
             u"Link previews are fetched from the page itself and can be turned off in Settings. You can pause capture "
             u"at any time."_s,
             systemFont(11), Color::secondaryLabelColor(), privacy, true),
        1);
    layout->addWidget(privacy);
    layout->addStretch(1);
    return page;
}

QWidget* OnboardingView::makeSetupPage()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = pageColumn(page, 16);
    layout->addWidget(
        pageHeader(u"Set up your shortcuts"_s, u"Two shortcuts and one permission, and you’re ready."_s, page));

    auto* cards = new QVBoxLayout;
    cards->setSpacing(8);
    // Adds one setting row to `cards`: tile, texts and a control at the right. `tileOut` is for a
    // caller that has to recolour the tile later; the others leave it null.
    const auto card = [&](const QString& symbol, const Color& tint, const QString& title, const QString& detail,
                          QWidget* accessory, IconTile** tileOut = nullptr) {
        auto* frame = new OnboardingCard(page);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* tile = new IconTile(symbol, tint, 32, frame);
        if (tileOut)
            *tileOut = tile;
        row->addWidget(tile, 0, Qt::AlignVCenter);
        row->addWidget(settingText(title, detail, frame), 1);
        row->addSpacing(12);
        // The controls are made before their card exists, so most come without a parent and the
        // card adopts them here and becomes their owner.
        accessory->setParent(frame);
        row->addWidget(accessory, 0, Qt::AlignVCenter);
        cards->addWidget(frame);
        return frame;
    };
    card(u"bolt.fill"_s, Color::dsGreen(), u"Capture is on"_s, u"Text, links, code and images are saved as you copy."_s,
         statusChip(u"Active"_s, nullptr));

    auto* hints = new QWidget;
    auto* hintRow = new QHBoxLayout(hints);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(12);
    hintRow->addWidget(shortcutHint(m_model->shortcutText(ShortcutAction::cursorHUD), u"At cursor"_s, hints));
    hintRow->addWidget(shortcutHint(m_model->shortcutText(ShortcutAction::menuBarPopover), u"Tray"_s, hints));
    card(u"command"_s, Color::dsIndigo(), u"Shortcuts"_s, u"Open your history from any app. Change them in Settings."_s,
         hints);

    // Holds both the button and the chip in one slot; accessibilityChanged shows one and hides the
    // other. The stretch in front keeps the visible one at the right edge.
    auto* access = new QWidget;
    auto* accessRow = new QHBoxLayout(access);
    accessRow->setContentsMargins(0, 0, 0, 0);
    accessRow->addStretch(1);
    m_grant = new DSButton(u"Grant access"_s, DSButtonStyle::primary(false, DSButtonSize::small), access);
    m_grant->setAccessibleName(u"Grant access"_s);
    connect(m_grant, &QAbstractButton::clicked, m_model, &OnboardingModel::requestAccessibility);
    m_grantedChip = statusChip(u"Granted"_s, access);
    accessRow->addWidget(m_grant);
    accessRow->addWidget(m_grantedChip);
    IconTile* accessTile = nullptr;
    card(u"hand.raised.fill"_s, Color::dsAccent(), u"Accessibility access"_s,
         u"Lets Pindra paste for you and open at your text cursor."_s, access, &accessTile);
    // Kept for accessibilityChanged, which casts it back to IconTile and changes its tint.
    m_accessibilityTile = accessTile;

    auto* loginSwitch = new BackupSwitch;
    loginSwitch->setAccessibleName(u"Launch at login"_s);
    // Set before the signals are connected, so showing the stored value does not write it back to
    // the model.
    loginSwitch->setChecked(m_model->launchAtLogin());
    connect(loginSwitch, &QAbstractButton::toggled, m_model, &OnboardingModel::setLaunchAtLogin);
    // The two connections keep the switch and the model in step both ways. They don't chase each
    // other, because setChecked with the value already shown emits no toggled.
    connect(m_model, &OnboardingModel::launchAtLoginChanged, loginSwitch, &QAbstractButton::setChecked);
    m_loginSwitch = loginSwitch;
    card(u"arrow.clockwise.circle.fill"_s, Color::dsSkyDeep(), u"Launch at login"_s,
         u"Start Pindra quietly when you log in."_s, loginSwitch);

    layout->addLayout(cards);
    layout->addStretch(1);
    return page;
}

QWidget* OnboardingView::makeHistoryPage()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = pageColumn(page, 16);
    layout->addWidget(pageHeader(u"How much should Pindra remember?"_s,
                                 u"Pick a history size. You can change it any time in Settings."_s, page));

    auto* card = new OnboardingCard(page);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(18, 16, 18, 16);
    // The control reports a choice through the callback, and the model's signal below brings the
    // accepted limit back, so the control shows what the model holds.
    m_history = new HistoryLimitControl(
        m_model->historyLimit(), [this](qint64 limit) { m_model->setHistoryLimit(limit); }, false, Color::dsAccent(),
        OnboardingModel::historySizes(), card);
    connect(m_model, &OnboardingModel::historyLimitChanged, m_history, &HistoryLimitControl::setLimit);
    cardLayout->addWidget(m_history);
    layout->addWidget(card);

    auto* facts = new SubtleBlock(page);
    auto* factsLayout = new QVBoxLayout(facts);
    factsLayout->setContentsMargins(14, 12, 14, 12);
    factsLayout->setSpacing(8);
    struct Fact {
        QString symbol;
        Color tint;
        QString text;
    };
    for (const Fact& fact :
         {Fact{u"bolt.horizontal.fill"_s, Color::dsAccent(),
               u"Search stays instant, however long your history gets."_s},
          Fact{u"pin.fill"_s, Color::dsAmber(), u"Pinned clips are never removed, even when history is full."_s},
          Fact{u"lock.shield.fill"_s, Color::green(), u"Stored encrypted on this computer. Nothing is uploaded."_s}}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* symbol = new SymbolView(fact.symbol, 11, fact.tint, facts);
        // The symbols differ in width; a fixed column of 18 makes the three texts start at the
        // same place.
        symbol->setFixedWidth(18);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
        row->addWidget(text(fact.text, systemFont(11, QFont::Medium), Color::secondaryLabelColor(), facts));
        row->addStretch(1);
        factsLayout->addLayout(row);
    }
    layout->addWidget(facts);
    layout->addStretch(1);
    return page;
}

void OnboardingView::stepChanged()
{
    const int step = m_model->currentStep();
    // A page change is animated only on screen and only when the step really differs, so the
    // constructor's first call and changes made while hidden take effect at once.
    const bool animates = isVisible() && m_pages->currentIndex() != step;
    QWidget* leaving = m_pages->currentWidget();
    // The picture is taken as the page stands, mid-move or not.
    const QPixmap leavingPicture = animates && leaving != nullptr ? m_pages->grab() : QPixmap();
    // The stack switches now, not at the end of the move: the incoming page is the live one from
    // the start and can take focus and keys while it slides in.
    m_pages->setCurrentIndex(step);
    if (animates)
        animatePageChange(m_pages->currentWidget(), leavingPicture);
    m_back->setVisible(m_model->canGoBack());
    m_continue->setText(m_model->continueTitle());
    m_continue->setAccessibleName(m_model->continueTitle());
    // The new title can be wider or narrower, so the layout is told to ask for the button's size
    // again.
    m_continue->updateGeometry();
    // The rows read the motion setting anew at every page change.
    const Animation rowTiming = animates ? onboardingStepAnimation(reduceMotionNow()) : AnimationTimings::none();
    // The cast holds because makeSidebar puts nothing but StepRow objects into the list.
    for (QAbstractButton* row : std::as_const(m_rows))
        static_cast<StepRow*>(row)->refresh(rowTiming);
    // Comes after the stack has switched, because focusPage checks the visibility of controls on
    // the new page.
    focusPage();
}

void OnboardingView::animatePageChange(QWidget* page, const QPixmap& leavingPicture)
{
    if (!m_pageMotion) {
        // Made at the first animated change and reused afterwards, so its signal is connected
        // once. It starts at 1, the value of a page at rest.
        m_pageMotion = new AnimatedValue(1, this);
        m_pageMotion->setObjectName(u"pageMotion"_s);
        // One progress value places both pages, so they move as a pair. In an area 600 wide at
        // 0.25, the new page stands at 450 with opacity 0.25 and the old one at -150 with 0.75;
        // right to left, the offsets change sign. If the spring overshoots to 1.05, the new page
        // goes to -30 and its opacity stays at 1.
        connect(m_pageMotion, &AnimatedValue::stepped, this, [this](qreal progress) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const qreal distance = m_pages->width();
            QWidget* current = m_pages->currentWidget();
            const PageSlideFrame in = pageSlideFrame(true, progress, distance, rtl);
            // The page may carry no effect, for instance once a finished move has removed it; the
            // cast then gives null and just the position is set.
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(current->graphicsEffect()))
                effect->setOpacity(in.opacity);
            current->move(int(std::lround(in.offsetX)), 0);
            if (m_leaving)
                static_cast<LeavingPage*>(m_leaving.data())->setFrame(pageSlideFrame(false, progress, distance, rtl));
        });
    }
    // A move cut short leaves its pages as they were: put every page back first.
    for (int i = 0; i < m_pages->count(); ++i) {
        // Setting a null effect also deletes the old one, since a widget owns its graphics effect.
        m_pages->widget(i)->setGraphicsEffect(nullptr);
        m_pages->widget(i)->move(0, 0);
    }
    // The picture of a move cut short is dropped; its content is already part of the new snapshot.
    // Deleting is harmless when there is none, and the guarded pointer becomes null by itself.
    delete m_leaving;
    if (!leavingPicture.isNull()) {
        m_leaving = new LeavingPage(leavingPicture, m_pages);
        // A child added to a parent already on screen stays hidden until shown. It is then raised
        // so that it is painted over the incoming page.
        m_leaving->show();
        m_leaving->raise();
    }
    auto* effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    m_pageMotion->jumpTo(0);
    // Sends the first position by hand, so the new page already stands at the far edge, fully
    // transparent, before the spring's first step. Otherwise it could show for a moment in its
    // final place.
    Q_EMIT m_pageMotion->stepped(0);
    // At the end the snapshot goes and the page loses its effect, so it is painted directly again
    // and stands exactly at the origin whatever the last rounded offset was. The page is held by a
    // guarded pointer because it may be gone by then.
    m_pageMotion->moveTo(1, onboardingPageAnimation(), [this, page = QPointer<QWidget>(page)] {
        delete m_leaving;
        if (!page)
            return;
        page->setGraphicsEffect(nullptr);
        page->move(0, 0);
    });
}

// Runs at construction and at each change of the status. The button and the chip are opposites, so
// exactly one of them is left unhidden, and the tile turns green along with the chip.
void OnboardingView::accessibilityChanged()
{
    const bool granted = m_model->isAccessibilityGranted();
    m_grant->setVisible(!granted);
    m_grantedChip->setVisible(granted);
    static_cast<IconTile*>(m_accessibilityTile)->setTint(granted ? Color::dsGreen() : Color::dsAccent());
}

void OnboardingView::focusPage()
{
    // The page's first control takes the keys; Return still continues.
    switch (m_model->currentStep()) {
    case 1:
        // Asks whether the button is hidden within this view, not whether it is on screen: during
        // construction the view itself is not shown yet, and isVisible would be false for a button
        // that is about to appear.
        if (m_grant->isVisibleTo(this))
            m_grant->setFocus();
        else
            m_loginSwitch->setFocus();
        break;
    case 2:
        m_history->slider()->setFocus();
        break;
    // The welcome page has no control of its own, so Continue takes the focus.
    default:
        m_continue->setFocus();
        break;
    }
}

} // namespace pindra
