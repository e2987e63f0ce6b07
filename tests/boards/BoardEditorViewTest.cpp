#include "boards/BoardRuleVocabulary.h"
#include "boards/BoardTestSupport.h"
#include "boards/views/BoardEditor.h"
#include "boards/views/BoardEditorControls.h"
#include "boards/views/BoardLiveCountView.h"
#include "boards/views/BoardRulesSection.h"
#include "boards/views/RuleRowView.h"
#include "ui/ColorHelpers.h"
#include "support/Transitions.h"
#include "support/HistoryFixture.h"
#include "support/KeyboardWalk.h"
#include "ui/BoardIconPicker.h"
#include "ui/ConfirmationDriver.h"
#include "ui/DSButtons.h"
#include "ui/IconRegistry.h"
#include "ui/Gallery.h"
#include "ui/Painting.h"
#include "ui/SharedAppearanceGuard.h"

#include <QAccessible>
#include <QKeySequence>
#include <QApplication>
#include <QAbstractItemView>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <utility>

#include "support/Wheel.h"

using namespace pindra;
using namespace pindra::test;

namespace {

using Field = BoardRule::Field;
using Op = BoardRule::Op;

class BoardEditorViewTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    ClipboardCollection work = board("Work", "briefcase.fill", "F59E0B");
    ClipboardCollection reading = board("Reading", "book.fill", "10B981");
    std::optional<std::optional<ClipboardCollection>> done;

    static ClipboardCollection board(const char* name, const char* icon, const char* color)
    {
        ClipboardCollection b;
        b.name = QString::fromLatin1(name);
        b.icon = QString::fromLatin1(icon);
        b.colorHex = QString::fromLatin1(color);
        return b;
    }
    static ClipboardItem at(const QString& content, double minutesAgo, ClipboardType type = ClipboardType::text,
                            const std::function<void(ClipboardItem&)>& adjust = {})
    {
        ClipboardItem item = clipOf(content, type);
        item.timestamp = boardContext().now.addingSeconds(-minutesAgo * 60);
        if (adjust)
            adjust(item);
        return item;
    }

    void fillHistory()
    {
        manager->setCollections({work, reading});
        auto app = [](const char* id, const char* name) {
            return [=](ClipboardItem& c) {
                c.sourceAppBundleID = QString::fromLatin1(id);
                c.sourceAppName = QString::fromLatin1(name);
            };
        };
        manager->setItems({
            at("Invoice 2041 for the March retainer\nDue in 30 days", 2, ClipboardType::text,
               [&](ClipboardItem& c) {
                   app("org.gnome.TextEditor", "Text Editor")(c);
                   c.collectionID = work.id;
                   c.tags.append(ClipTag{QUuid::createUuid(), QStringLiteral("work"), QStringLiteral("1877F2")});
               }),
            at("https://github.com/pindra/pindra/pull/1202", 14, ClipboardType::link, app("firefox", "Firefox")),
            at("ghp_9f8e7d6c5b4a3210fedcba9876543210abcd", 31, ClipboardType::text,
               [](ClipboardItem& c) { c.isSensitive = true; }),
            at("Image Content", 75, ClipboardType::image,
               [](ClipboardItem& c) { c.extras.edit().extractedText = QStringLiteral("Quarterly revenue by region"); }),
            at("for row in rows:\n    print(row)", 190, ClipboardType::code,
               [](ClipboardItem& c) { c.language = QStringLiteral("python"); }),
            at("#1877F2", 400, ClipboardType::color),
            at("Meeting notes: ship the editor on Friday", 1500, ClipboardType::text,
               [&](ClipboardItem& c) { c.collectionID = work.id; }),
        });
    }

    std::unique_ptr<BoardEditor> editor(const ClipboardCollection& b, bool isNew)
    {
        return std::make_unique<BoardEditor>(
            *manager, BoardDraft{b, isNew}, [this](const std::optional<ClipboardCollection>& r) { done = r; },
            [](const QString&) -> std::optional<QString> { return QStringLiteral("Shift+Super+V"); },
            [] { return boardContext(); });
    }
    BoardEditor* editorWidget(const ClipboardCollection& b, bool isNew)
    {
        return new BoardEditor(
            *manager, BoardDraft{b, isNew}, [](const std::optional<ClipboardCollection>&) {},
            [](const QString&) -> std::optional<QString> { return QStringLiteral("Shift+Super+V"); },
            [] { return boardContext(); });
    }

    ClipboardCollection smartWithEveryGroup() const
    {
        ClipboardCollection b = board("Client Work", "sparkles", "8B5CF6");
        b.note = QStringLiteral("Everything copied for clients this week");
        b.showInPopup = true;
        BoardRules rules;
        rules.matchAll = false;
        rules.includeManual = true;
        rules.rules = {ruleOf(Field::content, Op::contains, "invoice"),
                       ruleOf(Field::type, Op::equals, "link"),
                       ruleOf(Field::app, Op::equals, "firefox"),
                       ruleOf(Field::tag, Op::equals, "work"),
                       ruleOf(Field::age, Op::within, "7d"),
                       ruleOf(Field::hour, Op::between, "9-17")};
        rules.exclusions = {ruleOf(Field::sensitive, Op::isTrue, {})};
        rules.sort = BoardRules::Sort::recentlyUsed;
        rules.limit = 25;
        b.rules = rules;
        return b;
    }
};

void showActive(QWidget& widget)
{
    widget.show();
    widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
}

void expectWritten(const QStringList& paths)
{
    ASSERT_EQ(paths.size(), 2);
    for (const QString& path : paths) {
        ASSERT_FALSE(path.isEmpty());
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

// Lays the sheet out as a shown window does before the picture is taken.
void settle(QWidget*)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Ends every entrance, exit, turn and change of colour under `root` by hand.
void endAnimations(QObject* root)
{
    test::finishTransitions(root);
}

qsizetype ghostsUnder(const QWidget* root)
{
    return root->findChildren<QWidget*>(QStringLiteral("transitionGhost")).size();
}

// The rows of `box` in `picture` where anything but the sheet's background
// shows, as [first, last]; none when all of it is background.
std::optional<std::pair<int, int>> drawnRows(const QImage& picture, const QRect& box)
{
    const QRgb background = picture.pixel(box.left() - 6, box.top());
    std::optional<std::pair<int, int>> rows;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (picture.pixel(x, y) != background) {
                rows = std::pair(rows ? rows->first : y - box.top(), y - box.top());
                break;
            }
        }
    }
    return rows;
}

TEST_F(BoardEditorViewTest, Gallery)
{
    fillHistory();
    const ClipboardCollection smart = smartWithEveryGroup();
    auto render = [](const char* name, const std::function<QWidget*()>& make, QSize size = {},
                     const std::function<void(QWidget*)>& prepare = {}) {
        expectWritten(gallery::renderBoth(
            QString::fromLatin1(name), make, size,
            [prepare](QWidget* w) {
                if (prepare)
                    prepare(w);
                settle(w);
            },
            gallery::Settle::byPrepare));
    };
    render("board-editor-manual", [&] { return editorWidget(work, false); });
    const ClipboardCollection fresh = board("", "folder.fill", "1877F2");
    render("board-editor-new-manual", [&] { return editorWidget(fresh, true); });
    ClipboardCollection freshSmart = board("", "sparkles", "8B5CF6");
    freshSmart.showInPopup = true;
    freshSmart.rules = defaultBoardRules();
    render(
        "board-editor-new-smart", [&] { return editorWidget(freshSmart, true); }, QSize(660, 1000),
        [](QWidget* w) {
            static_cast<BoardEditor*>(w)->appearanceRow()->click();
            endAnimations(w);
        });
    // The keyboard on the chosen colour, and in the name field.
    render(
        "board-editor-swatch-focused", [&] { return editorWidget(fresh, true); }, {},
        [](QWidget* w) {
            auto* sheet = static_cast<BoardEditor*>(w);
            endAnimations(w);
            QApplication::setActiveWindow(w->window());
            for (ColorSwatchButton* swatch : sheet->iconPicker()->colorButtons()) {
                if (swatch->isChecked())
                    swatch->setFocus(Qt::TabFocusReason);
            }
        });
    // The keyboard on the chosen kind card.
    render(
        "board-editor-kind-focused", [&] { return editorWidget(work, false); }, QSize(660, 760),
        [](QWidget* w) {
            QApplication::setActiveWindow(w->window());
            static_cast<BoardEditor*>(w)->kindCard(false)->setFocus(Qt::TabFocusReason);
        });
    // Halfway into the picker's entrance from the top edge.
    render(
        "board-editor-picker-entering", [&] { return editorWidget(work, false); }, {},
        [](QWidget* w) {
            auto* sheet = static_cast<BoardEditor*>(w);
            sheet->appearanceRow()->click();
            auto* entrance = sheet->pickerCard()->findChild<QVariantAnimation*>();
            ASSERT_NE(entrance, nullptr);
            entrance->setCurrentTime(entrance->duration() / 8);
        });
    render("board-editor-smart", [&] { return editorWidget(smart, false); });
    // The whole scrolling column at once.
    render(
        "board-editor-smart-full", [&] { return editorWidget(smart, false); }, QSize(660, 1140));
    render(
        "board-editor-smart-to-manual", [&] { return editorWidget(smart, false); }, QSize(660, 760),
        [](QWidget* w) {
            static_cast<BoardEditor*>(w)->kindCard(false)->click();
            endAnimations(w);
        });
}

TEST_F(BoardEditorViewTest, SaveNeedsANameAndReturnSavesOnlyThen)
{
    auto sheet = editor(board("", "folder.fill", "1877F2"), true);
    showActive(*sheet);
    QSignalSpy dismissed(sheet.get(), &BoardEditor::dismissRequested);
    EXPECT_EQ(sheet->saveButton()->text(), QStringLiteral("Create Board"));
    EXPECT_FALSE(sheet->deleteButton()->isVisible());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    sheet->nameField()->setFocus();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("  \t"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_FALSE(done);
    EXPECT_EQ(dismissed.size(), 0);

    QTest::keyClicks(sheet->nameField(), QStringLiteral("Recipes "));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_TRUE(done && *done);
    EXPECT_EQ((*done)->name, QStringLiteral("Recipes"));
    EXPECT_EQ(manager->collections().size(), 1);
    EXPECT_EQ(dismissed.size(), 1);
}

// The sheet opens with the cursor in the name: typing names the board.
TEST_F(BoardEditorViewTest, OpensWithTheCursorInTheName)
{
    auto sheet = editor(board("", "folder.fill", "1877F2"), true);
    showActive(*sheet);
    EXPECT_EQ(QApplication::focusWidget(), sheet->nameField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Recipes"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Recipes"));
}

TEST_F(BoardEditorViewTest, EscapeCancelsWithoutStoring)
{
    manager->setCollections({work});
    auto sheet = editor(work, false);
    showActive(*sheet);
    sheet->nameField()->setFocus();
    QTest::keyClicks(sheet->nameField(), QStringLiteral(" renamed"));
    sheet->optionsSection()->keepToggle()->click();
    QSignalSpy dismissed(sheet.get(), &BoardEditor::dismissRequested);
    QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
    EXPECT_EQ(dismissed.size(), 1);
    EXPECT_FALSE(done);
    EXPECT_EQ(manager->collections(), QList<ClipboardCollection>{work});
}

TEST_F(BoardEditorViewTest, RulesAreEditedInPlaceAndAFieldChangeMakesANewRow)
{
    ClipboardCollection smart = board("Smart", "sparkles", "8B5CF6");
    smart.rules = defaultBoardRules();
    auto sheet = editor(smart, true);
    showActive(*sheet);
    BoardRulesSection* rules = sheet->rulesSection();
    EXPECT_TRUE(rules->emptyHint()->isVisible());
    EXPECT_TRUE(sheet->templatePicker()->isVisible());
    rules->addRuleButton()->click();
    EXPECT_FALSE(rules->emptyHint()->isVisible());
    EXPECT_FALSE(sheet->templatePicker()->isVisible());
    ASSERT_EQ(rules->rows(BoardEditorModel::RuleList::rules).size(), 1);
    RuleRowView* row = rules->rows(BoardEditorModel::RuleList::rules).first();
    EXPECT_FALSE(row->comparisonPicker()->isVisibleTo(row)); // search has one comparison
    ASSERT_TRUE(row->valueField());
    EXPECT_EQ(row->valueField()->placeholderText(), QStringLiteral("Words, like in the search field"));
    row->valueField()->setFocus();
    QTest::keyClicks(row->valueField(), QStringLiteral("invoice"));
    // The same row, still focused, holds what was typed.
    EXPECT_EQ(rules->rows(BoardEditorModel::RuleList::rules).first(), row);
    EXPECT_TRUE(row->valueField()->hasFocus());
    EXPECT_EQ(sheet->model().ruleSet().rules.first().value, QStringLiteral("invoice"));

    // The group titles show as written: "Time & Use" is no mnemonic.
    QStringList headers;
    for (QAction* action : row->fieldMenu()->menu()->actions()) {
        if (!action->isSeparator() && !action->isEnabled())
            headers << action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    EXPECT_EQ(headers, (QStringList{"Content", "Kind", "Source", "Organisation", "Time & Use"}));
    for (QAction* action : row->fieldMenu()->menu()->actions())
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();

    // Choosing "Copied between" from the field menu replaces the row.
    QAction* hourAction = nullptr;
    for (QAction* action : row->fieldMenu()->menu()->actions()) {
        if (action->text() == QStringLiteral("Copied between"))
            hourAction = action;
    }
    ASSERT_TRUE(hourAction);
    hourAction->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(rules->rows(BoardEditorModel::RuleList::rules).size(), 1);
    RuleRowView* hourRow = rules->rows(BoardEditorModel::RuleList::rules).first();
    EXPECT_EQ(hourRow->field(), Field::hour);
    ASSERT_TRUE(hourRow->valuePicker() && hourRow->endPicker());
    EXPECT_EQ(hourRow->valuePicker()->currentData().toInt(), 9);
    EXPECT_EQ(hourRow->endPicker()->currentData().toInt(), 17);
    hourRow->endPicker()->setCurrentIndex(hourRow->endPicker()->findData(24));
    Q_EMIT hourRow->endPicker()->activated(hourRow->endPicker()->currentIndex());
    EXPECT_EQ(sheet->model().ruleSet().rules.first().value, QStringLiteral("9-24"));

    // Exceptions: the link opens the card; removing the only one closes it.
    EXPECT_TRUE(rules->exceptionLink()->isVisible());
    rules->exceptionLink()->click();
    EXPECT_TRUE(rules->exceptionsCard()->isVisible());
    EXPECT_FALSE(rules->exceptionLink()->isVisible());
    rules->rows(BoardEditorModel::RuleList::exceptions).first()->removeButton()->click();
    EXPECT_FALSE(rules->exceptionsCard()->isVisible());

    // The limit switch shows 25.
    rules->limitToggle()->click();
    EXPECT_TRUE(rules->limitField()->isVisible());
    EXPECT_EQ(rules->limitField()->text(), QStringLiteral("25"));
}

TEST_F(BoardEditorViewTest, APatternTooComplexToCheckIsSaidUnderItsRowAndMatchesNothing)
{
    // A pattern of its own: what reached the bound is known process-wide.
    manager->setItems({at(QString(40, u'b') + u'!', 1), at(QStringLiteral("bb"), 2), at(QStringLiteral("bbb"), 3)});
    ClipboardCollection smart = board("Runaway", "sparkles", "8B5CF6");
    smart.rules = defaultBoardRules();
    smart.rules->rules = {ruleOf(Field::content, Op::regex, "^b")};
    auto sheet = editor(smart, false);
    showActive(*sheet);
    RuleRowView* row = sheet->rulesSection()->rows(BoardEditorModel::RuleList::rules).first();
    ASSERT_TRUE(row->valueField());
    EXPECT_FALSE(row->note()->isVisible());
    EXPECT_EQ(sheet->model().matchCount(), 3);

    const QList<std::pair<QString, bool>> typed = {
        {QStringLiteral("^(b|bb)+"), false}, // stops at the first "b" or two
        {QStringLiteral("^(b|bb)+$"), true}, // backtracks on the forty "b" and "!"
        {QStringLiteral("^(b|bb)+x?"), false},
    };
    for (const auto& [pattern, tooComplex] : typed) {
        SCOPED_TRACE(pattern.toStdString());
        row->valueField()->setFocus();
        row->valueField()->selectAll();
        QTest::keyClicks(row->valueField(), pattern);
        EXPECT_EQ(sheet->model().ruleSet().rules.first().value, pattern);
        EXPECT_EQ(row->note()->isVisible(), tooComplex);
        EXPECT_EQ(row->note()->text(), BoardEditorModel::tooComplexNote());
        EXPECT_EQ(sheet->model().matchCount(), tooComplex ? 0 : 3);
    }

    ClipboardCollection stored = smart;
    stored.rules->rules = {ruleOf(Field::content, Op::regex, "^(b|bb)+$")};
    expectWritten(gallery::renderBoth(
        QStringLiteral("board-editor-pattern-too-complex"), [&] { return editorWidget(stored, false); }, {},
        [](QWidget* w) { settle(w); }, gallery::Settle::byPrepare));
}

TEST_F(BoardEditorViewTest, PreviewOfASensitiveClipExposesOnlyItsMask)
{
    ClipboardCollection smart = board("Secrets", "sparkles", "8B5CF6");
    smart.rules = defaultBoardRules();
    smart.rules->rules = {ruleOf(Field::sensitive, Op::isTrue, {})};
    const ClipboardItem secret = at("https://example.com/?token=hunter2", 3, ClipboardType::link, [](ClipboardItem& c) {
        c.isSensitive = true;
        c.extras.edit().title = QStringLiteral("Admin login hunter2");
        c.sourceTitle = QStringLiteral("hunter2 page");
    });
    manager->setItems({secret});
    auto sheet = editor(smart, false);
    showActive(*sheet);
    const auto rows = sheet->liveCount()->rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->text(), QString(8, QChar(0x2022)));
    EXPECT_FALSE(rows.first()->hasDivider());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(rows.first());
    ASSERT_TRUE(accessible);
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        EXPECT_FALSE(accessible->text(kind).contains(QStringLiteral("hunter2"))) << int(kind);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString(8, QChar(0x2022)));
    EXPECT_TRUE(rows.first()->toolTip().isEmpty());
    EXPECT_EQ(sheet->liveCount()->title()->text(), QStringLiteral("1 clip on this board right now"));
}

TEST_F(BoardEditorViewTest, PreviewShowsFiveRowsAndMarksHandAddedClips)
{
    fillHistory();
    auto sheet = editor(work, false);
    showActive(*sheet);
    auto rows = sheet->liveCount()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0)->isAddedByHand());
    EXPECT_TRUE(rows.at(0)->hasDivider());
    EXPECT_FALSE(rows.at(1)->hasDivider());
    EXPECT_EQ(rows.at(0)->text(), QStringLiteral("Invoice 2041 for the March retainer Due in 30 days"));

    ClipboardCollection everything = board("All", "sparkles", "8B5CF6");
    everything.rules = defaultBoardRules();
    everything.rules->rules = {ruleOf(Field::content, Op::contains, {})};
    auto smart = editor(everything, false);
    showActive(*smart);
    rows = smart->liveCount()->rows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(smart->liveCount()->title()->text(), QStringLiteral("6 clips on this board right now"));
    // Put on another board by hand and matched here: no hand mark.
    EXPECT_FALSE(rows.at(0)->isAddedByHand());
    EXPECT_FALSE(rows.at(4)->hasDivider());
}

// Over a long history the matches are worked out on a worker, which the
// sheet starts only once it is painted: it is not competing with the
// building of the sheet. The count then shows as before.
TEST_F(BoardEditorViewTest, ALongHistorysLiveCountStartsOnceTheSheetIsPainted)
{
    QList<ClipboardItem> items;
    for (int i = 0; i < int(BoardEditorModel::kMatchedOnAWorkerFrom); ++i)
        items.append(at(i % 500 == 0 ? QStringLiteral("invoice %1").arg(i) : QStringLiteral("note %1").arg(i), i));
    manager->setItems(items);
    ClipboardCollection invoices = board("Invoices", "sparkles", "8B5CF6");
    invoices.rules = defaultBoardRules();
    invoices.rules->rules = {ruleOf(Field::content, Op::contains, "invoice")};
    auto sheet = editor(invoices, false);

    sheet->model().finishMatching();
    EXPECT_FALSE(sheet->model().matchesKnown()) << "started before the sheet was painted";
    EXPECT_EQ(sheet->liveCount()->title()->text(), QString());
    EXPECT_TRUE(sheet->liveCount()->rows().isEmpty());

    showActive(*sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->model().isMatchingHeld(); }));
    sheet->model().finishMatching();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->liveCount()->title()->text(), QStringLiteral("4 clips on this board right now"));
    const auto rows = sheet->liveCount()->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.first()->text(), QStringLiteral("invoice 0"));
}

// An existing board's sheet opens with the picker folded and makes it only
// when it opens; it then shows the board's own icon and colour. A new
// board's sheet opens with it.
TEST_F(BoardEditorViewTest, TheIconPickerIsMadeWhenItFirstOpens)
{
    auto existing = editor(work, false);
    EXPECT_EQ(existing->iconPicker(), nullptr);
    showActive(*existing);
    existing->appearanceRow()->click();
    BoardIconPicker* picker = existing->iconPicker();
    ASSERT_NE(picker, nullptr);
    endAnimations(existing.get());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->grid()->selectedItem(), QStringLiteral("briefcase.fill"));
    EXPECT_EQ(picker->boardColor(), QColor(QStringLiteral("#F59E0B")));
    const auto selected = std::count_if(picker->colorButtons().cbegin(), picker->colorButtons().cend(),
                                        [](const ColorSwatchButton* b) { return b->isSelectedSwatch(); });
    EXPECT_EQ(selected, 1);

    // What is picked reaches the board, and folding it keeps the one made.
    ColorSwatchButton* other = picker->colorButtons().at(2);
    other->click();
    EXPECT_EQ(existing->model().board().colorHex, other->hex());
    existing->appearanceRow()->click();
    existing->appearanceRow()->click();
    EXPECT_EQ(existing->iconPicker(), picker);

    // By Tab it comes right under its row, before the kind cards.
    QStringList walk;
    for (QWidget* w = existing->appearanceRow()->nextInFocusChain(); w != existing->kindCard(false);
         w = w->nextInFocusChain()) {
        ASSERT_NE(w, existing->appearanceRow()) << "the kind card is not after the row";
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && picker->isAncestorOf(w))
            walk << QString::fromLatin1(w->metaObject()->className());
    }
    EXPECT_TRUE(walk.contains(QStringLiteral("QLineEdit"))) << walk.join(u' ').toStdString();
    EXPECT_TRUE(walk.contains(QString::fromLatin1(picker->grid()->metaObject()->className())))
        << walk.join(u' ').toStdString();

    auto fresh = editor(reading, true);
    ASSERT_NE(fresh->iconPicker(), nullptr);
    EXPECT_EQ(fresh->iconPicker()->grid()->selectedItem(), QStringLiteral("book.fill"));
}

// By Tab the rules read as they are laid out: each row's stops left to
// right, row after row, all before Cancel and Create; a row added later or
// made again for a new field keeps its place, and choosing a field keeps
// the focus in that row.
TEST_F(BoardEditorViewTest, TabFollowsTheRuleRowsAndAFieldChoiceKeepsTheFocusInItsRow)
{
    fillHistory();
    auto sheet = editor(smartWithEveryGroup(), false);
    showActive(*sheet);
    BoardRulesSection* section = sheet->rulesSection();
    const auto expectLaidOutOrder = [&](const char* when) {
        SCOPED_TRACE(when);
        QList<QWidget*> walk;
        QWidget* w = section->matchPicker();
        for (int guard = 0; guard < 2000 && w != sheet->saveButton(); ++guard, w = w->nextInFocusChain()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                walk << w;
        }
        ASSERT_EQ(w, sheet->saveButton()) << "Create follows the rules";
        walk << w;
        const qsizetype cancel = walk.indexOf(sheet->cancelButton());
        ASSERT_GE(cancel, 0);
        qsizetype last = -1;
        for (RuleRowView* row : section->rows(BoardEditorModel::RuleList::rules)) {
            QList<qsizetype> at;
            for (qsizetype i = 0; i < walk.size(); ++i) {
                if (row->isAncestorOf(walk.at(i)))
                    at << i;
            }
            ASSERT_GE(at.size(), 2) << label(row->field()).toStdString();
            EXPECT_EQ(at.last() - at.first() + 1, at.size()) << "the row's stops come together";
            EXPECT_GT(at.first(), last) << "rows come in order";
            EXPECT_EQ(walk.at(at.first()), row->fieldMenu());
            EXPECT_EQ(walk.at(at.last()), row->removeButton());
            for (qsizetype i = 1; i < at.size(); ++i) {
                EXPECT_LT(walk.at(at.at(i - 1))->mapTo(row, QPoint()).x(), walk.at(at.at(i))->mapTo(row, QPoint()).x())
                    << "left to right";
            }
            last = at.last();
        }
        EXPECT_LT(last, cancel) << "Cancel comes after the last rule";
        EXPECT_LT(cancel, walk.size() - 1) << "and Create after Cancel";
    };
    expectLaidOutOrder("as opened");

    section->addRuleButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(section->rows(BoardEditorModel::RuleList::rules).size(), 7);
    expectLaidOutOrder("with a rule added");

    RuleRowView* second = section->rows(BoardEditorModel::RuleList::rules).at(1);
    ASSERT_NE(second->field(), Field::content);
    second->fieldMenu()->setFocus(Qt::TabFocusReason);
    QAction* content = nullptr;
    for (QAction* action : second->fieldMenu()->menu()->actions()) {
        if (action->isEnabled() && action->text() == label(Field::content))
            content = action;
    }
    ASSERT_TRUE(content);
    content->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RuleRowView* remade = section->rows(BoardEditorModel::RuleList::rules).at(1);
    EXPECT_EQ(remade->field(), Field::content);
    EXPECT_EQ(QApplication::focusWidget(), remade->fieldMenu()) << "the focus stays in the row";
    expectLaidOutOrder("with a field changed");
}

// The named colours are one Tab stop, named by their colour and read as
// radio buttons; arrows move to the next colour and choose it. The custom
// colour, which opens a dialog, is a stop of its own.
TEST_F(BoardEditorViewTest, ColorSwatchesAreOneTabStopWithArrowsInside)
{
    auto sheet = editor(board("Travel", "airplane", "1877F2"), false);
    showActive(*sheet);
    sheet->appearanceRow()->click();
    QCoreApplication::processEvents();
    BoardIconPicker* picker = sheet->iconPicker();
    ASSERT_TRUE(picker);
    QList<ColorSwatchButton*> named;
    for (ColorSwatchButton* button : picker->colorButtons()) {
        if (!button->isCustom())
            named << button;
    }
    ASSERT_GE(named.size(), 3);
    struct Case {
        Qt::Key key;
        int from;
        int to;
    };
    const Case cases[] = {{Qt::Key_Right, 0, 1},
                          {Qt::Key_Right, 1, 2},
                          {Qt::Key_Left, 2, 1},
                          {Qt::Key_Left, 0, int(named.size()) - 1},
                          {Qt::Key_Down, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " from " + std::to_string(c.from));
        // Chosen with the pointer while the keyboard is elsewhere.
        sheet->cancelButton()->setFocus(Qt::TabFocusReason);
        named.at(c.from)->click();
        QCoreApplication::processEvents();
        int stops = 0;
        for (ColorSwatchButton* button : named)
            stops += (button->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        EXPECT_EQ(stops, 1);
        EXPECT_TRUE(named.at(c.from)->focusPolicy() & Qt::TabFocus) << "the chosen colour is the stop";
        named.at(c.from)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(named.at(c.from), c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->model().board().colorHex, named.at(c.to)->hex());
        EXPECT_EQ(QApplication::focusWidget(), named.at(c.to));
    }
    EXPECT_TRUE(picker->colorButtons().last()->isCustom());
    EXPECT_TRUE(picker->colorButtons().last()->focusPolicy() & Qt::TabFocus);
    for (ColorSwatchButton* button : named) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::RadioButton);
        EXPECT_EQ(face->text(QAccessible::Name), colorName(button->hex()));
        EXPECT_FALSE(face->text(QAccessible::Name).startsWith(u'#')) << "every offered colour has a name";
        EXPECT_EQ(bool(face->state().checked), button->hex() == sheet->model().board().colorHex);
    }
}

// A smart board's sheet opens without its pickers' pop-up lists or its
// field menus' symbols; each is made when it first opens and then shows
// and picks as before.
TEST_F(BoardEditorViewTest, PickerListsAndFieldMenuSymbolsAreMadeWhenFirstOpened)
{
    fillHistory();
    auto sheet = editor(smartWithEveryGroup(), false);
    showActive(*sheet);
    const auto popupLists = [&] {
        qsizetype lists = 0;
        for (const QObject* object : sheet->findChildren<QObject*>())
            lists += object->inherits("QComboBoxPrivateContainer");
        return lists;
    };
    EXPECT_EQ(popupLists(), 0);
    const QList<RuleRowView*> rows = sheet->rulesSection()->rows(BoardEditorModel::RuleList::rules);
    ASSERT_EQ(rows.size(), 6);
    for (RuleRowView* row : rows) {
        for (const QAction* action : row->fieldMenu()->menu()->actions())
            EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();
    }

    // The field menu draws each field's symbol as it opens.
    RuleRowView* row = rows.first();
    QMenu* menu = row->fieldMenu()->menu();
    QTimer::singleShot(0, menu, [menu] {
        EXPECT_TRUE(menu->isVisible());
        menu->close();
    });
    row->fieldMenu()->showMenu();
    qsizetype fields = 0;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled())
            continue;
        ++fields;
        const auto field = std::find_if(allBoardRuleFields().cbegin(), allBoardRuleFields().cend(),
                                        [&](Field f) { return label(f) == action->text(); });
        ASSERT_NE(field, allBoardRuleFields().cend()) << action->text().toStdString();
        const QImage expected
            = QIcon(IconRegistry::pixmap(icon(*field), 16, Qt::gray, 2)).pixmap(QSize(16, 16)).toImage();
        EXPECT_EQ(action->icon().pixmap(QSize(16, 16)).toImage(), expected) << action->text().toStdString();
    }
    qsizetype offered = 0;
    for (const BoardRuleFieldGroup& group : boardRuleFieldGroups())
        offered += group.fields.size();
    EXPECT_EQ(fields, offered);

    // The match picker's list opens in its font with its two choices and picks.
    PopupPicker* match = sheet->rulesSection()->matchPicker();
    match->setFocus();
    match->showPopup();
    QAbstractItemView* list = match->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_EQ(popupLists(), 1);
    EXPECT_EQ(list->font(), match->font());
    EXPECT_EQ(list->model()->rowCount(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(sheet->model().ruleSet().matchAll);
    EXPECT_EQ(match->currentText(), QStringLiteral("all"));
}

TEST_F(BoardEditorViewTest, RefusedDeleteOfALockedBoardKeepsTheSheetOpenAndSaysWhy)
{
    work.isLocked = true;
    manager->setCollections({work});
    manager->setItems({at("secret plan", 1, ClipboardType::text, [&](ClipboardItem& c) { c.collectionID = work.id; })});
    authenticator.nextAnswer = FakeAuthenticator::failure(Authenticator::failed);
    auto sheet = editor(work, false);
    showActive(*sheet);
    QSignalSpy dismissed(sheet.get(), &BoardEditor::dismissRequested);
    // Return keeps the board: Cancel is the default.
    sheet->deleteButton()->click();
    test::expectReturnCancels(sheet->deleteConfirmation(), QStringLiteral("Delete Board"));
    EXPECT_TRUE(authenticator.reasons.isEmpty());
    EXPECT_EQ(manager->collections().size(), 1);

    sheet->deleteButton()->click();
    ConfirmationDialog* confirmation = sheet->deleteConfirmation();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->text(), QString::fromUtf8("Delete \u201CWork\u201D?"));
    EXPECT_EQ(confirmation->informativeText(), QStringLiteral("The board is removed. Its clips stay in your history."));
    ASSERT_TRUE(test::answerConfirmation(confirmation, QStringLiteral("Delete Board")));
    EXPECT_EQ(authenticator.reasons, QStringList{QString::fromUtf8("delete \u201CWork\u201D")});
    EXPECT_EQ(dismissed.size(), 0);
    EXPECT_FALSE(done);
    EXPECT_EQ(manager->collections().size(), 1);
    EXPECT_TRUE(manager->visibleItems().isEmpty());
    EXPECT_TRUE(sheet->refusalText()->isVisible());
    EXPECT_EQ(sheet->refusalText()->text(),
              QStringLiteral("The board was not deleted: the password was not accepted."));

    // With the right password it goes, and the sheet with it.
    authenticator.nextAnswer = FakeAuthenticator::success();
    sheet->deleteButton()->click();
    ASSERT_TRUE(test::answerConfirmation(sheet->deleteConfirmation(), QStringLiteral("Delete Board")));
    EXPECT_EQ(dismissed.size(), 1);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->has_value());
    EXPECT_TRUE(manager->collections().isEmpty());
}

TEST_F(BoardEditorViewTest, ControlsNameThemselvesToScreenReaders)
{
    fillHistory();
    auto sheet = editor(smartWithEveryGroup(), false);
    showActive(*sheet);
    EXPECT_EQ(sheet->tileButton()->accessibleName(), QStringLiteral("Icon and color"));
    EXPECT_EQ(sheet->appearanceRow()->accessibleName(), QStringLiteral("Change icon and color"));
    sheet->appearanceRow()->click();
    EXPECT_EQ(sheet->appearanceRow()->accessibleName(), QStringLiteral("Hide icon and color"));
    EXPECT_TRUE(sheet->iconPicker()->isVisible());
    EXPECT_TRUE(sheet->kindCard(true)->isChecked());
    EXPECT_EQ(sheet->kindCard(true)->accessibleName(), QStringLiteral("Smart: rules add them"));
    for (RuleRowView* row : sheet->rulesSection()->rows(BoardEditorModel::RuleList::rules)) {
        EXPECT_FALSE(row->fieldMenu()->accessibleName().isEmpty());
        EXPECT_EQ(row->removeButton()->accessibleName(), QStringLiteral("Remove rule"));
        if (row->valuePicker()) {
            EXPECT_FALSE(row->valuePicker()->accessibleName().isEmpty());
        }
    }
    EXPECT_EQ(sheet->optionsSection()->popupToggle()->accessibleDescription(),
              QStringLiteral("A tab in the Shift+Super+V popup. Switch tabs with Ctrl+Tab."));
}

TEST_F(BoardEditorViewTest, TheWheelScrollsTheEditorPastItsRulePickers)
{
    fillHistory();
    const ClipboardCollection smart = smartWithEveryGroup();
    auto sheet = editor(smart, false);
    sheet->resize(560, 420);
    showActive(*sheet);
    endAnimations(sheet.get());
    // The match and order pickers and every rule row's comparison and values.
    EXPECT_GE(test::expectWheelScrollsPastControls(*sheet), 8);
    EXPECT_EQ(sheet->model().ruleSet(), *smart.rules);
}

TEST_F(BoardEditorViewTest, ChangesTakeTheEditorAnimationOrNone)
{
    enum class Timing { editor, none };
    struct Case {
        const char* name;
        bool smart;
        bool isNew;
        std::function<void(BoardEditor&)> act;
        Timing timing;
    };
    const Case cases[] = {
        {"the header's tile", false, false, [](BoardEditor& e) { e.tileButton()->click(); }, Timing::editor},
        {"the Icon & Color row", true, true, [](BoardEditor& e) { e.appearanceRow()->click(); }, Timing::editor},
        {"the smart card", false, false, [](BoardEditor& e) { e.kindCard(true)->click(); }, Timing::editor},
        {"the manual card", true, false, [](BoardEditor& e) { e.kindCard(false)->click(); }, Timing::editor},
        {"a template", true, true, [](BoardEditor& e) { e.templateCards().first()->click(); }, Timing::none},
        {"typing a name", false, false, [](BoardEditor& e) { QTest::keyClicks(e.nameField(), QStringLiteral("s")); },
         Timing::none},
        {"an option", false, false, [](BoardEditor& e) { e.optionsSection()->keepToggle()->click(); }, Timing::none},
    };
    SharedAppearanceGuard shared;
    for (const bool reduce : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (reduce ? " with reduced motion" : ""));
            ClipboardCollection b = work;
            if (c.smart)
                b.rules = defaultBoardRules();
            // The setting is read at the change, not when the sheet opens.
            shared.appearance.setReduceMotion(!reduce);
            auto sheet = editor(b, c.isNew);
            shared.appearance.setReduceMotion(reduce);
            std::optional<std::optional<Animation>> seen;
            QObject::connect(&sheet->model(), &BoardEditorModel::changed, sheet.get(), [&] {
                if (!seen)
                    seen = sheet->changeAnimation();
            });
            c.act(*sheet);
            ASSERT_TRUE(seen.has_value()) << "the change was announced";
            EXPECT_FALSE(sheet->changeAnimation().has_value()) << "nothing is left animated afterwards";
            if (c.timing == Timing::none) {
                EXPECT_FALSE(seen->has_value());
            } else if (reduce) {
                EXPECT_TRUE(isQuickEaseOut(*seen));
            } else {
                ASSERT_TRUE(isSpring(*seen));
                EXPECT_DOUBLE_EQ((*seen)->response, 0.28);
                EXPECT_DOUBLE_EQ((*seen)->dampingFraction, 0.82);
            }
        }
    }
}

TEST_F(BoardEditorViewTest, PickerMovesInFromTheTopEdgeAndBackOut)
{
    SharedAppearanceGuard shared;
    auto sheet = editor(work, false);
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->show();
    settle(sheet.get());
    RoundedCard* card = sheet->pickerCard();
    ASSERT_FALSE(card->isVisible());

    sheet->appearanceRow()->click();
    ASSERT_TRUE(card->isVisible());
    settle(sheet.get());
    EXPECT_TRUE(sheet->appearanceRow()->runningAnimation().has_value()) << "the chevron turns";
    auto* entrance = card->findChild<QVariantAnimation*>();
    ASSERT_NE(entrance, nullptr);
    const Animation timing = BoardEditor::editorAnimation(false);
    EXPECT_EQ(entrance->duration(), timing.durationMs);
    const QRect box(card->mapTo(sheet.get(), QPoint(0, 0)), card->size());
    // Early on the card's lower edge has come only part of the way down:
    // what shows hangs from the top, and the rest of its box is still empty.
    int step = 0;
    while (timing.valueForProgress(qreal(step) / entrance->duration()) < 0.4)
        step += 5;
    entrance->setCurrentTime(step);
    const qreal presence = timing.valueForProgress(qreal(step) / entrance->duration());
    ASSERT_LT(presence, 0.8);
    const auto entering = drawnRows(sheet->grab().toImage(), box);
    ASSERT_TRUE(entering.has_value());
    EXPECT_EQ(entering->first, 0);
    EXPECT_LE(entering->second, int(std::ceil(presence * box.height())) + 1);
    EXPECT_GE(entering->second, int(presence * box.height()) - 2);

    endAnimations(sheet.get());
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    const auto settled = drawnRows(sheet->grab().toImage(), box);
    ASSERT_TRUE(settled.has_value());
    EXPECT_EQ(*settled, std::pair(0, box.height() - 1));

    // Leaving, the card goes from the layout at once; its picture slides
    // back up and fades above the sections that take its place.
    sheet->tileButton()->click();
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(ghostsUnder(sheet.get()), 1);
    endAnimations(sheet.get());
    EXPECT_EQ(ghostsUnder(sheet.get()), 0);
}

TEST_F(BoardEditorViewTest, SwitchingTheKindFadesItsSectionsInAndOut)
{
    SharedAppearanceGuard shared;
    auto sheet = editor(smartWithEveryGroup(), false);
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->show();
    settle(sheet.get());

    sheet->kindCard(false)->click();
    EXPECT_FALSE(sheet->smartSection()->isVisible());
    EXPECT_EQ(ghostsUnder(sheet.get()), 1) << "the rules fade out";
    ASSERT_TRUE(sheet->keepNote()->isVisible());
    EXPECT_NE(sheet->keepNote()->graphicsEffect(), nullptr) << "the keep note fades in";
    for (const bool smart : {false, true})
        EXPECT_TRUE(isSpring(sheet->kindCard(smart)->runningAnimation())) << "both cards change colour";
    endAnimations(sheet.get());
    EXPECT_EQ(ghostsUnder(sheet.get()), 0);
    EXPECT_EQ(sheet->keepNote()->graphicsEffect(), nullptr);
    EXPECT_FALSE(sheet->kindCard(true)->runningAnimation().has_value());

    sheet->kindCard(true)->click();
    ASSERT_TRUE(sheet->smartSection()->isVisible());
    EXPECT_NE(sheet->smartSection()->graphicsEffect(), nullptr);
    EXPECT_FALSE(sheet->keepNote()->isVisible());
    endAnimations(sheet.get());

    // A change outside the editor's animation shows at once.
    sheet->model().setSmart(false);
    EXPECT_FALSE(sheet->smartSection()->isVisible());
    EXPECT_EQ(sheet->keepNote()->graphicsEffect(), nullptr);
    EXPECT_EQ(ghostsUnder(sheet.get()), 0);
    EXPECT_FALSE(sheet->kindCard(false)->runningAnimation().has_value());
}

} // namespace

namespace pindra {
namespace {

// The column scrolls to its last section and no further, with the swatches
// and icons open or shut, for a manual and a smart board.
TEST_F(BoardEditorViewTest, TheEditorScrollsToItsLastSectionAndNoFurther)
{
    fillHistory();
    for (const bool smart : {false, true}) {
        for (const bool open : {false, true}) {
            SCOPED_TRACE(std::string(smart ? "smart" : "manual") + (open ? ", picker open" : ""));
            ClipboardCollection edited = work;
            if (smart)
                edited.rules = defaultBoardRules();
            auto sheet = editor(edited, false);
            showActive(*sheet);
            if (open) {
                sheet->findChild<DisclosureRow*>()->click();
                test::finishTransitions(sheet.get());
            }
            QCoreApplication::processEvents();
            QWidget* content = sheet->scrollArea()->widget();
            int bottom = 0;
            for (const QWidget* section : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (section->isVisible())
                    bottom = std::max(bottom, section->geometry().bottom() + 1);
            }
            const int viewport = sheet->scrollArea()->viewport()->height();
            EXPECT_LE(content->height(), std::max(viewport, bottom + 24 /* the column's padding */));
            EXPECT_EQ(sheet->scrollArea()->verticalScrollBar()->maximum(), std::max(0, content->height() - viewport));
            if (smart && open) {
                // Scrolled to the end: the live count, then the padding.
                QScrollBar* bar = sheet->scrollArea()->verticalScrollBar();
                bar->setValue(bar->maximum());
                for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
                    setWidgetAppearance(*sheet, appearance);
                    QDir().mkpath(gallery::directory());
                    sheet->grab().save(gallery::directory() + "/board-editor-scrolled-to-end-" + appearance + ".png");
                }
            }
        }
    }
}

} // namespace
} // namespace pindra
// The whole sheet by keyboard: Tab from the first control reaches every
// control of the smart board with its picker open, each is named and acts
// on Return and Space.
TEST_F(BoardEditorViewTest, WalksByTabWithEveryControlNamedAndActing)
{
    fillHistory();
    for (const bool isNew : {false, true}) {
        SCOPED_TRACE(isNew ? "new" : "existing");
        ClipboardCollection smart = smartWithEveryGroup();
        if (isNew)
            smart.rules = defaultBoardRules();
        auto sheet = editor(smart, isNew);
        showActive(*sheet);
        sheet->appearanceRow()->click();
        endAnimations(sheet.get());
        settle(sheet.get());
        pindra::test::expectKeyboardWalk(sheet.get());
    }
}

// The keyboard's ring on an icon of the open picker, on a rule's field menu
// and on its text field.
TEST_F(BoardEditorViewTest, GalleryOfTheKeyboardFocus)
{
    fillHistory();
    const ClipboardCollection smart = smartWithEveryGroup();
    const auto firstRule = [](QWidget* window) {
        return static_cast<BoardEditor*>(window)->rulesSection()->rows(BoardEditorModel::RuleList::rules).first();
    };
    const QList<std::pair<QString, std::function<QWidget*(QWidget*)>>> targets{
        {QStringLiteral("board-editor-focus-icon"),
         [](QWidget* window) -> QWidget* {
             auto* sheet = static_cast<BoardEditor*>(window);
             sheet->appearanceRow()->click();
             endAnimations(sheet);
             return sheet->iconPicker()->grid();
         }},
        {QStringLiteral("board-editor-focus-rule-field"),
         [&](QWidget* window) -> QWidget* { return firstRule(window)->fieldMenu(); }},
        {QStringLiteral("board-editor-focus-rule-value"),
         [&](QWidget* window) -> QWidget* { return firstRule(window)->valueField(); }},
    };
    for (const auto& [name, focus] : targets) {
        EXPECT_TRUE(gallery::checkPictures(gallery::renderFocusedBoth(
            name, [&] { return editorWidget(smart, false); }, focus)))
            << name.toStdString();
    }
}
