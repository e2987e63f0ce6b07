/*
 * Builds the board sheet once and afterwards only updates it from the model. Controls hand the
 * user's input to m_model; its changed signal runs refresh(), which writes the model's state back
 * into the widgets, and matchesChanged runs refreshMatches() for the live count. Changes wrapped
 * in animated() leave their timing in m_changeAnimation, where refresh() finds it, so the signal
 * has to arrive while the change is still running. Matching is held from construction until the
 * first paint has finished.
 */
#include "boards/views/BoardEditor.h"

#include "boards/views/BoardEditorControls.h"
#include "boards/views/BoardLiveCountView.h"
#include "boards/views/BoardRulesSection.h"
#include "ui/PageParts.h"
#include "ui/BoardIconPicker.h"
#include "ui/DSButtons.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"
#include "platform/Appearance.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace pindra {

namespace {

// Also used to work out how many template columns fit, so the margins and that sum change
// together.
constexpr int kPadding = 24;
constexpr int kSectionSpacing = 22;

// White, or sRGB (0.094, 0.094, 0.106) in the dark appearance.
Color sheetBackground()
{
    return Color(Qt::white, QColor::fromRgbF(0.094f, 0.094f, 0.106f));
}

// One pixel high. The colour is resolved at each paint, so a repaint after an appearance change
// picks up the new one.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::dsBorder().resolved(this));
    }
};

// Without a shared Appearance, motion counts as not reduced.
bool reduceMotionNow()
{
    const Appearance* appearance = Appearance::shared();
    return appearance != nullptr && appearance->reduceMotion();
}

// Shows or hides a section; in an animated change it comes and goes with
// `style`. A leaving section goes at once and leaves a picture of itself
// to play the way out over the sections that move up.
void showSection(QWidget* section, bool shown, TransitionStyle style, const std::optional<Animation>& timing)
{
    // isHidden() tells the section's own state, not that of its ancestors. isVisible() would be
    // false for every section during the constructor's refresh(), before the sheet itself is
    // shown.
    if (shown == !section->isHidden())
        return;
    if (shown) {
        section->setVisible(true);
        if (timing)
            transitionIn(section, style, *timing);
    } else {
        // The way out starts before the section is hidden, while it still stands where the user
        // last saw it.
        if (timing)
            transitionOut(section, style, *timing);
        section->setVisible(false);
    }
}

} // namespace

namespace {

// The scrolling column, as tall as its sections at the sheet's width. Its
// minimum would be each wrapping section at its narrowest (the swatches one
// under another), which the scroll area keeps as empty room below them.
class ScrollColumn final : public QWidget {
public:
    // With a least height of 0, the resizable scroll area takes the column's height from its
    // height for the current width. The least width is kept, and a layout whose height doesn't
    // depend on width keeps its normal minimum.
    QSize minimumSizeHint() const override
    {
        const QSize least = QWidget::minimumSizeHint();
        if (layout() == nullptr || !layout()->hasHeightForWidth())
            return least;
        return {least.width(), 0};
    }
};

} // namespace

BoardEditor::BoardEditor(ClipboardManager& manager, const BoardDraft& draft, BoardEditorModel::Done onDone,
                         BoardEditorModel::ShortcutNamer shortcutName, BoardEditorModel::ContextSource context,
                         QWidget* parent)
    : QWidget(parent)
    , m_model(manager, draft, std::move(onDone), std::move(shortcutName), std::move(context))
{
    // The live count over a long history starts once the sheet is painted.
    m_model.holdMatching(true);
    setFixedSize(kWidth, kHeight);
    setAccessibleName(draft.isNew ? QStringLiteral("New board") : QStringLiteral("Edit board"));
    // The title of the window it is shown in.
    setWindowTitle(draft.isNew ? QStringLiteral("New Board") : QStringLiteral("Edit Board"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Its controls take the focus (and scroll into view), not the area.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new ScrollColumn();
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSectionSpacing);
    // The header and kind sections are made without a parent; adding them to the column's layout
    // makes them children of content.
    column->addWidget(buildHeader());
    column->addLayout(buildAppearance(content));
    column->addWidget(buildKind());

    // Templates and rules share one parent, so refresh() can show or hide the whole smart part in
    // a single transition.
    m_smartArea = new QWidget(content);
    auto* smartColumn = bareColumn(m_smartArea, 12);
    smartColumn->addWidget(buildTemplates());
    m_rules = new BoardRulesSection(m_model, m_smartArea);
    smartColumn->addWidget(m_rules);
    column->addWidget(m_smartArea);
    column->addWidget(buildKeepNote());

    m_options = new BoardOptionsSection(m_model, content);
    column->addWidget(m_options);
    m_liveCount = new BoardLiveCountSection(m_model, content);
    column->addWidget(m_liveCount);
    column->addStretch(1);
    // The layout is complete before the widget is handed over. setWidget() turns the widget's
    // background filling on, which is why it has to be switched off again after this call and not
    // just before it.
    m_scroll->setWidget(content);
    // The sheet paints its own background under the scrolling column.
    content->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);
    root->addWidget(new Hairline(this));
    root->addWidget(buildFooter());

    // Connected once all the parts exist, because refresh() uses them without null checks.
    connect(&m_model, &BoardEditorModel::changed, this, &BoardEditor::refresh);
    connect(&m_model, &BoardEditorModel::matchesChanged, this, &BoardEditor::refreshMatches);
    connect(&m_model, &BoardEditorModel::dismissRequested, this, &BoardEditor::dismissRequested);

    // Escape cancels; Return saves while a name is there.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_model.cancel(); });
    // Return on the main keyboard and Enter on the keypad are different keys in Qt, so each gets a
    // shortcut. The context limits them to times when the focus is in the sheet.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &BoardEditor::save);
    }

    m_clock.setInterval(30 * 1000);
    // Each tick goes to the model's refreshMatches(), not to this class's method of the same name.
    // The widgets follow when the model sends matchesChanged.
    connect(&m_clock, &QTimer::timeout, &m_model, &BoardEditorModel::refreshMatches);
    m_clock.start();
    // Fills the widgets for the first time. No change animation is set yet, so the sections take
    // their places at once.
    refresh();
    // The sheet opens with the cursor in its first field, the name.
    m_name->setFocus(Qt::OtherFocusReason);
}

QWidget* BoardEditor::buildHeader()
{
    auto* header = new QWidget();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_tile = new BoardTileButton(56, header);
    m_tile->setAccessibleName(QStringLiteral("Icon and color"));
    m_tile->setToolTip(QStringLiteral("Change icon and color"));
    // Does the same as a click on the "Icon & Color" row; both go through the model, so the tile
    // and the row can't disagree about whether the picker is open.
    connect(m_tile, &QAbstractButton::clicked, this, [this] { animated([this] { m_model.toggleAppearance(); }); });
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto* fields = new QWidget(header);
    auto* column = bareColumn(fields, 4);
    m_name = new InputField(InputField::Chrome::borderless, systemFont(20, QFont::Bold), Color::labelColor(), fields);
    m_name->setAccessibleName(QStringLiteral("Name"));
    // textEdited is sent for the user's typing but not for text set from code, so a refresh() that
    // writes the name back isn't taken as another edit.
    connect(m_name, &QLineEdit::textEdited, &m_model, &BoardEditorModel::setName);
    m_note = new InputField(InputField::Chrome::borderless, systemFont(13), Color::secondaryLabelColor(), fields);
    m_note->setAccessibleName(QStringLiteral("Description"));
    m_note->setPlaceholderText(QStringLiteral("Add a description"));
    connect(m_note, &QLineEdit::textEdited, &m_model, &BoardEditorModel::setNote);
    column->addWidget(m_name);
    column->addWidget(m_note);
    row->addWidget(fields, 1, Qt::AlignVCenter);
    return header;
}

// The row and the picker sit straight in the scrolling column, so the
// picture of a leaving picker is not cut off where the section shrinks.
QLayout* BoardEditor::buildAppearance(QWidget* content)
{
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_appearanceRow = new DisclosureRow(QStringLiteral("Icon & Color"), content);
    connect(m_appearanceRow, &QAbstractButton::clicked, this,
            [this] { animated([this] { m_model.toggleAppearance(); }); });
    column->addWidget(m_appearanceRow);
    m_pickerCard = new RoundedCard(14, 0, 10, content);
    column->addWidget(m_pickerCard);
    // Sets the starting state without a transition. Only the card exists here; the picker inside
    // it is made by refresh() once the model says it is open.
    m_pickerCard->setVisible(m_model.showAppearance());
    return column;
}

// Made when the picker first opens: an existing board's sheet opens with it
// folded, and most are closed without it.
void BoardEditor::buildIconPicker()
{
    // refresh() calls this each time it runs with the picker open, so later calls must leave the
    // existing picker alone.
    if (m_picker)
        return;
    // The bindings read the board when asked instead of keeping a copy of it, and they write
    // through the model, so the picker's choices take the same path as other edits.
    m_picker = new BoardIconPicker(
        StringBinding{[this] { return m_model.board().icon; }, [this](const QString& icon) { m_model.setIcon(icon); }},
        StringBinding{[this] { return m_model.board().colorHex; },
                      [this](const QString& hex) { m_model.setColorHex(hex); }},
        m_pickerCard);
    m_pickerCard->column()->addWidget(m_picker);
    // Made last, its controls would come last by Tab: they belong under its
    // row, in their own order.
    QList<QWidget*> chain;
    // The picker's children follow it in the focus chain, so the walk ends at the first widget
    // outside it. They are gathered before any reordering, because setTabOrder() changes the very
    // chain being walked.
    for (QWidget* w = m_picker->nextInFocusChain(); m_picker->isAncestorOf(w); w = w->nextInFocusChain()) {
        // A colour off the Tab stop keeps its place for when it is chosen.
        if (w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(w))
            chain.append(w);
    }
    // Each widget is placed right after the one before it: with a and b gathered, Tab goes from
    // the row to a, then to b, then to whatever followed the row.
    QWidget* previous = m_appearanceRow;
    for (QWidget* w : std::as_const(chain)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QWidget* BoardEditor::buildKind()
{
    auto* section = new QWidget();
    auto* column = bareColumn(section, 8);
    column->addWidget(boardEditorSectionTitle(QStringLiteral("How clips get here")));
    auto* cards = new QHBoxLayout();
    cards->setSpacing(10);
    m_manualCard = new KindCard(
        QStringLiteral("hand.point.up.left.fill"), QStringLiteral("You add them"),
        QStringLiteral("Drag clips here or choose Add to Board. A clip lives on one board at a time."), section);
    m_smartCard = new KindCard(QStringLiteral("sparkles"), QStringLiteral("Smart: rules add them"),
                               QStringLiteral("Clips that match your rules show up on their own, from any board. "
                                              "You can still add clips by hand."),
                               section);
    // The cards ask for a fixed kind instead of flipping the current one, so clicking the chosen
    // card again asks for the same state. Which card looks selected is decided in refresh().
    connect(m_manualCard, &QAbstractButton::clicked, this, [this] { animated([this] { m_model.setSmart(false); }); });
    connect(m_smartCard, &QAbstractButton::clicked, this, [this] { animated([this] { m_model.setSmart(true); }); });
    cards->addWidget(m_manualCard, 1);
    cards->addWidget(m_smartCard, 1);
    column->addLayout(cards);
    return section;
}

QWidget* BoardEditor::buildTemplates()
{
    m_templates = new QWidget();
    auto* column = bareColumn(m_templates, 8);
    column->addWidget(boardEditorSectionTitle(QStringLiteral("Start from a template")));
    auto* grid = new QGridLayout();
    grid->setSpacing(8);
    // As many columns of at least 190 points as the sheet's width holds.
    const int width = kWidth - 2 * kPadding;
    // n columns need n * 190 plus (n - 1) * 8 for the gaps, so one gap is added to the width
    // before dividing. Here the width is 660 - 48 = 612, and 620 / 198 gives 3 columns. The 8 must
    // match the grid's spacing.
    const int columns = std::max(1, (width + 8) / (190 + 8));
    int index = 0;
    for (const BoardTemplate& boardTemplate : boardTemplates()) {
        auto* card = new TemplateCard(boardTemplate.icon, boardTemplate.colorHex, boardTemplate.name,
                                      boardTemplate.summary, m_templates);
        // The handler holds its own copy of the template, so it doesn't depend on the list living
        // as long as the card. The change runs outside animated(), so its sections switch at once.
        connect(card, &QAbstractButton::clicked, this, [this, boardTemplate] { m_model.applyTemplate(boardTemplate); });
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
        grid->addWidget(card, index / columns, index % columns);
        m_templateCards.append(card);
        ++index;
    }
    // Equal stretch keeps the columns equally wide whatever their texts are.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    return m_templates;
}

QWidget* BoardEditor::buildKeepNote()
{
    m_keepNote = new RoundedCard(12, 6);
    m_keepToggle = new CheckRow(QStringLiteral("Keep the clips it shows now"), QString(), m_keepNote);
    connect(m_keepToggle, &QAbstractButton::toggled, &m_model, &BoardEditorModel::setKeepMatches);
    // Left empty here because refresh() picks the sentence that fits the toggle's state.
    m_keepText = new DSText(QString(), systemFont(12), Color::secondaryLabelColor(), m_keepNote);
    m_keepText->setWraps(true);
    m_keepText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_keepNote->column()->addWidget(m_keepToggle);
    m_keepNote->column()->addWidget(m_keepText);
    return m_keepNote;
}

QWidget* BoardEditor::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(kPadding, 14, kPadding, 14);
    row->setSpacing(10);
    m_delete = new DSButton(QStringLiteral("Delete Board\u2026"),
                            DSButtonStyle::destructive(false, DSButtonSize::regular), footer);
    connect(m_delete, &QAbstractButton::clicked, this, &BoardEditor::showDeleteConfirmation);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
    m_refusal = new DSText(QString(), systemFont(11), Color::dsRed(), footer);
    m_refusal->setWraps(true);
    m_refusal->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_refusal, 1, Qt::AlignVCenter);
    // Keeps Cancel and Save at the right edge while the refusal text is hidden and takes up no
    // room.
    row->addStretch(1);
    m_cancel = new DSButton(QStringLiteral("Cancel"), DSButtonStyle::secondary(false, DSButtonSize::regular), footer);
    connect(m_cancel, &QAbstractButton::clicked, &m_model, &BoardEditorModel::cancel);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_save = new DSButton(m_model.saveTitle(), DSButtonStyle::accent(false, DSButtonSize::regular), footer);
    connect(m_save, &QAbstractButton::clicked, this, &BoardEditor::save);
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    return footer;
}

void BoardEditor::save()
{
    // The Return and Enter shortcuts come here even while the Save button is disabled, so the
    // check can't be left to the button.
    if (!m_model.canSave())
        return;
    // A number still being typed counts.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Comes after the focus is cleared: losing the focus makes a line edit report that editing has
    // finished, which gives a half-typed value its chance to reach the model before it is saved.
    m_model.save();
}

void BoardEditor::showDeleteConfirmation()
{
    // Opens the request in the model before the question is put together from it. The dialog's
    // answer then closes it, through confirmDelete() or cancelDelete(). m_confirmation is a
    // QPointer, so it turns null by itself when the dialog is destroyed.
    m_model.requestDelete();
    m_confirmation = ConfirmationDialog::ask(this,
                                             ConfirmationQuestion::destructive(m_model.deleteDialogTitle(),
                                                                               BoardEditorModel::deleteDialogMessage(),
                                                                               QStringLiteral("Delete Board")),
                                             [this](bool confirmed) {
                                                 if (confirmed)
                                                     m_model.confirmDelete();
                                                 else
                                                     m_model.cancelDelete();
                                             });
}

Animation BoardEditor::editorAnimation(bool reduceMotion)
{
    return Animation::springOrQuick(0.28, 0.82, reduceMotion);
}

// For example, a click on the smart card sets the timing, setSmart(true) runs, and a refresh() set
// off inside it fades the smart section in. A refresh() that comes after this returns finds no
// timing and shows its changes at once.
void BoardEditor::animated(const std::function<void()>& change)
{
    const std::optional<Animation> outer = m_changeAnimation;
    m_changeAnimation = editorAnimation(reduceMotionNow());
    change();
    // Puts back what was there before instead of clearing it, so a nested call doesn't end the
    // outer change's animation early.
    m_changeAnimation = outer;
}

// Writes the state as a whole without asking what changed, so it can run after any edit. The live
// count is left to refreshMatches().
void BoardEditor::refresh()
{
    const ClipboardCollection& board = m_model.board();
    const std::optional<Animation>& timing = m_changeAnimation;
    m_tile->showBoard(board.icon, board.colorHex);
    m_name->showText(board.name);
    m_name->setPlaceholderText(m_model.namePlaceholder());
    m_note->showText(board.note);
    m_appearanceRow->setOpen(m_model.showAppearance(), timing);
    // The picker is made and filled before its card is shown, so the card comes in with its
    // content already in place.
    if (m_model.showAppearance()) {
        buildIconPicker();
        m_picker->refresh();
    }
    showSection(m_pickerCard, m_model.showAppearance(), TransitionStyle::moveFromTop, timing);
    m_manualCard->setSelected(!m_model.isSmart(), timing);
    m_smartCard->setSelected(m_model.isSmart(), timing);
    // It comes and goes with the smart section around it, or at once.
    m_templates->setVisible(m_model.showsTemplatePicker());
    // The rules are brought up to date before their section appears. While the board is manual
    // they are skipped, and this same branch catches up when it turns smart.
    if (m_model.isSmart())
        m_rules->refresh();
    showSection(m_smartArea, m_model.isSmart(), TransitionStyle::opacity, timing);
    showSection(m_keepNote, m_model.showsKeepNote(), TransitionStyle::opacity, timing);
    m_keepToggle->showChecked(m_model.keepMatches());
    m_keepText->setText(
        m_model.keepMatches()
            ? QStringLiteral("Clips the rules matched are added to this board by hand, unless "
                             "they\u2019re already on another board.")
            : QStringLiteral("Only clips you added by hand stay. Nothing is deleted from your history."));
    m_options->refresh();
    m_delete->setVisible(!m_model.isNew());
    m_refusal->setText(m_model.deleteRefusal());
    // An empty refusal is hidden outright, so the label takes no room in the footer.
    m_refusal->setVisible(!m_model.deleteRefusal().isEmpty());
    m_save->setText(m_model.saveTitle());
    // Covers the button alone; save() checks again for the keyboard.
    m_save->setEnabled(m_model.canSave());
}

void BoardEditor::refreshMatches()
{
    // Within this class the live count is refreshed only here, so editing a name or colour doesn't
    // redo it by way of refresh().
    m_liveCount->refresh();
    // Working the matches out is what finds a pattern too complex.
    if (m_model.isSmart())
        m_rules->refresh();
}

void BoardEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), sheetBackground().resolved(this));
    // exchange() returns the old flag, so only the first paint gets past the test. The zero timer
    // lets that paint finish before the hold on matching is lifted, and having the sheet as its
    // context drops the call if the sheet is destroyed first. Nothing else in this class lifts the
    // hold, so a sheet that is never painted leaves it on.
    if (!std::exchange(m_painted, true))
        QTimer::singleShot(0, this, [this] { m_model.holdMatching(false); });
}

} // namespace pindra
