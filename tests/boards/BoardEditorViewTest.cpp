#include "boards/BoardRuleVocabulary.h"
#include "boards/BoardTestSupport.h"
#include "boards/views/BoardEditor.h"
#include "boards/views/BoardEditorControls.h"
#include "boards/views/BoardLiveCountView.h"
#include "boards/views/BoardRulesSection.h"
#include "boards/views/RuleRowView.h"
#include "support/HistoryFixture.h"
#include "ui/BoardIconPicker.h"
#include "ui/DSButtons.h"
#include "ui/Gallery.h"
#include "ui/Painting.h"

#include <QAccessible>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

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
               [](ClipboardItem& c) { c.extractedText = QStringLiteral("Quarterly revenue by region"); }),
            at("for row in rows:\n    print(row)", 190, ClipboardType::code, [](ClipboardItem& c) {
                c.language = QStringLiteral("python");
            }),
            at("#1877F2", 400, ClipboardType::color),
            at("Meeting notes: ship the editor on Friday", 1500, ClipboardType::text, [&](ClipboardItem& c) {
                c.collectionID = work.id;
            }),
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
        rules.rules = {ruleOf(Field::content, Op::contains, "invoice"), ruleOf(Field::type, Op::equals, "link"),
                       ruleOf(Field::app, Op::equals, "firefox"), ruleOf(Field::tag, Op::equals, "work"),
                       ruleOf(Field::age, Op::within, "7d"), ruleOf(Field::hour, Op::between, "9-17")};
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
    render("board-editor-new-smart", [&] { return editorWidget(freshSmart, true); }, QSize(660, 1000),
           [](QWidget* w) {
               // The picker fades out with the editor's spring.
               static_cast<BoardEditor*>(w)->model().toggleAppearance();
               QTest::qWait(800);
           });
    render("board-editor-smart", [&] { return editorWidget(smart, false); });
    // The whole scrolling column at once.
    render("board-editor-smart-full", [&] { return editorWidget(smart, false); }, QSize(660, 1140));
    render("board-editor-smart-to-manual", [&] { return editorWidget(smart, false); }, QSize(660, 760),
           [](QWidget* w) { static_cast<BoardEditor*>(w)->kindCard(false)->click(); });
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

TEST_F(BoardEditorViewTest, PreviewOfASensitiveClipExposesOnlyItsMask)
{
    ClipboardCollection smart = board("Secrets", "sparkles", "8B5CF6");
    smart.rules = defaultBoardRules();
    smart.rules->rules = {ruleOf(Field::sensitive, Op::isTrue, {})};
    const ClipboardItem secret = at("https://example.com/?token=hunter2", 3, ClipboardType::link, [](ClipboardItem& c) {
        c.isSensitive = true;
        c.title = QStringLiteral("Admin login hunter2");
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

TEST_F(BoardEditorViewTest, RefusedDeleteOfALockedBoardKeepsTheSheetOpenAndSaysWhy)
{
    work.isLocked = true;
    manager->setCollections({work});
    manager->setItems({at("secret plan", 1, ClipboardType::text, [&](ClipboardItem& c) { c.collectionID = work.id; })});
    authenticator.nextAnswer = FakeAuthenticator::failure(Authenticator::failed);
    auto sheet = editor(work, false);
    showActive(*sheet);
    QSignalSpy dismissed(sheet.get(), &BoardEditor::dismissRequested);
    sheet->deleteButton()->click();
    QMessageBox* confirmation = sheet->deleteConfirmation();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->text(), QString::fromUtf8("Delete \u201CWork\u201D?"));
    EXPECT_EQ(confirmation->informativeText(), QStringLiteral("The board is removed. Its clips stay in your history."));
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* button : confirmation->buttons()) {
        if (button->text() == QStringLiteral("Delete Board"))
            confirm = button;
    }
    ASSERT_TRUE(confirm);
    confirm->click();
    EXPECT_EQ(authenticator.reasons, QStringList{QString::fromUtf8("delete \u201CWork\u201D")});
    EXPECT_EQ(dismissed.size(), 0);
    EXPECT_FALSE(done);
    EXPECT_EQ(manager->collections().size(), 1);
    EXPECT_TRUE(manager->visibleItems().isEmpty());
    EXPECT_TRUE(sheet->refusalText()->isVisible());
    EXPECT_EQ(sheet->refusalText()->text(), QStringLiteral("The board was not deleted: the password was not accepted."));

    // With the right password it goes, and the sheet with it.
    authenticator.nextAnswer = FakeAuthenticator::success();
    sheet->deleteButton()->click();
    for (QAbstractButton* button : sheet->deleteConfirmation()->buttons()) {
        if (button->text() == QStringLiteral("Delete Board"))
            button->click();
    }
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

} // namespace
