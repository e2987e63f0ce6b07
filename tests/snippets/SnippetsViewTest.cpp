#include "snippets/views/SnippetEditor.h"
#include "snippets/views/SnippetsView.h"

#include "snippets/SnippetStore.h"

#include "SnippetPagesFixture.h"

#include "ui/ConfirmationDriver.h"
#include "ui/DSButtons.h"
#include "ui/Gallery.h"
#include "ui/PageParts.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pindra {
namespace {

Snippet sample(const QString& name, const QString& abbreviation, const QString& content, bool enabled = true,
               qint64 uses = 0)
{
    return test::snippetOf(abbreviation, name, enabled, content, uses);
}

class SnippetsViewTest : public test::SnippetPagesFixture {
protected:
    SnippetsView* makeView() { return new SnippetsView({*store, monitor, pasteboard, scheduler, clock, {}}); }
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
    EXPECT_EQ(model->index(1, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Home address, 1 Main St, Springfield, ;addr"));
    EXPECT_EQ(model->index(3, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral(";fu, Empty, ;fu"));
    EXPECT_EQ(model->index(3, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Off"));
    view->searchField()->setText(QStringLiteral("nothing"));
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_NE(view->editor(), nullptr) << "the selected snippet stays open";
}

TEST_F(SnippetsViewTest, ShownAgainThePageStartsAfresh)
{
    fill();
    std::unique_ptr<SnippetsView> view(makeView());
    view->resize(1000, 640);
    view->show();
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
    const auto openBoxes = [&] { return test::shownConfirmations(view.get()); };
    enum class Answer { cancel, returnKey, remove };
    for (const Answer answer : {Answer::cancel, Answer::returnKey, Answer::remove}) {
        const bool confirmed = answer == Answer::remove;
        SCOPED_TRACE(int(answer));
        const qsizetype before = store->snippets().size();
        view->model().requestDelete(store->snippets().at(1));
        QCoreApplication::processEvents();
        QList<ConfirmationDialog*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first()->text(), QStringLiteral("Delete “Home address”?"));
        EXPECT_EQ(boxes.first()->informativeText(),
                  QStringLiteral("Its abbreviation will stop expanding. This cannot be undone."));
        if (answer == Answer::returnKey)
            test::expectReturnCancels(boxes.first(), QStringLiteral("Delete"));
        else
            ASSERT_TRUE(test::answerConfirmation(boxes.first(),
                                                 confirmed ? QStringLiteral("Delete") : QStringLiteral("Cancel")));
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
    std::unique_ptr<SnippetsView> view(makeView());
    view->resize(1000, 640);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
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
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Out of office"));
    EXPECT_EQ(store->snippets().size(), 6);
    EXPECT_EQ(store->snippets().first().name, QStringLiteral("Out of office"));
}

// ---- Pictures ----------------------------------------------------------------

class SnippetsGalleryTest : public SnippetsViewTest {
protected:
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

TEST_F(SnippetsGalleryTest, WarningsAndNoMatch)
{
    fill();
    monitor.available = false;
    picture(QStringLiteral("snippets-warning"), [](SnippetsView* view) {
        view->model().select(view->model().store().snippets().at(3).id);
        view->editor()->model().setAbbreviation(QStringLiteral(";fu x"));
        view->editor()->model().setName(QStringLiteral("Follow up"));
        view->searchField()->setText(QStringLiteral("zebra"));
    });
}

} // namespace
} // namespace pindra
