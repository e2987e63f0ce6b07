/*
 * Puts a settings file on disk in some state, loads it through JsonPreferences, may change one
 * setting, and checks whether tellIfSettingsSetAside opens a box and what the box says. The order
 * matters: the file must exist before the preferences are built, and the write must come before
 * the notice, because that write decides which of the two texts is due. A box that opens is closed
 * and destroyed before the next case, since visibleBoxes() counts over the whole application.
 */
#include "app/SettingsSetAsideNotice.h"
#include "platform/linux/JsonPreferences.h"

#include "support/Files.h"
#include "support/LogCapture.h"
#include "ui/ConfirmationDialog.h"
#include "ui/Gallery.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// The cast gives null for other kinds of widget, so a term adds 1 just for a ConfirmationDialog
// that is on screen.
int visibleBoxes()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<ConfirmationDialog*>(widget) && widget->isVisible();
    return count;
}

TEST(SettingsSetAsideNoticeTest, OnlyAnUnreadableFileIsToldOfAndNamesWhereItWasKept)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> file; // none: no settings file yet
        bool written; // a setting changed before the notice
        // In these texts %1 becomes the folder and %2 the end of the kept file's name; none means
        // that no box may open.
        std::optional<QString> told; // the end of the informative text
    };
    const Case cases[] = {
        {"no file", std::nullopt, true, std::nullopt},
        {"readable", QByteArray("{\"historyLimit\": 0}"), true, std::nullopt},
        {"trailing comma is read", QByteArray("{\"historyLimit\": 0,}"), true, std::nullopt},
        {"cut short, not yet moved", QByteArray("{\"historyLimit\": 0"), false,
         u"\u201Cdefaults.json\u201D in %1 until a setting is changed; then it is kept beside the new file."_s},
        {"cut short, moved by a write", QByteArray("{\"historyLimit\": 0"), true,
         u"It was kept as \u201Cdefaults.json.unreadable-%2\u201D in %1."_s},
        // One value that is not UTF-8 costs its key alone: nothing is reset.
        {"one value not UTF-8", QByteArray("{\"a\": \"\xff\", \"historyLimit\": 0}"), true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString path = home.filePath(u"defaults.json"_s);
        if (c.file)
            test::writePlain(path, *c.file);
        test::LogCapture log;
        JsonPreferences preferences(path);
        if (c.written)
            preferences.setValue(u"guard"_s, true);

        const QPointer<ConfirmationDialog> box = tellIfSettingsSetAside(preferences);
        if (!c.told) {
            EXPECT_FALSE(box);
            EXPECT_EQ(visibleBoxes(), 0);
            continue;
        }
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(visibleBoxes(), 1);
        EXPECT_TRUE(box->text().contains(u"settings file"_s)) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(u"clips are all kept"_s));
        const QStringList kept = QDir(home.path()).entryList({u"defaults.json.unreadable-*"_s});
        ASSERT_EQ(kept.size(), c.written ? 1 : 0);
        const QString stamp = c.written ? kept.first().mid(u"defaults.json.unreadable-"_s.size()) : QString();
        EXPECT_TRUE(box->informativeText().endsWith(c.told->arg(home.path(), stamp)))
            << box->informativeText().toStdString();
        // Of the two cases that open a box, one was written, so a single picture is saved.
        if (c.written && c.file->startsWith('{')) {
            QDir().mkpath(gallery::directory());
            EXPECT_TRUE(box->grab().save(gallery::directory() + u"/settings-set-aside.png"_s));
        }
        box->close();
        // The QPointer turns null when the box is destroyed, so the check below sees the deletion
        // itself and not just the hiding.
        QApplication::processEvents();
        EXPECT_FALSE(box) << "the box deletes itself once closed";
    }
}

} // namespace
} // namespace pindra
