/*
 * Builds the cursor popup's widgets around a CursorPasteModel and keeps them in step with it.
 * Clicks and key presses become calls on the model; the model answers with signals, and the slots
 * connected in the constructor read its state back and redraw the part concerned. The list matches
 * m_rows, the row layout and the shown clips or snippets by index, and refills clip rows rather
 * than remaking them. Replaced widgets leave their layout at once but are deleted later, as the
 * change may have started in one of their own signals. Before the first show event, parts are
 * swapped without a transition.
 */
#include "panels/cursor/CursorPasteView.h"

#include "core/ClipboardManager.h"
#include "panels/ClipPreviewBody.h"
#include "panels/cursor/HUDRowPresenter.h"
#include "panels/cursor/HUDRows.h"
#include "paste/AppRuleStore.h"
#include "search/views/SearchSuggestionViews.h"
#include "search/views/SmartSearchField.h"
#include "platform/Appearance.h"
#include "ui/AppearancePalette.h"
#include "ui/BoardGlyph.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DSPanel.h"
#include "ui/IconRegistry.h"
#include "ui/KeyGlyphs.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"
#include "ui/Transitions.h"
#include "ui/PopupPlacement.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

namespace pindra {

namespace {

// Rows built ahead of the visible part of the list.
constexpr int kRowBatch = 40;
// Rows at or past this place are deleted when the list no longer needs them.
constexpr int kSpareRowLimit = 24;
// Rows a new list starts with: a little more than the list shows, so that
// a key press builds no row nobody sees.
constexpr int kFirstRows = 12;

// Widgets may go while one of their own signals runs (a click that changes
// what they show): they are taken out at once and deleted later.
template <typename T> void discard(T*& widget)
{
    // Null is accepted, so callers can discard a part that was not built this time, such as the
    // hint or the empty state.
    if (widget == nullptr)
        return;
    // Leaving the layout right away matters for code that inserts by position straight afterwards:
    // a widget still waiting for its deletion would otherwise take up a place.
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
    // The pointer is taken by reference, so the caller's own member or list entry becomes null
    // here and cannot be used after the deferred deletion.
    widget = nullptr;
}

// One pixel high; the colour is resolved at each paint, so a repaint picks up the widget's current
// appearance.
QWidget* hairline(QWidget* parent)
{
    class Line : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), Color::dsBorder().resolved(this));
        }
    };
    auto* line = new Line(parent);
    line->setFixedHeight(1);
    return line;
}

// The blue pill that reports the target's paste format.
class HintPill : public QWidget {
public:
    // The size is worked out once from the hint, so a different hint needs a new pill;
    // rebuildHeaderHint makes one.
    HintPill(const CursorTargetHint& hint, QWidget* parent)
        : QWidget(parent)
        , m_hint(hint)
    {
        setFont(systemFont(10, QFont::DemiBold));
        // The fixed width is left padding, symbol, gap, title, right padding. With a 12 px symbol
        // and a 40 px title that is 6 + 12 + 4 + 40 + 6 = 68. paintEvent uses the same 6 and 4, so
        // the two have to change together.
        const int symbol = qRound(IconRegistry::sideForPointSize(10));
        setFixedSize(6 + symbol + 4 + QFontMetrics(font()).horizontalAdvance(hint.title) + 6, 18);
        setToolTip(hint.tooltip);
        setAccessibleName(hint.title);
    }
    QString title() const { return m_hint.title; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(QRectF(rect())), Color::dsAccentTint().resolved(this));
        const QColor accent = Color::dsAccent().resolved(this);
        const qreal side = IconRegistry::sideForPointSize(10);
        IconRegistry::paint(painter, QRectF(6, (height() - side) / 2, side, side), m_hint.symbol, accent);
        painter.setPen(accent);
        painter.drawText(QRectF(6 + side + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_hint.title);
    }

private:
    CursorTargetHint m_hint;
};

// One scope chip: a capsule, filled when selected.
class ScopeChip : public QAbstractButton {
public:
    // The board icon and colour are handed in by rebuildChips; a board without an icon simply gets
    // no glyph, and its chip is narrower for it.
    ScopeChip(const CursorPasteScope& scope, bool selected, std::optional<QString> boardIcon,
              std::optional<QString> boardColorHex, QWidget* parent)
        : QAbstractButton(parent)
        , m_scope(scope)
        , m_selected(selected)
        , m_boardIcon(std::move(boardIcon))
        , m_boardColorHex(std::move(boardColorHex))
    {
        setText(scope.label());
        setFont(systemFont(11, selected ? QFont::DemiBold : QFont::Medium));
        setCheckable(false);
        setAccessibleName(scope.label());
        setCursor(Qt::PointingHandCursor);
        // Text and font must be set before this, because sizeHint measures both.
        setFixedSize(sizeHint());
        m_transition = new Transition(this);
    }
    bool isSelectedChip() const { return m_selected; }
    // Fills and colours follow with `animation`, or at once without one.
    void setSelectedChip(bool selected, const std::optional<Animation>& animation)
    {
        // An unchanged state returns early, so an animation still running on this chip is not
        // restarted when the other chips are refreshed.
        if (selected == m_selected)
            return;
        // From what shows now, even halfway through an earlier change.
        m_fromFill = fill();
        m_fromText = textColor();
        m_fromGlyph = glyphColor();
        // Flipped only after the three starting colours are taken: fill(), textColor() and
        // glyphColor() choose their target from m_selected, so flipping first would start the
        // blend from the wrong end.
        m_selected = selected;
        setFont(systemFont(11, selected ? QFont::DemiBold : QFont::Medium));
        // The selected weight is heavier and can be wider, so the chip is measured again. Width
        // and weight jump at once; the transition covers just the colours.
        setFixedSize(sizeHint());
        if (animation)
            m_transition->start(*animation);
        else
            m_transition->finish();
        update();
    }

    QSize sizeHint() const override
    {
        // Padding of 8 on both sides, plus the glyph and a gap of 4 when there is one. A 30 px
        // label gives 46, and with a 12 px glyph 46 + 12 + 4 = 62. paintEvent walks x through the
        // same steps.
        int width = 8 + QFontMetrics(font()).horizontalAdvance(text()) + 8;
        if (hasGlyph())
            width += glyphSide() + 4;
        return {width, 24};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(QRectF(rect())), fill());
        const QColor text = textColor();
        qreal x = 8;
        if (hasGlyph()) {
            const qreal side = glyphSide();
            const QRectF glyph(x, (height() - side) / 2, side, side);
            const QColor tint = glyphColor();
            // A snippets chip has a fixed symbol. The other branch may read m_boardIcon without a
            // check, since hasGlyph() lets just these two cases in.
            if (m_scope.kind == CursorPasteScope::Kind::snippets)
                IconRegistry::paint(painter, glyph, QStringLiteral("text.insert"), tint);
            else
                paintBoardGlyph(painter, glyph, *m_boardIcon, tint, 10, tint);
            x += side + 4;
        }
        painter.setPen(text);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, this->text());
    }

private:
    bool hasGlyph() const { return m_scope.kind == CursorPasteScope::Kind::snippets || m_boardIcon.has_value(); }
    int glyphSide() const { return qRound(IconRegistry::sideForPointSize(10)); }
    // The shared step of the three colour getters: it mixes from the remembered start colour to
    // the present target by the transition's value. The target is resolved at each call, so it
    // follows the appearance while the start colour stays fixed.
    QColor blend(const QColor& from, const QColor& to) const { return mixColors(from, to, m_transition->value()); }
    QColor fill() const { return blend(m_fromFill, scopeChipFill(m_selected).resolved(this)); }
    QColor textColor() const { return blend(m_fromText, scopeChipText(m_selected).resolved(this)); }
    QColor glyphColor() const
    {
        // A board's own colour, or the text's while selected.
        const bool boardTinted = m_scope.kind == CursorPasteScope::Kind::board && !m_selected;
        // The empty string stands in for a board without a colour and leaves the choice of tint to
        // boardTint.
        const QColor target = boardTinted ? boardTint(m_boardColorHex.value_or(QString()))
                                          : scopeChipText(m_selected).resolved(this);
        return blend(m_fromGlyph, target);
    }

    CursorPasteScope m_scope;
    bool m_selected;
    std::optional<QString> m_boardIcon;
    std::optional<QString> m_boardColorHex;
    Transition* m_transition;
    QColor m_fromFill;
    QColor m_fromText;
    QColor m_fromGlyph;
};

// The stack bar's count: a stack symbol and the number of stacked clips.
class StackCount : public QWidget {
public:
    // The number is fixed for the widget's life; rebuildBottomBar makes a new bar, and with it a
    // new count, whenever the stack changes.
    StackCount(qsizetype count, QWidget* parent)
        : QWidget(parent)
        , m_count(count)
    {
        QFont font = systemFont(13, QFont::Bold);
        setFont(font);
        const qreal side = IconRegistry::sideForPointSize(11);
        // The symbol's side is rounded up and one pixel added at the end, so that a fractional
        // side, which paintEvent uses unrounded, does not cut the last digit.
        setFixedSize(qCeil(side) + 5 + QFontMetrics(font).horizontalAdvance(QString::number(count)) + 1, 22);
        setAccessibleName(QString::number(count));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = IconRegistry::sideForPointSize(11);
        IconRegistry::paint(painter, QRectF(0, (height() - side) / 2, side, side),
                            QStringLiteral("square.stack.3d.up.fill"), Color::dsAccent().resolved(this));
        painter.setPen(Color::labelColor().resolved(this));
        painter.drawText(QRectF(side + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(m_count));
    }

private:
    qsizetype m_count;
};

// "then <separator> ⌄" on a rounded fill; opens the separator menu.
class SeparatorMenuButton : public QAbstractButton {
public:
    // Shows one separator for its whole life. A new choice reaches it through separatorChanged,
    // which rebuilds the bar and this button.
    SeparatorMenuButton(StackSeparator separator, QWidget* parent)
        : QAbstractButton(parent)
        , m_label(label(separator))
    {
        setFont(systemFont(11, QFont::Medium));
        const QFontMetrics metrics(font());
        // Padding 7, "then", gap 3, the label, gap 3, 8 for the chevron, padding 7. With words of
        // 22 and 40 px the width is 7 + 22 + 3 + 40 + 3 + 8 + 7 = 90. paintEvent advances x by the
        // same amounts, so a change here needs one there.
        setFixedSize(7 + metrics.horizontalAdvance(QStringLiteral("then")) + 3 + metrics.horizontalAdvance(m_label) + 3
                         + 8 + 7,
                     22);
        setToolTip(stackSeparatorDescription(separator));
        setAccessibleName(QStringLiteral("then %1").arg(m_label));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), Color::dsSubtleFill().resolved(this));
        const QFontMetrics metrics(font());
        qreal x = 7;
        painter.setPen(Color::tertiaryLabelColor().resolved(this));
        painter.drawText(QRectF(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("then"));
        x += metrics.horizontalAdvance(QStringLiteral("then")) + 3;
        painter.setPen(Color::labelColor().resolved(this));
        painter.drawText(QRectF(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
        x += metrics.horizontalAdvance(m_label) + 3;
        IconRegistry::paint(painter, QRectF(x, (height() - 7) / 2.0, 7, 7), QStringLiteral("chevron.down"),
                            Color::tertiaryLabelColor().resolved(this));
    }

private:
    QString m_label;
};

// Fills the list area; a click anywhere closes it.
class PreviewOverlay : public QWidget {
public:
    // The body becomes a child through the layout and is deleted with the overlay. The stretch
    // below it keeps a short body at the top.
    PreviewOverlay(QWidget* body, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        if (body != nullptr)
            layout->addWidget(body);
        layout->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PanelChrome::thickMaterial().resolved(this));
        painter.fillRect(rect(), Color::dsPanelFill().resolved(this));
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // The callback closes the preview, which discards this very overlay. That works because
        // discard defers the deletion until after this handler has returned.
        if (m_onTap)
            m_onTap();
    }
    // Accepting the press ends it here; the default handler ignores it, which would pass it on to
    // the parent widgets.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The model takes over targetApp and the callbacks and copies what it needs from `services`, which
// is then moved into m_services. Members are initialised in the order of their declaration, so
// m_model has to be declared before m_services; in the other order it would read a moved-from
// canOpenSource.
CursorPasteView::CursorPasteView(ClipboardManager& manager, SnippetStore& snippets, AppRuleStore& rules,
                                 std::optional<RunningApplication> targetApp, Callbacks callbacks, Services services,
                                 QWidget* parent)
    : QWidget(parent)
    , m_model(std::make_unique<CursorPasteModel>(manager, snippets, rules, std::move(targetApp), std::move(callbacks),
                                                 CursorPasteModel::Services{services.preferences, services.pasteboard,
                                                                            services.scheduler, services.clock,
                                                                            services.canOpenSource}))
    , m_manager(manager)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("CursorPasteView"));
    setWidgetAppearance(*this, m_model->preferredAppearance());

    // Made without a parent here; it is handed to the PanelChrome below, and the destructor relies
    // on the chrome taking the whole column with it.
    m_column = new QWidget;
    m_column->setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    column->addWidget(buildHeader());

    // Search field.
    m_search = new SmartSearchField(m_model->searchPlaceholder(), 34, std::nullopt, m_column);
    m_search->setAppIconProvider(m_services.appIcons);
    auto* searchHost = new QWidget(m_column);
    auto* searchLayout = new QVBoxLayout(searchHost);
    searchLayout->setContentsMargins(12, 0, 12, 8);
    searchLayout->addWidget(m_search);
    column->addWidget(searchHost);
    // Edits in the field go to the model here, and the model's queryChanged writes the query back
    // into the field below, so a query changed elsewhere, by a picked suggestion for instance,
    // shows up in it too.
    connect(m_search, &SmartSearchField::queryChanged, this,
            [this](const SearchQuery& query) { m_model->setQuery(query); });

    // Chips or suggestions.
    m_chipsOrSuggestions = new QStackedWidget(m_column);
    // The height is fixed so that swapping chips for suggestions does not move the list below.
    m_chipsOrSuggestions->setFixedHeight(26);
    m_chipsScroll = new QScrollArea;
    m_chipsScroll->setFrameShape(QFrame::NoFrame);
    m_chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsScroll->setWidgetResizable(true);
    m_chipsScroll->viewport()->setAutoFillBackground(false);
    // The order of the two addWidget calls sets the page numbers: chips are page 0 and suggestions
    // page 1, which rebuildSuggestions relies on.
    m_chipsOrSuggestions->addWidget(m_chipsScroll);
    auto* suggestionHost = new QWidget;
    auto* suggestionLayout = new QHBoxLayout(suggestionHost);
    suggestionLayout->setContentsMargins(12, 0, 12, 0);
    m_suggestionBar = new SearchSuggestionBar(
        {}, [this](const SearchToken& token) { m_model->pickSuggestion(token); }, m_services.appIcons);
    suggestionLayout->addWidget(m_suggestionBar);
    m_chipsOrSuggestions->addWidget(suggestionHost);
    auto* chipsHost = new QWidget(m_column);
    auto* chipsLayout = new QVBoxLayout(chipsHost);
    chipsLayout->setContentsMargins(0, 0, 0, 6);
    chipsLayout->addWidget(m_chipsOrSuggestions);
    column->addWidget(chipsHost);

    column->addWidget(hairline(m_column));

    // List area: the list or the empty state, with the preview over it.
    m_listArea = new QWidget(m_column);
    auto* listAreaLayout = new QVBoxLayout(m_listArea);
    listAreaLayout->setContentsMargins(0, 0, 0, 0);
    // Two pages, the scroll area and the host of the empty state; rebuildList picks one by the
    // number of rows.
    m_listStack = new QStackedWidget(m_listArea);
    listAreaLayout->addWidget(m_listStack);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsHost = new QWidget;
    m_rowsHost->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(7, 6, 7, 6);
    m_rowsLayout->setSpacing(2);
    // This stretch stays the last item of the layout. It holds a short list at the top, and rows
    // are inserted by index ahead of it.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsHost);
    // The scroll area fills its content with the palette's base; the panel's
    // surface shows through instead.
    m_rowsHost->setAutoFillBackground(false);
    m_listStack->addWidget(m_scroll);
    m_emptyHost = new QWidget;
    // The layout installs itself on the host; rebuildList fetches it back with layout().
    new QVBoxLayout(m_emptyHost);
    m_listStack->addWidget(m_emptyHost);
    // The list area alone has a stretch factor, so it takes the height the fixed parts leave over.
    column->addWidget(m_listArea, 1);
    // Rows are made in steps as the end comes near. With a maximum of 1000, reaching 800 asks for
    // 40 rows beyond those built, for example 52 after 12. The scroll animation moves the same
    // bar, so it triggers this as well.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum() - 200)
            buildMoreRows(int(m_rows.size()) + kRowBatch);
    });

    // Bottom bar.
    m_bottomHost = new QWidget(m_column);
    m_bottomLayout = new QVBoxLayout(m_bottomHost);
    m_bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_bottomLayout->setSpacing(0);
    column->addWidget(m_bottomHost);

    m_chrome = new PanelChrome(PanelChrome::Context::floating, 20, m_column, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_chrome);
    new PanelAppearModifier(m_column, QPointF(0.5, 0));

    // Reactions.
    connect(m_model.get(), &CursorPasteModel::queryChanged, this, [this] {
        m_search->setQuery(m_model->query());
        rebuildChips();
    });
    // The placeholder, the selected chip and the key hints can all depend on the scope. The rows
    // are not touched here, as listChanged reports them separately.
    connect(m_model.get(), &CursorPasteModel::scopeChanged, this, [this] {
        m_search->setPlaceholder(m_model->searchPlaceholder());
        rebuildChips();
        rebuildBottomBar();
    });
    connect(m_model.get(), &CursorPasteModel::listChanged, this, &CursorPasteView::rebuildList);
    // The signal carries no old index, so m_shownSelection remembers the row last drawn as
    // selected. It is passed by value, which lets refreshSelection overwrite the member and still
    // know the previous row.
    connect(m_model.get(), &CursorPasteModel::selectionChanged, this, [this] {
        refreshSelection(m_shownSelection);
        rebuildPreview();
    });
    connect(m_model.get(), &CursorPasteModel::stackChanged, this, [this] {
        refreshStackPositions();
        rebuildBottomBar();
    });
    connect(m_model.get(), &CursorPasteModel::separatorChanged, this, &CursorPasteView::rebuildBottomBar);
    connect(m_model.get(), &CursorPasteModel::previewingChanged, this, &CursorPasteView::rebuildPreview);
    connect(m_model.get(), &CursorPasteModel::suggestionsChanged, this, &CursorPasteView::rebuildSuggestions);
    connect(m_model.get(), &CursorPasteModel::rulesChanged, this, &CursorPasteView::rebuildHeaderHint);
    connect(m_model.get(), &CursorPasteModel::focusChanged, this, [this] {
        m_search->setFocused(m_model->isSearchFocused());
        if (m_model->isSearchFocused())
            m_search->lineEdit()->setFocus(Qt::OtherFocusReason);
    });
    // The jump waits for the event loop, so it comes after the slots of the change now being
    // signalled, rebuildList among them.
    connect(m_model.get(), &CursorPasteModel::scrollToTopRequested, this,
            [this] { QTimer::singleShot(0, this, &CursorPasteView::scrollToTop); });
    // Boards are listed by the manager, not the model's signals, so chips also follow it directly
    // when boards are added, removed, locked or unlocked.
    connect(&m_manager, &ClipboardManager::collectionsChanged, this, &CursorPasteView::rebuildChips);
    connect(&m_manager, &ClipboardManager::unlockedBoardIDsChanged, this, &CursorPasteView::rebuildChips);

    // The model was constructed before the connections above existed, so its starting state is
    // drawn by explicit calls. The header needs none, as buildHeader fills in its own hint.
    rebuildChips();
    rebuildSuggestions();
    rebuildList();
    rebuildBottomBar();

    // Every key press of this window reaches the key table first.
    qApp->installEventFilter(this);
}

// Members are destroyed after this body but before QWidget deletes its children. Left to QWidget,
// the rows would therefore outlive m_model; deleting the chrome here reverses that order.
CursorPasteView::~CursorPasteView()
{
    // Removed first, so that key events sent during the teardown no longer come through
    // eventFilter to the model.
    qApp->removeEventFilter(this);
    // The rows and the preview read the model while they go.
    delete m_chrome;
    m_chrome = nullptr;
}

// ---- Header ------------------------------------------------------------------

QWidget* CursorPasteView::buildHeader()
{
    // Runs from the constructor after m_model is set, as it reads the target application. With a
    // target the header shows its icon and name and a slot for the hint; without one it shows a
    // plain title, and m_hintSlot is not assigned.
    m_header = new QWidget(m_column);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 12, 12, 8);
    row->setSpacing(6);
    row->addWidget(new OwnAppIcon(20, m_header), 0, Qt::AlignVCenter);

    const auto& target = m_model->targetApp();
    if (target) {
        auto* label = new QWidget(m_header);
        label->setObjectName(QStringLiteral("pasteTargetLabel"));
        auto* labelRow = new QHBoxLayout(label);
        labelRow->setContentsMargins(0, 0, 0, 0);
        labelRow->setSpacing(5);
        const QFont font = systemFont(11, QFont::Medium);
        labelRow->addWidget(new ElidedLine(QStringLiteral("Paste into"), font, Color::tertiaryLabelColor(), label));
        labelRow->addWidget(
            new HUDAppIcon(m_services.appIcons, target->bundleIdentifier, target->localizedName, 14, label), 0,
            Qt::AlignVCenter);
        auto* name = new ElidedLine(pasteTargetName(*target), font, Color::labelColor(), label);
        // headerTitle() finds the label by this object name, as it does "headerTitle" below, so
        // renaming one here means renaming it there.
        name->setObjectName(QStringLiteral("pasteTargetName"));
        // The name gets the spare width; the hint slot and the dashboard button keep their own
        // size beside it.
        labelRow->addWidget(name, 1);
        row->addWidget(label, 1);
        m_hintSlot = new QWidget(m_header);
        auto* slotLayout = new QHBoxLayout(m_hintSlot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_hintSlot, 0, Qt::AlignVCenter);
    } else {
        auto* title = new ElidedLine(QStringLiteral("Clipboard"), systemFont(13, QFont::DemiBold), Color::labelColor(),
                                     m_header);
        title->setObjectName(QStringLiteral("headerTitle"));
        row->addWidget(title, 1);
    }
    row->addSpacing(8);

    auto* dashboard = new DSButton(QString(), DSButtonStyle::icon(26), m_header);
    dashboard->setSymbol(QStringLiteral("macwindow"));
    dashboard->setAccessibleName(QStringLiteral("Open dashboard"));
    dashboard->setToolTip(
        QStringLiteral("Open the Pindra dashboard (%1)").arg(linuxShortcutText(QStringLiteral("\u2318D"))));
    connect(dashboard, &QAbstractButton::clicked, this, [this] { m_model->openDashboard(); });
    m_dashboardButton = dashboard;
    row->addWidget(dashboard, 0, Qt::AlignVCenter);
    rebuildHeaderHint();
    return m_header;
}

void CursorPasteView::rebuildHeaderHint()
{
    // A slot exists just when buildHeader found a target application, so this check also covers
    // the use of target-> below.
    if (m_hintSlot == nullptr)
        return;
    discard(m_hint);
    const auto& target = m_model->targetApp();
    // The hint comes from the rule stored for the target's identifier. Without one the slot stays
    // empty, the old pill having been discarded already.
    const auto hint = cursorTargetHint(m_model->rules().rule(target->bundleIdentifier));
    if (!hint)
        return;
    m_hint = new HintPill(*hint, m_hintSlot);
    m_hintSlot->layout()->addWidget(m_hint);
}

// Reads back what the header shows. Just one of the two labels exists, so the lookup order does
// not matter; with a target named "Editor" the result is "Paste into Editor".
QString CursorPasteView::headerTitle() const
{
    if (auto* title = m_header->findChild<ElidedLine*>(QStringLiteral("headerTitle")))
        return title->text();
    if (auto* name = m_header->findChild<ElidedLine*>(QStringLiteral("pasteTargetName")))
        return QStringLiteral("Paste into ") + name->text();
    return {};
}

std::optional<QString> CursorPasteView::headerHintTitle() const
{
    if (m_hint == nullptr)
        return std::nullopt;
    // m_hint is assigned nowhere but in rebuildHeaderHint, and with a HintPill, so the static cast
    // holds. The class has no Q_OBJECT macro, which rules out qobject_cast.
    return static_cast<HintPill*>(m_hint)->title();
}

// ---- Chips and suggestions ---------------------------------------------------

void CursorPasteView::rebuildChips()
{
    // Takes one of two ways. If the scopes equal those already shown, the existing chips just
    // change their selection and can animate; otherwise a whole new row replaces the old one. The
    // m_chips check makes the first call build a row whatever the scopes are.
    const QList<CursorPasteScope> scopes = m_model->scopes();
    if (scopes == m_chipScopes && !m_chips.isEmpty()) {
        // The same chips: only the selection moves, the clicked chip stays.
        for (qsizetype i = 0; i < m_chips.size(); ++i) {
            const bool selected = m_model->isChipSelected(scopes.at(i));
            // The model's changeAnimation is meant for the time its signals are being delivered,
            // so it is read here during the slot. Without one the chip changes at once.
            static_cast<ScopeChip*>(m_chips.at(i))->setSelectedChip(selected, m_model->changeAnimation());
            // The margin of 12 equals the row's side margin, so the first or last chip scrolls
            // fully to its end.
            if (selected)
                m_chipsScroll->ensureWidgetVisible(m_chips.at(i), 12, 0);
        }
        return;
    }
    m_chipScopes = scopes;
    // Drops just the pointers. The chips are children of the old row and are deleted together with
    // it further down.
    m_chips.clear();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(2);
    for (const CursorPasteScope& scope : scopes) {
        std::optional<QString> icon;
        std::optional<QString> colorHex;
        if (scope.kind == CursorPasteScope::Kind::board) {
            // A scope carries a board's id and name but not its looks, so those are fetched from
            // the manager. If the board is not found, both stay unset and the chip has no glyph.
            for (const ClipboardCollection& board : m_manager.collections()) {
                if (board.id == scope.boardID) {
                    icon = board.icon;
                    colorHex = board.colorHex;
                }
            }
        }
        auto* chip = new ScopeChip(scope, m_model->isChipSelected(scope), icon, colorHex, row);
        // The scope is captured by value, since the loop variable is gone by the time of a click.
        // The signal belongs to the chip, so the connection ends with it.
        connect(chip, &QAbstractButton::clicked, this,
                [this, scope] { m_model->animated([this, &scope] { m_model->selectScope(scope); }); });
        layout->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips << chip;
    }
    layout->addStretch(1);
    // takeWidget gives up the scroll area's ownership, so the old row is ours to delete. Deletion
    // is deferred because a click on one of its chips may be what led here.
    if (QWidget* old = m_chipsScroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_chipsScroll->setWidget(row);
    // Has to follow setWidget, which turns the background fill on; done earlier, it would be
    // undone and the row would cover the panel's surface.
    row->setAutoFillBackground(false);
    m_chipsRow = row;
}

void CursorPasteView::rebuildSuggestions()
{
    const QList<SearchToken>& suggestions = m_model->suggestions();
    // Both the field and the bar hold a copy of the suggestions, so they are updated even when the
    // visible page stays the same.
    m_search->setSuggestions(suggestions);
    m_suggestionBar->setSuggestions(suggestions);
    const int page = suggestions.isEmpty() ? 0 : 1;
    if (page == m_chipsOrSuggestions->currentIndex())
        return;
    // Nothing has been seen yet, so the page is switched without a fade.
    if (!m_appeared) {
        m_chipsOrSuggestions->setCurrentIndex(page);
        return;
    }
    // The row animates every change of the suggestions with the popup's spring.
    const Animation timing = CursorPasteModel::popupAnimation(CursorPasteModel::reduceMotion());
    // currentWidget() means the old page here and the new one after setCurrentIndex, so the three
    // calls must stay in this order.
    transitionOut(m_chipsOrSuggestions->currentWidget(), TransitionStyle::opacity, timing);
    m_chipsOrSuggestions->setCurrentIndex(page);
    transitionIn(m_chipsOrSuggestions->currentWidget(), TransitionStyle::opacity, timing);
}

// ---- List --------------------------------------------------------------------

void CursorPasteView::rebuildList()
{
    // For snippets the clip list is left empty, so `wanted` becomes 0, no clip row is kept and the
    // loops below turn them into spares or delete them.
    const QList<ClipboardItem> clips = m_model->inSnippets() ? QList<ClipboardItem>{} : m_model->currentClips();
    // Clip rows already made show the new clips in place: making, showing
    // and laying out new rows on every key would cost more than the search,
    // and a row that is shown anew is drawn twice. Rows showing the same
    // clip are left as they are.
    const int wanted = std::min(std::max(kFirstRows, m_model->selectedIndex() + kFirstRows / 2), int(clips.size()));
    // Rows are refilled from the top until `wanted` is reached or a snippet row turns up. With the
    // selection at 0 up to 12 rows are wanted; at 10 it is max(12, 16) = 16, in both cases no more
    // than there are clips.
    qsizetype kept = 0;
    while (kept < m_rows.size() && kept < wanted) {
        auto* row = qobject_cast<HUDClipRow*>(m_rows.at(kept));
        if (row == nullptr)
            break;
        const ClipboardItem& item = clips.at(kept);
        row->setContent(item, kept == m_model->selectedIndex(), m_model->stackPosition(item.id));
        ++kept;
    }
    // Clip rows past the results wait, hidden, for a later key whose results
    // need them (after a search that found nothing, say). Only the rows
    // near the top are kept; past those no spare is left, as the list takes
    // spares before it makes rows.
    QList<HUDClipRow*> spares;
    // With 40 rows built and 12 kept, rows 12 to 23 are hidden as spares and 24 to 39 are deleted.
    // Spares stay in the layout at their old places; hidden widgets take no room there.
    for (qsizetype i = kept; i < m_rows.size(); ++i) {
        auto* row = qobject_cast<HUDClipRow*>(m_rows[i]);
        if (row != nullptr && i < kSpareRowLimit) {
            row->hide();
            spares << row;
        } else {
            discard(m_rows[i]);
        }
    }
    // Newer spares go in front so that the list keeps the layout's order. If results shrink from
    // 12 to 3 and then to 0, the spares read 3 to 11 and then 0 to 11, and taking the first yields
    // the row that belongs at the next index.
    m_spareRows = spares + m_spareRows;
    m_rows.resize(kept);
    // makeRow, buildMoreRows and replaceRow read these copies by index, so they must be filled
    // before new rows are made, together with m_rowCount.
    m_shownClips.clear();
    m_shownSnippets.clear();
    if (m_model->inSnippets()) {
        m_shownSnippets = m_model->filteredSnippets();
        m_rowCount = int(m_shownSnippets.size());
    } else {
        m_shownClips = clips;
        m_rowCount = int(m_shownClips.size());
    }
    // The rows were just drawn with this selection, so the next selectionChanged has the right
    // previous row to clear.
    m_shownSelection = m_model->selectedIndex();

    discard(m_empty);
    if (m_rowCount == 0) {
        const CursorEmptyState state = m_model->emptyState();
        m_empty = new DSEmptyState(state.symbol, state.title, state.message, m_emptyHost);
        m_emptyHost->layout()->addWidget(m_empty);
        m_listStack->setCurrentWidget(m_emptyHost);
    } else {
        m_listStack->setCurrentWidget(m_scroll);
        // The same amount as `wanted` above, so after an in-place update there is often nothing
        // left to make. The remaining rows follow on scrolling or when the selection moves past
        // them.
        buildMoreRows(std::max(kFirstRows, m_shownSelection + kFirstRows / 2));
    }
    // The selected index may stay the same while another clip now stands there, so the preview is
    // rebuilt along with the list.
    rebuildPreview();
}

// Extends m_rows to `upTo` rows, capped at m_rowCount; with enough rows already it does nothing. A
// row's index in m_rows, its place in the layout and its index in the shown list are the same
// number, and additions here keep it that way.
void CursorPasteView::buildMoreRows(int upTo)
{
    const int target = std::min(upTo, m_rowCount);
    while (m_rows.size() < target) {
        const int index = int(m_rows.size());
        if (!m_model->inSnippets() && !m_spareRows.isEmpty()) {
            // A spare already sits at this place in the layout, so it is refilled and shown, not
            // inserted again.
            HUDClipRow* row = m_spareRows.takeFirst();
            const ClipboardItem& item = m_shownClips.at(index);
            row->setContent(item, index == m_model->selectedIndex(), m_model->stackPosition(item.id));
            row->show();
            m_rows << row;
            continue;
        }
        QWidget* row = makeRow(index);
        // Inserting at the row count puts the new row after the visible ones but ahead of the
        // hidden spares and the stretch. Snippet rows depend on this, as spare clip rows may be
        // waiting behind them.
        m_rowsLayout->insertWidget(int(m_rows.size()), row);
        m_rows << row;
    }
}

// Makes a row for a place in the shown list without putting it into the layout; buildMoreRows and
// replaceRow do that in their own ways.
QWidget* CursorPasteView::makeRow(int index)
{
    const bool selected = index == m_model->selectedIndex();
    if (m_model->inSnippets()) {
        const Snippet snippet = m_shownSnippets.at(index);
        auto* row = new HUDSnippetRow(snippet, selected, m_rowsHost);
        connect(row, &HUDSnippetRow::tapped, this,
                [this, index, snippet](Qt::KeyboardModifiers) { m_model->didTapSnippet(index, snippet); });
        return row;
    }
    const ClipboardItem item = m_shownClips.at(index);
    std::optional<int> shortcut;
    // The first nine clips get a number: index 0 shows 1, index 8 shows 9, index 9 none. It is set
    // here and not passed to setContent, which works because a reused row comes back to the index
    // it was made for.
    if (index <= 8)
        shortcut = index + 1;
    auto* row = new HUDClipRow(
        item, m_manager, m_services.privacy, selected, shortcut, m_model->stackPosition(item.id),
        [this](const ClipboardItem& clip) { return m_model->canOpenSource(clip); },
        [this](const ClipboardItem& clip) { m_model->openSource(clip); }, m_services.appIcons, m_rowsHost);
    // The row may show another clip later: the one it shows at the click.
    connect(row, &HUDClipRow::tapped, this, [this, index, row](Qt::KeyboardModifiers modifiers) {
        // Copied before the call, because the tap may change the list and have this row refilled
        // with another clip while didTapClip is still running.
        const ClipboardItem shown = row->item();
        m_model->didTapClip(index, shown, modifiers);
    });
    return row;
}

void CursorPasteView::replaceRow(int index)
{
    // A previous selection can lie past the rows now built, for instance after the list got
    // shorter, and is then skipped.
    if (index < 0 || index >= m_rows.size())
        return;
    QWidget* old = m_rows.at(index);
    // A clip row takes the selection in place.
    if (auto* clipRow = qobject_cast<HUDClipRow*>(old); clipRow != nullptr && !m_model->inSnippets()) {
        const ClipboardItem& item = m_shownClips.at(index);
        clipRow->setContent(item, index == m_model->selectedIndex(), m_model->stackPosition(item.id));
        return;
    }
    // Snippet rows take their selected state when they are made, so a selection change swaps in a
    // new row at the same place.
    QWidget* row = makeRow(index);
    // The layout hands back the old row's item, which is ours to delete.
    delete m_rowsLayout->replaceWidget(old, row);
    m_rows[index] = row;
    // Deferred like other removals, since the tap that moved the selection may have come from this
    // row.
    discard(old);
}

void CursorPasteView::refreshSelection(int previous)
{
    const int current = m_model->selectedIndex();
    m_shownSelection = current;
    // A selection beyond the built rows must get a row before it can be drawn or scrolled to.
    // Moving to index 30 with 12 rows asks for 30 + 20 = 50, which leaves some ahead for further
    // steps.
    if (current >= m_rows.size())
        buildMoreRows(current + kRowBatch / 2);
    // The old row is redrawn to lose its highlight. makeRow and setContent compare with the
    // model's present index, so the order of these two calls does not matter.
    if (previous != current)
        replaceRow(previous);
    replaceRow(current);
    scrollToSelection();
}

void CursorPasteView::refreshStackPositions()
{
    // In place, so the rows' badges can come and go with the change.
    for (HUDClipRow* row : clipRows())
        row->setStackPosition(m_model->stackPosition(row->item().id), m_model->changeAnimation());
}

void CursorPasteView::scrollToSelection()
{
    // Centres the selected row. The layout is activated first because rows may just have been
    // added and would still report old positions. A row centred at 500 in a 300 px viewport gives
    // 500 - 150 = 350, clamped to the bar's range, so rows near either end stop short of the
    // middle.
    const int index = m_model->selectedIndex();
    if (index < 0 || index >= m_rows.size())
        return;
    m_rowsHost->layout()->activate();
    QWidget* row = m_rows.at(index);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int target = std::clamp(row->geometry().center().y() - m_scroll->viewport()->height() / 2, bar->minimum(),
                                  bar->maximum());
    // Without a start value the animation begins at the bar's current position. It deletes itself
    // when it stops.
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(Animation::dsQuick().durationMs);
    animation->setEasingCurve(Animation::dsQuick().curve);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CursorPasteView::scrollToTop()
{
    m_scroll->verticalScrollBar()->setValue(0);
}

// Filters m_rows, so hidden spares are left out; those get their stack position from setContent
// when they are used again. While snippets are listed the result is empty.
QList<HUDClipRow*> CursorPasteView::clipRows() const
{
    QList<HUDClipRow*> rows;
    for (QWidget* row : m_rows) {
        if (auto* clip = qobject_cast<HUDClipRow*>(row))
            rows << clip;
    }
    return rows;
}

QList<HUDSnippetRow*> CursorPasteView::snippetRows() const
{
    QList<HUDSnippetRow*> rows;
    for (QWidget* row : m_rows) {
        if (auto* snippet = qobject_cast<HUDSnippetRow*>(row))
            rows << snippet;
    }
    return rows;
}

QWidget* CursorPasteView::emptyState() const
{
    // Null while the list has rows, because rebuildList discards the state before deciding whether
    // a new one is needed.
    return m_empty;
}

// ---- Preview -----------------------------------------------------------------

void CursorPasteView::rebuildPreview()
{
    // Always replaces the overlay instead of updating it. The states before and after decide
    // whether it fades: opening and closing do, once the popup has appeared, while a new clip
    // under an open preview does not.
    const bool wasShown = !m_preview.isNull();
    const bool shown = m_model->isPreviewShown();
    // The overlay fades in and out with the popup's spring; another clip
    // under an open overlay just takes its place.
    const bool fades = wasShown != shown && m_appeared;
    const Animation timing = CursorPasteModel::popupAnimation(CursorPasteModel::reduceMotion());
    QWidget* old = m_preview.data();
    if (fades)
        transitionOut(old, TransitionStyle::opacity, timing);
    // Comes after transitionOut, since discard hides the widget and schedules its deletion.
    discard(old);
    m_preview = nullptr;
    if (!shown)
        return;
    // Used without a check below, so isPreviewShown() must be true only while a clip is selected.
    const auto clip = m_model->selectedClip();
    // The body keeps a hidden sensitive clip blurred until it is shown.
    auto* body = new ClipPreviewBody(*clip, m_manager, m_services.privacy);
    m_preview = new PreviewOverlay(
        body, [this] { m_model->closePreview(); }, m_listArea);
    // The overlay is in no layout, so it gets its geometry by hand, here and on resizing, and must
    // be raised to lie above the list.
    placePreview();
    m_preview->show();
    m_preview->raise();
    if (fades)
        transitionIn(m_preview, TransitionStyle::opacity, timing);
}

void CursorPasteView::placePreview()
{
    if (m_preview)
        m_preview->setGeometry(m_listArea->rect());
}

void CursorPasteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePreview();
}

// ---- Bottom bar --------------------------------------------------------------

void CursorPasteView::rebuildBottomBar()
{
    // Filling or emptying the stack swaps the key hints for the stack bar,
    // which slides up from the bottom edge while it fades in.
    const bool showsStack = !m_model->stack().isEmpty();
    // Set just when the bar changes between hints and stack after the first show. Going from two
    // stacked clips to three rebuilds the bar without a transition. The animation is the one the
    // model is running now, or the stack bar's spring if there is none.
    std::optional<Animation> swap;
    if (showsStack != m_bottomShowsStack && m_appeared)
        swap = m_model->changeAnimation().value_or(
            CursorPasteModel::stackBarAnimation(CursorPasteModel::reduceMotion()));
    if (swap) {
        // Both calls come before the discards below, while the old bar is still in place.
        transitionOut(m_keyHints, TransitionStyle::opacity, *swap);
        transitionOut(m_stackBar, TransitionStyle::moveFromBottom, *swap);
    }
    m_bottomShowsStack = showsStack;
    discard(m_keyHints);
    discard(m_stackBar);
    // These belong to the stack bar and go with it, so they are just reset; with an empty stack
    // they stay null.
    m_separatorButton = nullptr;
    m_separatorMenu = nullptr;
    m_clearButton = nullptr;
    m_mergeButton = nullptr;
    m_pasteButton = nullptr;

    if (m_model->stack().isEmpty()) {
        QList<DSKeyHint> hints;
        // The hints come from the model as they stand now, which is why a scope change rebuilds
        // this bar as well.
        for (const CursorKeyHint& hint : m_model->keyHints())
            hints << DSKeyHint{hint.keys, hint.label};
        m_keyHints = new DSKeyHintBar(hints, new DSKeycap(QStringLiteral("Esc")), m_bottomHost);
        m_bottomLayout->addWidget(m_keyHints);
        if (swap)
            transitionIn(m_keyHints, TransitionStyle::opacity, *swap);
        return;
    }

    m_stackBar = new QWidget(m_bottomHost);
    m_stackBar->setObjectName(QStringLiteral("stackBar"));
    m_stackBar->setFixedHeight(44);
    auto* outer = new QVBoxLayout(m_stackBar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(hairline(m_stackBar));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    outer->addLayout(row, 1);

    const qsizetype count = m_model->stack().size();
    row->addWidget(new StackCount(count, m_stackBar), 0, Qt::AlignVCenter);

    auto* separatorButton = new SeparatorMenuButton(m_model->separator(), m_stackBar);
    // The menu is a child of its button, so it is deleted with the bar.
    m_separatorMenu = new QMenu(separatorButton);
    m_separatorMenu->addSection(QStringLiteral("Between clips"));
    // An action group is exclusive by default, so one separator is ticked at a time.
    auto* group = new QActionGroup(m_separatorMenu);
    for (const StackSeparator separator : allStackSeparators) {
        QAction* action = m_separatorMenu->addAction(label(separator));
        action->setCheckable(true);
        action->setChecked(separator == m_model->separator());
        group->addAction(action);
        // Deferred: picking rebuilds the bar, menu included.
        connect(action, &QAction::triggered, this, [this, separator] { m_model->setSeparator(separator); });
    }
    // popup() returns at once, so the choice arrives later through the action's signal and not
    // from this call.
    connect(separatorButton, &QAbstractButton::clicked, this,
            [this, separatorButton] { m_separatorMenu->popup(menuPosition(m_separatorMenu, separatorButton)); });
    m_separatorButton = separatorButton;
    row->addWidget(separatorButton, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto* clear = new DSButton(QString(), DSButtonStyle::icon(24), m_stackBar);
    clear->setSymbol(QStringLiteral("xmark"));
    clear->setAccessibleName(QStringLiteral("Clear the stack"));
    clear->setToolTip(QStringLiteral("Clear the stack (Esc)"));
    // Running the change through animated() gives the model a timing that the slots read back
    // through changeAnimation() while the stack is being emptied.
    connect(clear, &QAbstractButton::clicked, this, [this] { m_model->animated([this] { m_model->clearStack(); }); });
    m_clearButton = clear;
    row->addWidget(clear, 0, Qt::AlignVCenter);

    auto* merge = new DSButton(QStringLiteral("Merge"), DSButtonStyle::secondary(false, DSButtonSize::small),
                               m_stackBar);
    merge->setToolTip(QStringLiteral("Paste as one block, one clip per line (%1)")
                          .arg(linuxShortcutText(QStringLiteral("\u2325\u21B5"))));
    connect(merge, &QAbstractButton::clicked, this, [this] { m_model->mergeStack(); });
    m_mergeButton = merge;
    row->addWidget(merge, 0, Qt::AlignVCenter);

    // The title is made from the count at this moment; it stays right because stackChanged
    // rebuilds the whole bar.
    auto* paste = new DSButton(pasteStackTitle(count), DSButtonStyle::primary(false, DSButtonSize::small), m_stackBar);
    paste->setToolTip(QStringLiteral("Paste each clip in order (Enter)"));
    connect(paste, &QAbstractButton::clicked, this, [this] { m_model->pasteStack(); });
    m_pasteButton = paste;
    row->addWidget(paste, 0, Qt::AlignVCenter);

    m_bottomLayout->addWidget(m_stackBar);
    if (swap)
        transitionIn(m_stackBar, TransitionStyle::moveFromBottom, *swap);
}

// ---- Keys and lifecycle ------------------------------------------------------

bool CursorPasteView::handleKey(QKeyEvent* event)
{
    // True means the model has used the key; eventFilter returns that answer, so the widget it was
    // sent to does not get it.
    return m_model->handleKey(CursorKeyPress::fromEvent(*event));
}

// Installed on the application, so it sees events of other windows and of objects that are not
// widgets, and has to let those through. For this window's key presses the model is asked before
// the focused widget, which lets the key table work while the search field is being typed in.
bool CursorPasteView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Menus and dialogs are windows of their own, so their keys pass untouched, as do keys
    // arriving while the popup is hidden.
    if (widget->window() != window() || !isVisible())
        return false;
    // A key nobody takes travels up the parents: it is offered once, to the
    // widget it was sent to.
    QWidget* focus = QApplication::focusWidget();
    // If the search line ignores a key, Qt sends it on to the parents and this filter runs again
    // for each of them. Those are ancestors of the focus widget and are skipped, so the model
    // handles the key once. Without a focus widget the key is offered as it comes.
    if (focus != nullptr && widget != focus && widget->isAncestorOf(focus))
        return false;
    return handleKey(static_cast<QKeyEvent*>(event));
}

void CursorPasteView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The popup can be hidden and shown again; appear() still runs just once for this view.
    if (m_appeared)
        return;
    // Set before appear(), so changes the model signals from inside it are already treated as
    // visible and may animate.
    m_appeared = true;
    m_model->appear();
}

} // namespace pindra
