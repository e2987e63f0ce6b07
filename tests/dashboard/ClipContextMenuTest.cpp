// The clip context menu as the dashboard window builds it: the entries of
// its model, the board picker's submenu, and its actions run on the fakes.

#include "DashboardFixture.h"

#include "dashboard/views/ClipContextMenu.h"
#include "dashboard/views/MainDashboardView.h"
#include "ui/ConfirmationDialog.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/RecordingOpener.h"
#include "platform/linux/PortalFileChooser.h"
#include "support/FakeDesktopPortal.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifndef PINDRA_GALLERY_DIR
// Used when the build does not define a folder; being relative, it lands under the directory the
// tests run in.
#define PINDRA_GALLERY_DIR "gallery"
#endif

using namespace pindra;
using namespace pindra::test;

namespace {

// Gets its menus from a real MainDashboardView wired to the fixture's fakes, and triggers their
// actions directly without popping a menu up. The view is built by makeView() and not by the
// fixture itself, so that a test can seed its clips first.
class ClipContextMenuTest : public DashboardFixture {
protected:
    RecordingOpener opener;
    // Gains the clip's content each time a board submenu is filled, which shows how often that
    // happens and for which clip.
    QStringList boardMenusFilled;
    std::unique_ptr<MainDashboardView> view;

    // Sets the theme before building the view. A second call replaces the view, with the new one
    // constructed before the old one is destroyed.
    void makeView(const QString& theme = "light")
    {
        preferences.setValue("themeMode", theme);
        MainDashboardView::Services services{*manager, preferences, clock, scheduler};
        services.notifications = &notifications;
        services.clipActions.pasteboard = &pasteboard;
        services.clipActions.opener = &opener;
        services.clipActions.sounds = &sounds;
        // Works in two steps: the outer function takes the dashboard's model and returns the
        // filler, and the filler then runs for a menu and its clip. The entries are fixed, so
        // tests can compare them by text.
        services.clipActions.addToBoardMenu = [this](MainDashboardModel&) -> AddToBoardMenuFiller {
            return [this](QMenu& menu, const ClipboardItem& item) {
                boardMenusFilled << item.content;
                menu.addAction("None (Remove from Board)");
                menu.addSeparator();
                menu.addAction("Work");
            };
        };
        view = std::make_unique<MainDashboardView>(services);
        // Lets show() go through its usual steps without a window appearing on the screen.
        // Processing events afterwards handles what showing has queued.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1200, 760);
        view->show();
        QCoreApplication::processEvents();
    }

    // Drops the view while the fakes it was given still exist, then lets the events it left behind
    // run before the fixture's members go.
    void TearDown() override
    {
        view.reset();
        QCoreApplication::processEvents();
    }

    // The texts of a menu's entries, "—" for a separator.
    static QStringList texts(const QMenu& menu)
    {
        QStringList list;
        for (const QAction* action : menu.actions())
            list << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return list;
    }

    // Finds an entry by its exact text. If there is none it records a failure but does not end the
    // test, so a caller about to use the result should assert that it is not null.
    static QAction* actionTitled(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title)
                return action;
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
        return nullptr;
    }

    // Saves an image of the menu and returns its path, replacing an earlier image of that name.
    // The menu is never popped up, so it is sized to its entries before it is grabbed.
    QString picture(const QString& name, QMenu& menu)
    {
        QDir().mkpath(PINDRA_GALLERY_DIR);
        const QString path = QStringLiteral(PINDRA_GALLERY_DIR "/") + name + ".png";
        menu.adjustSize();
        EXPECT_TRUE(menu.grab().save(path)) << path.toStdString();
        return path;
    }
};

TEST_F(ClipContextMenuTest, RowsAndTheDetailShowTheModelsEntriesAndRunThem)
{
    const ClipboardItem item = made("straße", 5);
    seed({item});
    makeView();
    ASSERT_NE(view->clipActions(), nullptr);

    // Both passes expect the entries of the row's place, so the detail's menu must match the row's
    // in texts and order.
    for (bool fromDetail : {false, true}) {
        SCOPED_TRACE(fromDetail);
        std::unique_ptr<QMenu> menu(view->makeClipMenu(item, view.get(), fromDetail));
        ASSERT_NE(menu, nullptr);
        QStringList expected;
        for (const ClipMenuItem& entry : clipContextMenu(item, ClipMenuPlace::row, {}))
            expected << (entry.separator ? QStringLiteral("—") : entry.title);
        EXPECT_EQ(texts(*menu), expected);

        QAction* boards = actionTitled(*menu, "Add to Board");
        ASSERT_NE(boards, nullptr);
        ASSERT_NE(boards->menu(), nullptr);
        // Nothing has opened the submenu at this point, so it must be filled when the clip menu is
        // built and not when it is about to show.
        EXPECT_EQ(texts(*boards->menu()), (QStringList{"None (Remove from Board)", "—", "Work"}));
        QAction* share = actionTitled(*menu, "Share…");
        ASSERT_NE(share, nullptr);
        EXPECT_EQ(texts(*share->menu()), (QStringList{"Email", "Save to File…"}));

        actionTitled(*menu, "Copy in UPPERCASE")->trigger();
        EXPECT_EQ(pasteboard.string(), "STRASSE");
        EXPECT_TRUE(view->model().showCopiedAlert);
        // Makes the second pass do its own copy instead of finding the text of the first.
        pasteboard.clearContents();
    }
    // One filling for each of the two menus, with the clip the menu was made for.
    EXPECT_EQ(boardMenusFilled, (QStringList{"straße", "straße"}));
}

// Choosing the entry leaves a pending destruction in the model, and the clip must still exist
// afterwards.
TEST_F(ClipContextMenuTest, TheTrashMenuOnlyAsksBeforeDeletingForGood)
{
    ClipboardItem trashed = made("Old draft", 5);
    trashed.isDeleted = true;
    seed({trashed});
    makeView();
    view->model().selectCategory(DashboardCategory::trash);
    std::unique_ptr<QMenu> menu(view->makeClipMenu(trashed, view.get()));
    ASSERT_EQ(texts(*menu), (QStringList{"Restore Clip", "Delete Forever"}));
    actionTitled(*menu, "Delete Forever")->trigger();
    EXPECT_TRUE(view->model().pendingDestruction.has_value());
    EXPECT_TRUE(exists("Old draft"));
}

// Qt reads a single & in an action's text as the mark of a shortcut letter, so the title has to be
// stored with the character doubled. iconText() is the text with those marks removed: it gives
// back "Copy & Paste" only if the doubling was done, and would lose the ampersand otherwise.
TEST_F(ClipContextMenuTest, TitlesKeepTheirAmpersands)
{
    QMenu menu;
    ClipMenuItem entry;
    entry.command = ClipCommand::copyToClipboard;
    entry.title = "Copy & Paste";
    entry.accessibleName = entry.title;
    fillClipContextMenu(menu, {entry}, made("x", 1), [](ClipCommand) {});
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->iconText(), "Copy & Paste");
}

// Tests the two callbacks that useWindowDialogs() installs, with a plain widget as the parent.
// However a dialog ends, its callback must run exactly once, with a path or with none, since a
// second answer could save twice.
TEST_F(ClipContextMenuTest, TheSaveDialogAnswersOnceAndFailuresAreShown)
{
    QWidget window;
    ClipActions::Dependencies deps{*model, *manager, pasteboard, opener, preferences};
    useWindowDialogs(deps, &window);
    QList<std::optional<QString>> answers;
    // The dialog just opened, not one of the earlier ones still waiting
    // for their deferred deletion.
    const auto ask = [&] {
        // Lists the dialogs that exist before asking, so the new one can be told apart from them.
        // The lambda returns a value and therefore cannot use a fatal assertion, which is why each
        // caller asserts on the result.
        const QList<QFileDialog*> before = window.findChildren<QFileDialog*>();
        deps.chooseSaveLocation({"Save Image", "Pindra_1.png", "png"},
                                [&](std::optional<QString> path) { answers << path; });
        QCoreApplication::processEvents();
        QFileDialog* dialog = nullptr;
        for (QFileDialog* candidate : window.findChildren<QFileDialog*>()) {
            if (!before.contains(candidate))
                dialog = candidate;
        }
        EXPECT_NE(dialog, nullptr);
        return dialog;
    };

    QFileDialog* dialog = ask();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Save Image");
    EXPECT_EQ(dialog->defaultSuffix(), "png");
    dialog->reject();
    // No event loop is running here to carry out deferred deletions, so they are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, (QList<std::optional<QString>>{std::nullopt}));

    dialog = ask();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QDir::temp().filePath("Pindra_1.png"));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so through
    // the cast the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_TRUE(answers[1].has_value() && answers[1]->endsWith("/Pindra_1.png"));

    // It runs beside the window, which stays usable.
    dialog = ask();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answers.clear();

    // Answered once whatever the order of the dialog's signals, and also
    // when it goes with its window unanswered.
    const QString chosen = QDir::temp().filePath("Pindra_2.png");
    // Typed as the user does: selectFile() leaves a focused name field as it is.
    const auto type = [&](QFileDialog* d) {
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(chosen);
    };
    struct Case {
        const char* what;
        std::function<void(QFileDialog*)> end;
        std::optional<QString> answer;
    };
    // The first two rows emit fileSelected by hand besides accepting the dialog, which reports the
    // choice as well, so the path arrives more than once and in either order. The last two end
    // without a choice and must still answer, with no path.
    const std::vector<Case> cases{
        {"chosen, then finished",
         [&](QFileDialog* d) {
             type(d);
             Q_EMIT d->fileSelected(chosen);
             static_cast<QDialog*>(d)->accept();
         },
         chosen},
        {"finished, then chosen",
         [&](QFileDialog* d) {
             type(d);
             static_cast<QDialog*>(d)->accept();
             Q_EMIT d->fileSelected(chosen);
         },
         chosen},
        {"closed", [](QFileDialog* d) { d->close(); }, std::nullopt},
        {"gone with its window", [](QFileDialog* d) { delete d; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        dialog = ask();
        ASSERT_NE(dialog, nullptr);
        // The dialog may be deleted by this call, so the pointer is not used again before ask()
        // sets it.
        c.end(dialog);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.first().has_value(), c.answer.has_value());
        if (answers.first() && c.answer) {
            EXPECT_TRUE(answers.first()->endsWith("/Pindra_2.png")) << answers.first()->toStdString();
        }
    }

    // The message box is looked up among the window's children, so it has to be created with the
    // window as its parent.
    deps.showFailure("Could not save \"x.png\": No such file or directory");
    QCoreApplication::processEvents();
    auto* box = window.findChild<ConfirmationDialog*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("No such file"));
}

// "Save to File…" asks the desktop's own file chooser through its portal,
// without waiting for it: the file the portal gives back is the one
// written, a cancel writes nothing, and only where no portal answers (none
// on the bus, or one without the chooser) is Qt's dialog asked instead.
TEST_F(ClipContextMenuTest, SavingAsksTheDesktopPortalsFileChooser)
{
    const QString fileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
    QTemporaryDir dir;
    // The space and the # matter: in an unencoded address the # would start a fragment and cut the
    // path short. Encoded, the name reads "Saved%20note%20%231.txt" and must be decoded back to
    // this one.
    const QString target = dir.filePath("Saved note #1.txt");
    const ClipboardItem note = made("Meeting notes", 1);
    seed({note});
    // The first fields set up the portal and its response, where 0 is success, 1 a cancel and 2
    // any other end. The next two say whether the file is written and whether the fallback is
    // asked. A uri replaces the address of the target in the answer.
    struct Case {
        const char* what;
        bool portal;
        bool offersChooser;
        uint response;
        bool written;
        bool fallback;
        QString uri = {};
    };
    const std::vector<Case> cases{
        {"chosen", true, true, 0, true, false},
        {"cancelled", true, true, 1, false, false},
        {"ended otherwise", true, true, 2, false, false},
        {"no portal", false, false, 0, true, true},
        {"a portal without the chooser", true, false, 0, true, true},
        // Only a local file is written to.
        {"not a local file", true, true, 0, false, false, "sftp://example.com/Saved%20note.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one target, and a file left by an earlier row would pass for a new one.
        QFile::remove(target);
        std::unique_ptr<FakeDesktopPortal> portal;
        if (c.portal) {
            portal = std::make_unique<FakeDesktopPortal>();
            // Without this entry the portal is on the bus but does not offer the file chooser.
            if (c.offersChooser)
                portal->versions.insert(fileChooser, 3);
            QVariantMap results;
            if (c.response == 0)
                results.insert(
                    "uris",
                    QStringList{c.uri.isEmpty() ? QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded) : c.uri});
            portal->answers.insert("SaveFile", {c.response, results});
            // Holds the answer back, so the check right after perform() can show that it returned
            // without waiting for the chooser.
            portal->delays.insert("SaveFile", 50);
            ASSERT_TRUE(portal->start()) << "no private session bus";
        }
        FakeFileChooser fallback;
        // The fallback picks the same target as the portal, so the written file does not tell
        // which of them was asked; the count of the fallback's requests does.
        fallback.choice = target;
        PortalFileChooser chooser(QDBusConnection::sessionBus(), fallback);
        QWidget window;
        ClipActions::Dependencies deps{*model, *manager, pasteboard, opener, preferences};
        useWindowDialogs(deps, &window, &chooser);
        ClipActions actions(std::move(deps));
        actions.perform(ClipCommand::saveToFile, note);
        EXPECT_FALSE(QFile::exists(target)) << "written before the chooser answered";

        if (c.written) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 5000));
            QFile written(target);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), "Meeting notes");
        } else {
            // Waits until the portal has been asked, then for longer than its delayed answer
            // takes, since a write that must not happen gives no signal to wait for. Each row that
            // comes here has a portal, so the pointer is set. The whole folder must be empty,
            // which also catches a file saved under another name.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->callsOf("SaveFile").isEmpty(); }, 5000));
            QTest::qWait(300);
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
        }
        EXPECT_EQ(fallback.requests.size(), c.fallback ? 1 : 0);
        if (c.portal && c.offersChooser) {
            // Asked as the portal reads it: the title, the proposed name and
            // the starting folder as a byte string ending in a zero.
            const QList<FakeDesktopPortal::Call> calls = portal->callsOf("SaveFile");
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].interface, fileChooser);
            // Argument 0 of the portal's SaveFile is the parent window, so the title is at 1 and
            // the options are at 2.
            EXPECT_EQ(calls[0].arguments.value(1).toString(), "Save to File");
            const QVariantMap options = calls[0].arguments.value(2).toMap();
            EXPECT_TRUE(options.value("current_name").toString().endsWith(".txt"));
            const QByteArray folder = options.value("current_folder").toByteArray();
            // The starting folder is optional, so its form is checked only when one was sent.
            if (!folder.isEmpty()) {
                EXPECT_TRUE(folder.endsWith('\0'));
            }
            EXPECT_TRUE(options.contains("filters"));
        }
    }
}

// Saves four menus in each of two themes, under names such as "clip-menu-masked-colour-dark.png".
// The images are for looking at: they are compared with nothing, and the test checks only that
// each can be written.
TEST_F(ClipContextMenuTest, Pictures)
{
    ClipboardItem colour = made("#1877F2", 5, ClipboardType::color);
    ClipboardItem masked = made("#FF8000", 6, ClipboardType::color);
    masked.isSensitive = true;
    ClipboardItem link = made("https://example.com/blog?utm_source=news", 7, ClipboardType::link);
    link.hasRichText = true;
    ClipboardItem trashed = made("Old draft", 8);
    trashed.isDeleted = true;
    seed({colour, masked, link, trashed});
    for (const QString theme : {"light", "dark"}) {
        makeView(theme);
        for (const auto& [name, item] : {std::pair{"colour", colour}, {"masked-colour", masked}, {"link", link}}) {
            std::unique_ptr<QMenu> menu(view->makeClipMenu(item, view.get()));
            picture(QStringLiteral("clip-menu-%1-%2").arg(name, theme), *menu);
        }
        // The page changes after the other three menus have been made, so only the trashed clip's
        // menu is built on the Trash page.
        view->model().selectCategory(DashboardCategory::trash);
        std::unique_ptr<QMenu> menu(view->makeClipMenu(trashed, view.get()));
        picture("clip-menu-trash-" + theme, *menu);
    }
}

} // namespace
