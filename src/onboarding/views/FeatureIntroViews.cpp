/*
 * Shows a feature's intro as a dialog opened over a page. The host watches the page's show events
 * and asks its presenter, whose presentedChanged signal then builds or closes the sheet. Building
 * is spread over scheduler turns: the native window is made first, its picture is painted while
 * hidden, and then it opens, with a check before the last two steps that the sheet is still the
 * host's current one. "Got It" tells the presenter first and then accepts the dialog, and the
 * dialog's finished signal reports back to the presenter as well.
 */
#include "onboarding/views/FeatureIntroViews.h"

#include "platform/Preferences.h"
#include "ui/AppIcon.h"
#include "ui/Painting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

Color sheetBackground()
{
    // The grey's light value is taken out because this pair does the adapting itself.
    return Color(QColor(Qt::white), Color::dsGray950().light());
}
Color backdropGrey()
{
    return Color(Color::dsGray50().light(), Color::dsGray975().light());
}

// The demo over its gradient, hidden from screen readers.
class DemoArea final : public QWidget {
public:
    DemoArea(DemoView* demo, QWidget* parent)
        : QWidget(parent)
    {
        // The sheet paints its hairline at this same height, so the two must keep using one
        // constant.
        setFixedHeight(kDemoAreaSize.height());
        demo->setParent(this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(demo, 0, Qt::AlignCenter);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QString appearance = appearanceName(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Color::dsAccentTint().resolved(appearance));
        gradient.setColorAt(1, backdropGrey().resolved(appearance));
        painter.fillRect(rect(), gradient);
    }
};

// The numbered circle of a step.
class StepBadge final : public QWidget {
public:
    StepBadge(int number, QWidget* parent)
        : QWidget(parent)
        , m_number(number)
    {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        // The circle and its digit swap their two colours between the appearances, so the number
        // keeps its contrast in both.
        const QColor circle = Color(Color::dsGray975().light(), QColor(Qt::white)).resolved(appearance);
        const QColor digit = Color(QColor(Qt::white), Color::dsGray975().light()).resolved(appearance);
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(digit);
        painter.setFont(systemFont(11, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// The label belongs to `parent`. Its top alignment keeps the first line in place when the layout
// gives it more height than the text needs.
DSText* wrappingText(const QString& text, const QFont& font, const Color& color, QWidget* parent)
{
    auto* label = new DSText(text, font, color, parent);
    label->setWraps(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAccessibleName(text);
    return label;
}

} // namespace

// With no parent the caller owns the result; the sheet relies on that and lets DemoArea adopt the
// demo. DemoArea needs a real demo, so a new intro needs its own case here.
DemoView* makeIntroDemo(FeatureIntro intro, DemoServices services, QWidget* parent)
{
    switch (intro) {
    case FeatureIntro::snippets:
        return new SnippetsIntroDemoView(std::move(services), parent);
    case FeatureIntro::pasteRules:
        return new PasteRulesIntroDemoView(std::move(services), parent);
    case FeatureIntro::aiTools:
        return new AIToolsIntroDemoView(std::move(services), parent);
    case FeatureIntro::boards:
        return new BoardsIntroDemoView(std::move(services), parent);
    }
    return nullptr;
}

FeatureIntroSheet::FeatureIntroSheet(FeatureIntro intro, DemoServices services, std::function<void()> onDone,
                                     QWidget* parent)
    : QDialog(parent)
    , m_intro(intro)
{
    AppIcon::useSmallWindowIcon(*this);
    setObjectName(u"PindraFeatureIntroSheet"_s);
    setWindowTitle(feature_intro::eyebrow(intro));
    setFixedWidth(kSize.width());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_demo = makeIntroDemo(intro, std::move(services));
    layout->addWidget(new DemoArea(m_demo, this));
    // An empty widget that just reserves one pixel under the demo; the sheet's paintEvent draws
    // the line there.
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    auto* text = new QWidget(this);
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(14);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    QFont eyebrowFont = systemFont(10, QFont::Bold);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    auto* eyebrow = new DSText(feature_intro::eyebrow(intro).toUpper(), eyebrowFont, Color::dsAccent(), text);
    eyebrow->setAccessibleName(feature_intro::eyebrow(intro));
    heading->addWidget(eyebrow);
    heading->addWidget(
        wrappingText(feature_intro::title(intro), systemFont(20, QFont::Bold), Color::labelColor(), text));
    heading->addWidget(wrappingText(feature_intro::message(intro), systemFont(13), Color::secondaryLabelColor(), text));
    column->addLayout(heading);
    auto* stepsColumn = new QVBoxLayout;
    stepsColumn->setContentsMargins(0, 2, 0, 0);
    stepsColumn->setSpacing(10);
    // Raised before use, so the first badge reads 1.
    int number = 0;
    for (const QString& step : feature_intro::steps(intro)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new StepBadge(++number, text), 0, Qt::AlignTop);
        auto* stepText = wrappingText(step, systemFont(12), Color::labelColor(), text);
        stepText->setContentsMargins(0, 2, 0, 0);
        m_steps << stepText;
        auto* holder = new QVBoxLayout;
        holder->setContentsMargins(0, 2, 0, 0);
        holder->addWidget(stepText);
        row->addLayout(holder, 1);
        stepsColumn->addLayout(row);
    }
    column->addLayout(stepsColumn);
    layout->addWidget(text);
    // Takes the height the texts leave over, which keeps the button at the bottom. If the content
    // needs 520 of the sheet's 560, 40 goes here; if it needs 600, the sheet is 600 high, this
    // shrinks to nothing and the 16 below remains as the smallest gap.
    layout->addStretch(1);
    layout->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 20);
    buttons->addStretch(1);
    m_done = new DSButton(u"Got It"_s, DSButtonStyle::primary(false, DSButtonSize::regular), this);
    m_done->setAccessibleName(u"Got It"_s);
    // onDone runs before accept(). In the host it tells the presenter, which may already close
    // this sheet; Qt puts off a delete-on-close to the event loop, so accept() still has an object
    // to run on.
    connect(m_done, &QAbstractButton::clicked, this, [this, onDone = std::move(onDone)] {
        if (onDone)
            onDone();
        accept();
    });
    buttons->addWidget(m_done);
    layout->addLayout(buttons);
    // Texts never cut: with wider fonts than the design's, the sheet grows.
    setFixedHeight(std::max(kSize.height(), layout->totalHeightForWidth(kSize.width())));
    m_done->setFocus();
}

void FeatureIntroSheet::keyPressEvent(QKeyEvent* event)
{
    // "Got It" is the default action: Return presses it wherever the focus is.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Goes through the button's click, so the key takes the same path as the mouse: onDone,
        // then accept.
        m_done->click();
        return;
    }
    // Escape still reaches QDialog here, which rejects the dialog and so emits finished.
    QDialog::keyPressEvent(event);
}

void FeatureIntroSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QString appearance = appearanceName(this);
    painter.fillRect(rect(), sheetBackground().resolved(appearance));
    painter.fillRect(QRect(0, kDemoAreaSize.height(), width(), 1), Color::dsBorder().resolved(appearance));
}

FeatureIntroButton::FeatureIntroButton(std::function<void()> action, QWidget* parent)
    : DSButton(u"How it works"_s, DSButtonStyle::ghost(DSButtonSize::small), parent)
{
    setSymbol(u"play.circle"_s);
    setToolTip(u"Watch a short demo"_s);
    setAccessibleName(u"How it works"_s);
    setAccessibleDescription(u"Watch a short demo"_s);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

// The page owns the host, so the two go together. The presenter is declared before m_services and
// is therefore built first, while `services` has not yet been moved from.
FeatureIntroHost::FeatureIntroHost(QWidget& page, FeatureIntro intro, bool automatic, Preferences& preferences,
                                   DemoServices services)
    : QObject(&page)
    , m_page(page)
    , m_presenter(intro, automatic, preferences, services.scheduler)
    , m_services(std::move(services))
{
    page.installEventFilter(this);
    connect(&m_presenter, &FeatureIntroPresenter::presentedChanged, this, &FeatureIntroHost::presentedChanged);
}

// Only looks on: the event is passed along, so the page still handles its own show. It runs at
// each show of the page, and whether an intro is due is left to the presenter.
bool FeatureIntroHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_page && event->type() == QEvent::Show)
        m_presenter.presentIfNeeded();
    return QObject::eventFilter(watched, event);
}

void FeatureIntroHost::presentedChanged(bool presented)
{
    if (!presented) {
        // Closed, it goes (even one whose turn to show has not come).
        if (m_sheet)
            m_sheet->close();
        // Forgetting the sheet also cancels its pending turns: current() below compares against
        // m_sheet and fails from now on, so a sheet closed before its turn does not open
        // afterwards.
        m_sheet = nullptr;
        return;
    }
    // A second request while a sheet is up or being prepared keeps that sheet.
    if (m_sheet)
        return;
    m_sheet = new FeatureIntroSheet(
        m_presenter.intro(), m_services, [this] { m_presenter.setPresented(false); }, m_page.window());
    // The sheet deletes itself once closed. m_sheet is a QPointer, so it then turns null by itself
    // and the next request builds a new one.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    // Every closing marks the intro seen: "Got It", Escape or the frame.
    connect(m_sheet, &QDialog::finished, this, [this] { m_presenter.sheetClosed(); });
    // Each step is about as long as a frame, and the first frame of a new
    // window is the longest: the page's input is answered between them.
    m_sheet->makeWindow();
    // Tells whether a delayed step still applies. The host is tested first because m_sheet is read
    // through it, and the comparison rejects a step left from an earlier sheet when a newer one
    // has taken its place.
    const auto current = [self = QPointer<FeatureIntroHost>(this), sheet = QPointer<FeatureIntroSheet>(m_sheet)] {
        return self && sheet && self->m_sheet == sheet;
    };
    // With kStepSeconds at 0.02, the window is made now, painted after about 0.02 s and opened
    // after about 0.04 s. `this` is touched only once current() has confirmed that the host is
    // alive.
    m_services.scheduler.schedule(kStepSeconds, [this, current, sheet = m_sheet] {
        if (!current())
            return;
        paintAheadWhileHidden(*sheet);
        // Checked again, since the page or the sheet may have gone during the second wait.
        m_services.scheduler.schedule(kStepSeconds, [current, sheet] {
            if (current())
                sheet->open();
        });
    });
}

} // namespace pindra
