/*
 * Checks that the backup deletion dialog reports consent for its destructive button alone, and
 * shows the title and message it was given. The question blocks its caller, so a timer set
 * beforehand answers it from inside the wait.
 */
#include "backup/views/DialogBackupPrompts.h"

#include "ui/ConfirmationDriver.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pindra::test {
namespace {

// Deleting a backup waits for its answer: only the destructive button deletes.
TEST(DialogBackupPromptsTest, OnlyDeleteBackupDeletes)
{
    struct Case {
        const char* name;
        std::function<void(ConfirmationDialog*)> answer;
        bool deletes;
    };
    // Return must behave like Cancel, so that a stray key press can't delete a backup.
    const QList<Case> cases{
        {"Delete Backup", [](ConfirmationDialog* d) { answerConfirmation(d, QStringLiteral("Delete Backup")); }, true},
        {"Cancel", [](ConfirmationDialog* d) { answerConfirmation(d, QStringLiteral("Cancel")); }, false},
        {"Return", [](ConfirmationDialog* d) { expectReturnCancels(d, QStringLiteral("Delete Backup")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty if the timer never finds a dialog, which makes the last check fail.
        QString shownTitle;
        // Queued before the blocking call; the dialog's own event loop then fires it.
        QTimer::singleShot(0, [&] {
            const QList<ConfirmationDialog*> shown = shownConfirmations();
            ASSERT_EQ(shown.size(), 1);
            shownTitle = shown.first()->text();
            EXPECT_EQ(shown.first()->informativeText(), QStringLiteral("It cannot be restored afterwards."));
            c.answer(shown.first());
            // A failed check leaves it open: close it so the wait ends.
            if (shown.first()->isVisible())
                shown.first()->reject();
        });
        DialogBackupPrompts prompts;
        EXPECT_EQ(prompts.confirmBackupDeletion(QStringLiteral("Delete the backup?"),
                                                QStringLiteral("It cannot be restored afterwards.")),
                  c.deletes);
        EXPECT_EQ(shownTitle, QStringLiteral("Delete the backup?"));
    }
}

} // namespace
} // namespace pindra::test
