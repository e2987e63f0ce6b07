/*
 * Runs the snippets page as real widgets over the fixture's store and checks what keys, searches
 * and dialogs do to the store, the list and the editor. Typing in an editor field goes through the
 * models to the store and shows in the list; tests read the store back to prove the path works.
 * Tests that depend on keyboard focus first show the page as an active window. The last fixture
 * draws the page for pictures in a light and a dark appearance instead of checking behaviour.
 */
#include "snippets/views/SnippetEditor.h"
#include "snippets/views/SnippetsView.h"

#include "snippets/SnippetStore.h"

#include "SnippetPagesFixture.h"
#include "support/KeyboardWalk.h"

#include "ui/ConfirmationDriver.h"
#include "ui/DSButtons.h"
#include "ui/DSTextField.h"
#include "ui/Gallery.h"
#include "ui/ItemListAccessible.h"
#include "ui/PageParts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QListView>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace pindra {
namespace {

// The name comes first here, while snippetOf takes the abbreviation first. Both are strings, so a
// swapped pair would compile without complaint.
Snippet sample(const QString& name, const QString& abbreviation, const QString& content, bool enabled = true,
               qint64 uses = 0)
{
    return test::snippetOf(abbreviation, name, enabled, content, uses);
}

class SnippetsViewTest : public test::SnippetPagesFixture {
protected:
    // The caller owns the returned page: tests put it in a unique_ptr, and the picture helpers get
    // it from a factory.
    SnippetsView* makeView() { return new SnippetsView({*store, monitor, pasteboard, scheduler, clock, {}}); }
    // The page as a window of its own with the keyboard's focus.
    std::unique_ptr<SnippetsView> activeView()
    {
        std::unique_ptr<SnippetsView> view(makeView());
        view->resize(1000, 640);
        view->show();
        view->activateWindow();
        // An EXPECT, because an ASSERT returns without a value and cannot be used in a function
        // that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return view;
    }
    // Tests refer to these snippets by position: 1 is the one deleted and checked for screen
    // readers, 3 has no name or content and is off, and 4 is the sole match for meet. A change in
    // the order or number breaks those expectations.
    void fill()
    {
        store->setSnippets({
            sample(QStringLiteral("Email signature"), QStringLiteral(";sig"), QStringLiteral("Best,\n{cursor}\nAda"),
                   true, 12),
            sample(QStringLiteral("Home address"), QStringLiteral(";addr"), QStringLiteral("1 Main St, Springfield"),
                   true, 1),
            sample(QStringLiteral("Today's date"), QStringLiteral(";date"), QStringLiteral("{date}")),
            sample(QString(), QStringLiteral(";fu"), QString(), false),
            sample(QStringLiteral("Meeting follow-up"), QStringLiteral(";meet"),
                   QStringLiteral("Hi {cursor},\n\nThanks for your time today.")),
        });
    }
};

TEST_F(SnippetsViewTest, EmptyStoreOffersTemplatesThenTheBrowser)
{
    std::unique_ptr<SnippetsView> view(makeView());
    view->resize(1000, 640);
    view->show();
    EXPECT_TRUE(view->showsTemplates());
    // The snippet is made through the model, so the page has to notice the change by itself and
    // replace the templates with the list and editor.
    view->model().createFromTemplate(SnippetsPageModel::templates().first());
    EXPECT_FALSE(view->showsTemplates());
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_EQ(view->editor()->nameField()->text(), QStringLiteral("Email signature"));
    EXPECT_EQ(view->list()->model()->rowCount(), 1);

    // Typing in the editor reaches the store and the list at once.
    QTest::keyClicks(view->editor()->abbreviationField(), QStringLiteral("x"));
    EXPECT_EQ(store->snippets().first().abbreviation, QStringLiteral(";sigx"));
    view->editor()->abbreviationField()->clear();
    QTest::keyClicks(view->editor()->abbreviationField(), QStringLiteral("a b"));
    EXPECT_EQ(view->editor()->abbreviationTip()->text(), QStringLiteral("Abbreviations can't contain spaces"));
    QTest::keyClicks(view->editor()->tryField(), QStringLiteral("xx"));
    EXPECT_EQ(view->editor()->tryField()->placeholderText(), QStringLiteral("Type a b here"));
}

TEST_F(SnippetsViewTest, RowsExposeTheirTextAndState)
{
    fill();
    std::unique_ptr<SnippetsView> view(makeView());
    const QAbstractItemModel* model = view->list()->model();
    ASSERT_EQ(model->rowCount(), 5);
    // The text joins title, preview and abbreviation with commas. Row 3 has no name, so its
    // abbreviation serves as the title and is read twice, with Empty as the preview between.
    EXPECT_EQ(model->index(1, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Home address, 1 Main St, Springfield, ;addr"));
    EXPECT_EQ(model->index(3, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral(";fu, Empty, ;fu"));
    EXPECT_EQ(model->index(3, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Off"));
    view->searchField()->setText(QStringLiteral("nothing"));
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_NE(view->editor(), nullptr) << "the selected snippet stays open";
}

// The list's current snippet is the focused element for screen readers
// only while the list has the keyboard's focus.
TEST_F(SnippetsViewTest, TheCurrentSnippetReadsAsFocusedOnlyWhileTheListIs)
{
    // Installed before the list's interface is asked for, because Qt keeps an interface once it
    // has made it for an object.
    installItemListAccessible();
    fill();
    std::unique_ptr<SnippetsView> view = activeView();
    QListView* list = view->list();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(1, 0));
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }, 2000));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(face);
    QAccessibleInterface* row = face->child(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Home address, 1 Main St, Springfield, ;addr"));
    EXPECT_TRUE(row->state().focused);

    view->searchField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->searchField()->hasFocus(); }, 2000));
    EXPECT_EQ(list->currentIndex().row(), 1);
    // The interface fetched earlier is asked again: the row is still current, so its focused state
    // has to follow the list's focus at the time of the call.
    EXPECT_FALSE(row->state().focused);
    EXPECT_EQ(face->focusChild(), nullptr);
}

TEST_F(SnippetsViewTest, ShownAgainThePageStartsAfresh)
{
    fill();
    std::unique_ptr<SnippetsView> view(makeView());
    view->resize(1000, 640);
    view->show();
    // The page is moved away from both defaults, with a search set and the last snippet selected,
    // so the reset after hiding and showing can be seen.
    view->searchField()->setText(QStringLiteral("meet"));
    view->model().select(store->snippets().last().id);
    ASSERT_EQ(view->list()->model()->rowCount(), 1);
    view->hide();
    view->show();
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    EXPECT_EQ(view->list()->model()->rowCount(), 5);
    EXPECT_EQ(view->model().selectedID(), store->snippets().first().id);
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_EQ(view->editor()->model().snippetID(), store->snippets().first().id);
}

TEST_F(SnippetsViewTest, DeletingASnippetAsksOnceAndDeletesOnce)
{
    fill();
    std::unique_ptr<SnippetsView> view(makeView());
    view->resize(1000, 640);
    view->show();
    // Looks the dialogs up afresh at each call, so a second one opened later is found.
    const auto openBoxes = [&] { return test::shownConfirmations(view.get()); };
    enum class Answer { cancel, returnKey, remove };
    // The answer that deletes comes last: after the two cancelling rounds, Home address is still
    // at position 1 for the next one.
    for (const Answer answer : {Answer::cancel, Answer::returnKey, Answer::remove}) {
        const bool confirmed = answer == Answer::remove;
        SCOPED_TRACE(int(answer));
        const qsizetype before = store->snippets().size();
        view->model().requestDelete(store->snippets().at(1));
        // Lets the page react to the request and open its dialog before the dialogs are counted.
        QCoreApplication::processEvents();
        QList<ConfirmationDialog*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first()->text(), QStringLiteral("Delete “Home address”?"));
        EXPECT_EQ(boxes.first()->informativeText(),
                  QStringLiteral("Its abbreviation will stop expanding. This cannot be undone."));
        // Return must not delete, so this round expects the same unchanged store as Cancel.
        if (answer == Answer::returnKey)
            test::expectReturnCancels(boxes.first(), QStringLiteral("Delete"));
        else
            ASSERT_TRUE(test::answerConfirmation(boxes.first(),
                                                 confirmed ? QStringLiteral("Delete") : QStringLiteral("Cancel")));
        // Several turns of the event loop give a second question, if one was queued as the first
        // dialog closed, the time to appear.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(openBoxes().isEmpty()) << "no second question";
        EXPECT_EQ(store->snippets().size(), confirmed ? before - 1 : before);
        EXPECT_FALSE(view->model().pendingDelete());
    }
    EXPECT_EQ(store->snippets().at(1).name, QStringLiteral("Today's date"));
}

// "+" by the keyboard puts the cursor in the new snippet's name: a name
// with a space is typed there, and no second snippet is made.
TEST_F(SnippetsViewTest, TheNewSnippetTakesTheTypedName)
{
    fill();
    std::unique_ptr<SnippetsView> view = activeView();
    DSButton* plus = nullptr;
    for (DSButton* button : view->findChildren<DSButton*>()) {
        if (button->accessibleName() == QStringLiteral("New snippet"))
            plus = button;
    }
    ASSERT_NE(plus, nullptr);
    plus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plus, Qt::Key_Space);
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), view->editor()->nameField());
    // Sent to whatever has the focus, as real typing is. If the focus had stayed on the button,
    // the spaces would press it again and the store would hold more than 5 + 1 snippets. The typed
    // text also has to replace the default name, not follow it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Out of office"));
    EXPECT_EQ(store->snippets().size(), 6);
    EXPECT_EQ(store->snippets().first().name, QStringLiteral("Out of office"));
}

// The page by keyboard alone: its templates when empty, then the list and
// the editor of the selected snippet; every control is reached by Tab,
// named, and acts on Return and Space.
TEST_F(SnippetsViewTest, WalksByTabWithEveryControlNamedAndActing)
{
    // The empty page comes first, since both rounds share one store and fill() is not undone.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "templates" : "browser");
        if (!empty)
            fill();
        std::unique_ptr<SnippetsView> view = activeView();
        ASSERT_EQ(view->showsTemplates(), empty);
        test::expectKeyboardWalk(view.get());
    }
}

// The list moves with the arrows and opens a row's menu with Shift+F10; the
// text it becomes keeps Tab as text and is left with Ctrl+Tab.
TEST_F(SnippetsViewTest, TheListAndTheTextAreUsedByKeyboard)
{
    // Looks up by id because the copy made below shifts the positions in the store.
    const auto contentOf = [&](const QUuid& id) {
        for (const Snippet& snippet : store->snippets()) {
            if (snippet.id == id)
                return snippet.content;
        }
        return QStringLiteral("(gone)");
    };
    fill();
    std::unique_ptr<SnippetsView> view = activeView();
    QListView* list = view->list();
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    const QList<Snippet> snippets = store->snippets();
    EXPECT_EQ(view->model().selectedID(), snippets.at(1).id);
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_EQ(view->editor()->model().snippetID(), snippets.at(1).id);

    // Shift+F10 opens the focused row's menu; Duplicate makes a copy of it.
    bool duplicated = false;
    // Queued before the key is sent, because the menu runs its own event loop and the key call
    // does not return until it closes. The timer fires inside that loop and picks the action; if
    // no menu is open it gives up and leaves duplicated false.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Duplicate")) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                duplicated = true;
            }
        }
    });
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(duplicated) << "no menu with Duplicate opened";
    EXPECT_EQ(store->snippets().size(), snippets.size() + 1);

    // The offscreen platform leaves the window inactive once a menu closed.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->model().select(snippets.at(2).id);
    // Fetched after the selection, so the field belongs to the snippet whose content is checked.
    QPlainTextEdit* text = view->editor()->contentField();
    text->setFocus(Qt::TabFocusReason);
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(contentOf(snippets.at(2).id), snippets.at(2).content + QLatin1Char('\t'));
    QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), view->editor()->tryField());
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier. From the next field it returns
    // to the text; inside the text, Ctrl is held as well to move backwards out of it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), text);
    QTest::keyClick(text, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), text);
    EXPECT_EQ(contentOf(snippets.at(2).id), snippets.at(2).content + QLatin1Char('\t'));
}

// The page's boxed fields are the design system's, each with a name a screen
// reader reads; only the snippet's name is a plain, title-like field.
TEST_F(SnippetsViewTest, TextFieldsAreTheDesignSystemsAndNamed)
{
    fill();
    std::unique_ptr<SnippetsView> view(makeView());
    view->resize(1000, 640);
    view->show();
    ASSERT_NE(view->editor(), nullptr);
    // findChildren also returns subclasses, so the DSTextField boxes are included. The snippet's
    // content is a QPlainTextEdit and is not among the four.
    const QList<QLineEdit*> fields = view->findChildren<QLineEdit*>();
    EXPECT_EQ(fields.size(), 4);
    for (QLineEdit* field : fields) {
        SCOPED_TRACE(field->accessibleName().toStdString());
        EXPECT_FALSE(field->accessibleName().isEmpty());
        if (field == view->editor()->nameField())
            EXPECT_FALSE(field->hasFrame());
        else
            EXPECT_NE(dynamic_cast<DSTextField*>(field), nullptr);
    }
}

// ---- Pictures ----------------------------------------------------------------

class SnippetsGalleryTest : public SnippetsViewTest {
protected:
    // Draws one picture per appearance. The factory returns makeView()'s result, which makes the
    // cast to SnippetsView valid; prepare then changes that fresh page before it is drawn. A
    // failed ASSERT ends this helper but not the calling test.
    void picture(const QString& name, const std::function<void(SnippetsView*)>& prepare = {}, QSize size = {1000, 680})
    {
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            const QString path = gallery::render(
                name, appearance, [&] { return makeView(); }, size,
                [&](QWidget* widget) {
                    if (prepare)
                        prepare(static_cast<SnippetsView*>(widget));
                    QCoreApplication::processEvents();
                },
                pageCardFill(), gallery::Settle::byPrepare);
            ASSERT_FALSE(path.isEmpty());
        }
    }
};

TEST_F(SnippetsGalleryTest, Empty)
{
    picture(QStringLiteral("snippets-empty"));
}

TEST_F(SnippetsGalleryTest, Full)
{
    fill();
    picture(QStringLiteral("snippets-full"));
    picture(QStringLiteral("snippets-full-1366x768"), {}, QSize(1366 - 300, 768 - 120));
}

// The keyboard's ring on a template card and on the current row.
TEST_F(SnippetsGalleryTest, KeyboardFocus)
{
    const SnippetsPageModel::Template& first = SnippetsPageModel::templates().first();
    // Has to run before fill(): the template cards are shown while the store is empty.
    EXPECT_TRUE(gallery::checkPictures(gallery::renderFocusedBoth(
        QStringLiteral("snippets-focus-template"), [&] { return makeView(); },
        [&](QWidget* view) -> QWidget* {
            for (auto* button : view->findChildren<QAbstractButton*>()) {
                // A card's accessible name joins name and abbreviation, for the first template
                // "Email signature, ;sig".
                if (button->accessibleName() == first.name + QStringLiteral(", ") + first.abbreviation)
                    return button;
            }
            return nullptr;
        },
        QSize(1000, 680))));
    fill();
    EXPECT_TRUE(gallery::checkPictures(gallery::renderFocusedBoth(
        QStringLiteral("snippets-focus-row"), [&] { return makeView(); },
        [](QWidget* view) { return static_cast<SnippetsView*>(view)->list(); }, QSize(1000, 680))));
    EXPECT_TRUE(gallery::checkPictures(gallery::renderFocusedBoth(
        QStringLiteral("snippets-focus-insert"), [&] { return makeView(); },
        [](QWidget* view) -> QWidget* {
            for (auto* button : view->findChildren<QToolButton*>()) {
                if (button->accessibleName() == QStringLiteral("Insert"))
                    return button;
            }
            return nullptr;
        },
        QSize(1000, 680))));
    // The boxed fields carry the ring too.
    const QList<std::pair<QString, std::function<QWidget*(SnippetsView*)>>> fields{
        {QStringLiteral("snippets-focus-search"), [](SnippetsView* view) { return view->searchField(); }},
        {QStringLiteral("snippets-focus-shortcut"),
         [](SnippetsView* view) { return view->editor()->abbreviationField(); }},
        {QStringLiteral("snippets-focus-try"), [](SnippetsView* view) { return view->editor()->tryField(); }},
    };
    for (const auto& [name, field] : fields) {
        EXPECT_TRUE(gallery::checkPictures(gallery::renderFocusedBoth(
            name, [&] { return makeView(); },
            [&field](QWidget* view) -> QWidget* { return field(static_cast<SnippetsView*>(view)); }, QSize(1000, 680))))
            << name.toStdString();
    }
}

TEST_F(SnippetsGalleryTest, WarningsAndNoMatch)
{
    fill();
    // Set before the page is built, so that it opens with the monitor unavailable.
    monitor.available = false;
    picture(QStringLiteral("snippets-warning"), [](SnippetsView* view) {
        // Selected first, because the lines below change whichever snippet the editor has open.
        // This one is off and nameless; ;fu x holds a space and brings up the warning, and zebra
        // matches nothing, which empties the list while the editor stays.
        view->model().select(view->model().store().snippets().at(3).id);
        view->editor()->model().setAbbreviation(QStringLiteral(";fu x"));
        view->editor()->model().setName(QStringLiteral("Follow up"));
        view->searchField()->setText(QStringLiteral("zebra"));
    });
}

} // namespace
} // namespace pindra
