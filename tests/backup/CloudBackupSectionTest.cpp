/*
 * Checks what the backup section shows in each state of the backup controller, and how the
 * password prompt accepts or refuses input. The section tests prepare a Computer, which supplies
 * the controller, clock, preferences and scripted prompts, start it, and then build the view on
 * top of its controller. Since the view is given that controller by reference, each restart comes
 * before the view that is checked. Work begun by the controller stays in progress until settle is
 * called, which lets the tests look at the section while it is busy.
 */
#include "backup/views/CloudBackupSection.h"

#include "backup/BackupStatusLine.h"
#include "backup/CloudBackupTestSupport.h"
#include "backup/views/BackupPasswordDialog.h"
#include "ui/DSButtons.h"
#include "ui/Gallery.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace pindra::test {
namespace {

class CloudBackupSectionTest : public ::testing::Test {
public:
    // Must stay above the computer, whose initialiser reads this path. Members are destroyed in
    // reverse, so the folder also outlives the computer.
    QTemporaryDir cloud;
    Computer computer{cloud.path()};
    QStringList revealed;

    // Starts the computer only if there is no controller yet, so a test can set preferences first
    // or keep the state it has built up. The callback records the folder instead of opening it.
    std::unique_ptr<CloudBackupSection> section()
    {
        if (!computer.backup)
            computer.start();
        auto made = std::make_unique<CloudBackupSection>(*computer.backup, computer.clock,
                                                         [this](const QString& folder) { revealed << folder; });
        made->setFixedWidth(560);
        return made;
    }

    // The password has to be queued before enable, which asks for it through the prompts. On
    // return the backup is finished and the switch is on.
    void backUpOnce()
    {
        computer.addClips({"one", "two"}, 1000);
        computer.start();
        computer.prompts.passwords = {kPassword};
        computer.backup->enable();
        computer.settle();
    }

    // The section itself is never shown on screen, so isVisible would be false for all its
    // children. isVisibleTo tells whether the widget would appear if its parent did.
    static bool shown(const QWidget* widget) { return widget->isVisibleTo(widget->parentWidget()); }
};

TEST_F(CloudBackupSectionTest, WithoutTheFolderOnlyTheHintShows)
{
    // A path inside the temporary folder that nobody creates, which stands for a computer without
    // the backup folder.
    Computer noFolder(cloud.filePath("missing"));
    noFolder.start();
    CloudBackupSection view(*noFolder.backup, noFolder.clock, {});
    EXPECT_FALSE(view.backupSwitch()->isEnabled());
    EXPECT_TRUE(shown(view.hint()));
    EXPECT_FALSE(shown(view.controls()));
}

TEST_F(CloudBackupSectionTest, OffWithABackupOffersRestoreAndOptions)
{
    backUpOnce();
    computer.backup->disable();
    computer.start(); // a restart: no status, no date shown yet
    // The last date would win over the text expected below. It is removed, and the computer
    // started again, so that only the backup found in the folder is left to report.
    computer.preferences.remove("cloudBackup.lastBackup");
    computer.start();
    auto view = section();
    EXPECT_FALSE(view->backupSwitch()->isChecked());
    EXPECT_FALSE(shown(view->backUpNowButton()));
    EXPECT_TRUE(shown(view->restoreButton()));
    EXPECT_TRUE(shown(view->optionsButton()));
    EXPECT_EQ(view->statusText(), "A backup is in your backup folder.");
    EXPECT_EQ(view->optionsButton()->accessibleName(), "Backup options");
    QStringList items;
    for (QAction* action : view->optionsMenu()->actions())
        items << action->text();
    EXPECT_EQ(items, QStringList({"Show in Files", "Delete Backup…"}));

    view->showInFiles();
    EXPECT_EQ(revealed, QStringList({QDir(cloud.path()).filePath("Pindra Backup")}));
}

TEST_F(CloudBackupSectionTest, OnWithoutABackupOffersBackUpNow)
{
    // Has to be set before section(), which starts the controller. This gives a switch that is on
    // with no backup in the folder.
    computer.preferences.setValue("cloudBackup.enabled", true);
    auto view = section();
    EXPECT_TRUE(view->backupSwitch()->isChecked());
    EXPECT_TRUE(shown(view->backUpNowButton()));
    EXPECT_FALSE(shown(view->restoreButton()));
    EXPECT_FALSE(shown(view->optionsButton()));
    EXPECT_EQ(view->statusText(), "Not backed up yet.");
}

TEST_F(CloudBackupSectionTest, WhileWorkingEverythingWaitsAndTheBackupIsLookedForAfterwards)
{
    computer.start();
    auto view = section();
    computer.prompts.passwords = {kPassword};
    view->backupSwitch()->click();
    EXPECT_FALSE(view->backupSwitch()->isChecked()); // on only once the controller says so
    EXPECT_TRUE(shown(view->progress()));
    EXPECT_FALSE(view->backupSwitch()->isEnabled());
    EXPECT_EQ(view->statusText(), "Starting backup…");
    // The backup is looked for again only when the work ends, so this stays false until settle has
    // run.
    EXPECT_FALSE(view->hasBackup());

    computer.settle();
    EXPECT_TRUE(view->backupSwitch()->isChecked());
    EXPECT_FALSE(shown(view->progress()));
    EXPECT_TRUE(view->hasBackup());
    EXPECT_TRUE(view->backUpNowButton()->isEnabled());
    // No clips were added, and an empty history still makes a backup.
    EXPECT_EQ(view->statusText(), "Backed up 0 clips.");
}

TEST_F(CloudBackupSectionTest, AStatusWinsOverTheDateAndTheDateOverTheRest)
{
    backUpOnce();
    // The restart drops the status left by the backup, which would otherwise hide the date.
    computer.start();
    computer.clock.advance(300);
    auto view = section();
    EXPECT_TRUE(view->statusText().startsWith("Last backed up "));
    // The clock moved on by 300 seconds since the backup, hence five minutes. Passing the locale
    // keeps the wording independent of the machine.
    EXPECT_EQ(backupStatusLine(std::nullopt, computer.backup->lastBackup(), true, computer.clock.now(), "en_US"),
              "Last backed up 5 minutes ago.");
    EXPECT_EQ(relativeBackupDate(computer.clock.now().addingSeconds(-86400 - 60), computer.clock.now(), "en_US"),
              "yesterday");

    // Turning the switch off sets a new status, which replaces the date in the same view.
    view->backupSwitch()->click(); // off
    EXPECT_EQ(view->statusText(), "Backups are off. The last backup stays in the backup folder until you delete it.");
    EXPECT_FALSE(view->backupSwitch()->isChecked());
}

TEST_F(CloudBackupSectionTest, DeletingReadsTheFolderAgain)
{
    backUpOnce();
    auto view = section();
    // A declined confirmation must leave both the backup and the buttons as they were.
    computer.prompts.confirmDeletion = false;
    view->deleteBackup();
    EXPECT_TRUE(view->hasBackup());
    EXPECT_TRUE(shown(view->restoreButton()));

    computer.prompts.confirmDeletion = true;
    view->deleteBackup();
    EXPECT_FALSE(view->hasBackup());
    EXPECT_FALSE(shown(view->restoreButton()));
    EXPECT_FALSE(shown(view->optionsButton()));
    // With the switch on and no backup this button would show, so its absence means the section
    // doesn't fall into that state after a deletion.
    EXPECT_FALSE(shown(view->backUpNowButton()));
    EXPECT_EQ(view->statusText(), "Backup deleted from the backup folder.");
}

TEST_F(CloudBackupSectionTest, PicturesOfEveryState)
{
    QStringList written;
    {
        Computer noFolder(cloud.filePath("missing"));
        noFolder.start();
        written << gallery::renderBoth("backup-section-no-folder", [&] {
            auto* view = new CloudBackupSection(*noFolder.backup, noFolder.clock, {});
            view->setFixedWidth(560);
            return view;
        });
    }
    // release gives up ownership, so the gallery receives a plain pointer to a newly built view,
    // as it does from the other factories here.
    written << gallery::renderBoth("backup-section-off-empty", [&] { return section().release(); });

    backUpOnce();
    computer.clock.advance(300);
    computer.start();
    written << gallery::renderBoth("backup-section-on", [&] { return section().release(); });

    computer.prompts.passwords = {kPassword};
    // Left unsettled on purpose, so the picture catches the restore in progress; settle ends it
    // before the next state is prepared.
    computer.backup->restore();
    written << gallery::renderBoth("backup-section-working", [&] { return section().release(); });
    computer.settle();

    // Failing reads of the secrets make the backup end in an error for the next picture. They are
    // turned off again before the controller is used further.
    computer.secrets.failReads = true;
    computer.backup->backUpNow();
    written << gallery::renderBoth("backup-section-error", [&] { return section().release(); });
    computer.secrets.failReads = false;

    computer.backup->disable();
    written << gallery::renderBoth("backup-section-off-with-backup", [&] { return section().release(); });

    for (const QString& path : written)
        EXPECT_FALSE(path.isEmpty());
}

// MARK: - The password prompt

TEST(BackupPasswordDialogTest, RefusesShortAndDifferentPasswordsAndKeepsWhatWasTyped)
{
    BackupPasswordDialog choose("Choose a backup password", "Your clips are encrypted…", true);
    ASSERT_NE(choose.repeatField(), nullptr);
    EXPECT_EQ(choose.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(choose.repeatField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(choose.passwordField()->placeholderText(), "Password");
    EXPECT_EQ(choose.repeatField()->placeholderText(), "Repeat password");

    // The repeat field is still empty, so the passwords differ as well, but the length is checked
    // first and its message is the one shown.
    choose.passwordField()->setText("abc");
    choose.accept();
    EXPECT_EQ(choose.informativeText(), "Use at least 8 characters.");
    // Rejected is also the result of a dialog that hasn't finished, so this says that accept was
    // refused, not that the dialog was cancelled.
    EXPECT_EQ(choose.result(), QDialog::Rejected);

    choose.passwordField()->setText("abcdefgh");
    choose.repeatField()->setText("abcdefgX");
    choose.accept();
    EXPECT_EQ(choose.informativeText(), "The two passwords don't match.");
    EXPECT_EQ(choose.passwordField()->text(), "abcdefgh");

    choose.repeatField()->setText("abcdefgh");
    choose.accept();
    EXPECT_EQ(choose.result(), QDialog::Accepted);
    EXPECT_EQ(choose.password(), "abcdefgh");

    BackupPasswordDialog enter("Enter your Pindra backup password", "There's already…", false);
    EXPECT_EQ(enter.repeatField(), nullptr);
    // Seven characters, one short of the minimum. Without a repeat field the length is the only
    // check left.
    enter.passwordField()->setText("seven77");
    enter.accept();
    EXPECT_EQ(enter.informativeText(), "Use at least 8 characters.");
    // Characters as a reader counts them: eight accented letters are enough.
    enter.passwordField()->setText(QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"));
    enter.accept();
    EXPECT_EQ(enter.result(), QDialog::Accepted);
}

// Return in a field continues as the default button would, and Escape
// cancels; both buttons are reached with Tab.
TEST(BackupPasswordDialogTest, ReturnContinuesEscapeCancelsAndButtonsTakeTheKeyboard)
{
    BackupPasswordDialog choose("Choose a backup password", "Your clips are encrypted…", true);
    choose.show();
    choose.passwordField()->setText("abcdefgh");
    choose.repeatField()->setText("abcdefgh");
    QTest::keyClick(choose.repeatField(), Qt::Key_Return);
    EXPECT_EQ(choose.result(), QDialog::Accepted);

    BackupPasswordDialog enter("Enter your Pindra backup password", "There's already…", false);
    enter.show();
    enter.passwordField()->setText("short");
    QTest::keyClick(enter.passwordField(), Qt::Key_Return);
    // A refused password keeps the dialog open with its message; only the Escape below closes it.
    EXPECT_TRUE(enter.isVisible());
    EXPECT_EQ(enter.informativeText(), "Use at least 8 characters.");
    QTest::keyClick(enter.passwordField(), Qt::Key_Escape);
    EXPECT_FALSE(enter.isVisible());
    EXPECT_EQ(enter.result(), QDialog::Rejected);

    QStringList buttons;
    for (const QAbstractButton* button : enter.findChildren<QAbstractButton*>()) {
        // The focus policy is a set of flags, so the Tab bit is tested by itself and a button that
        // also takes focus by click passes.
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->text().toStdString();
        buttons << button->text();
    }
    // findChildren doesn't sort by label, so the texts are sorted to make the comparison
    // independent of how the buttons were created.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Continue"}));
}

TEST(BackupPasswordDialogTest, Pictures)
{
    const QStringList written = gallery::renderBoth("backup-password-prompt", [] {
        auto* dialog = new BackupPasswordDialog(
            "Choose a backup password",
            "Your clips are encrypted with this password before they go to the backup folder. Write it down: if "
            "you forget it, the backup can't be opened, by you or anyone else.",
            true);
        // Takes away the dialog's window type, so that it can be drawn like an ordinary widget.
        dialog->setWindowFlags(Qt::Widget);
        return dialog;
    });
    for (const QString& path : written)
        EXPECT_FALSE(path.isEmpty());
}

} // namespace
} // namespace pindra::test
