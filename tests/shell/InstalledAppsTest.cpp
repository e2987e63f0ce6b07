/*
 * Checks how desktop entry files become a sorted list of applications and how an icon is found for
 * one of them. The base fixture lays out a user and a system folder in a temporary directory. The
 * tests fill these with entries, then call the scan directly, go through the provider that runs it
 * on a worker, or build an index for icon lookup. Entries have to be on disk before the scan or
 * the index that should see them. The icon tests recognise a result by its colour, and they share
 * the process-wide window icon, which is cleared after each of them.
 */
#include "shell/AppIconView.h"
#include "shell/InstalledApps.h"
#include "platform/fake/FakeWorkspace.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Joins name and identifier into one string per application, so a single list comparison checks
// content and order together. An entry zeal.desktop with Name=alpha comes out as "alpha=zeal".
QStringList namesOf(const QList<AppInfo>& apps)
{
    QStringList names;
    for (const AppInfo& app : apps)
        names << app.name + u'=' + app.id;
    return names;
}

// An empty id leaves bundleIdentifier unset instead of storing an empty string, which is how a
// window without an identifier is modelled.
RunningApplication running(const QString& id, const QString& name, bool regular = true)
{
    RunningApplication app;
    if (!id.isEmpty())
        app.bundleIdentifier = id;
    app.localizedName = name;
    app.isRegular = regular;
    return app;
}

// Both folders live under one QTemporaryDir, which is removed with the fixture, so no entry leaks
// from one test into the next or comes from the machine running the tests.
class InstalledAppsTest : public ::testing::Test {
protected:
    QString userFolder() const { return dir.path() + u"/home/applications"_s; }
    QString systemFolder() const { return dir.path() + u"/usr/applications"_s; }
    // The user folder comes first. UsersOwnCopyWinsOverTheSystemOne passes the folders in this
    // order and expects the first one's entry to be kept.
    QStringList folders() const { return {userFolder(), systemFolder()}; }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folders.
        ASSERT_TRUE(QDir().mkpath(userFolder()));
        ASSERT_TRUE(QDir().mkpath(systemFolder()));
    }

    // Adds the group header and Type itself, so body holds just the further keys, each ended by a
    // newline. The parent folder is created when needed, which lets a test place an entry outside
    // the scanned folders. The returned path is what AppInfo::url is compared with.
    QString writeEntry(const QString& folder, const QString& id, const QByteArray& body)
    {
        const QString path = folder + u'/' + id + u".desktop"_s;
        QDir().mkpath(QFileInfo(path).path());
        test::writePlain(path, "[Desktop Entry]\nType=Application\n" + body);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(InstalledAppsTest, ScanListsApplicationsSortedAndLeavesHelpersOut)
{
    // Three of these seven files belong in the list. The others drop out for NoDisplay, for a
    // helper identifier or name, or for being a Link and not an Application.
    writeEntry(systemFolder(), u"org.gnome.TextEditor"_s, "Name=Text Editor\nIcon=org.gnome.TextEditor\n");
    writeEntry(systemFolder(), u"firefox"_s, "Name=Firefox\n");
    // The lower-case name under a late identifier pins down the sort key. Sorting by identifier
    // would put zeal last, and a case-sensitive sort would put "Firefox" before "alpha", since
    // capitals have the lower code points.
    writeEntry(systemFolder(), u"zeal"_s, "Name=alpha\n");
    writeEntry(systemFolder(), u"hidden-helper"_s, "Name=Portal\nNoDisplay=true\n");
    writeEntry(systemFolder(), u"com.example.Helper"_s, "Name=Example Helper\n");
    // The name "Web" gives no hint of a helper, so the identifier has to be what excludes this
    // entry.
    writeEntry(systemFolder(), u"com.apple.WebKit.Networking"_s, "Name=Web\n");
    test::writePlain(systemFolder() + u"/site.desktop"_s, "[Desktop Entry]\nType=Link\nName=Site\nURL=https://x\n");

    const QList<AppInfo> apps = scanInstalledApps(folders(), {}, {});
    EXPECT_EQ(namesOf(apps),
              (QStringList{u"alpha=zeal"_s, u"Firefox=firefox"_s, u"Text Editor=org.gnome.TextEditor"_s}));
    EXPECT_EQ(apps.last().bundleIdentifier, u"org.gnome.TextEditor"_s);
    EXPECT_EQ(apps.last().iconName, u"org.gnome.TextEditor"_s);
    EXPECT_EQ(apps.last().url, systemFolder() + u"/org.gnome.TextEditor.desktop"_s);
}

TEST_F(InstalledAppsTest, UsersOwnCopyWinsOverTheSystemOne)
{
    // The system copy is written first, and both files share the identifier firefox, so exactly
    // one may remain. The url check shows that the whole entry comes from the user folder, not
    // just its name.
    writeEntry(systemFolder(), u"firefox"_s, "Name=Firefox\n");
    writeEntry(userFolder(), u"firefox"_s, "Name=My Firefox\n");
    const QList<AppInfo> apps = scanInstalledApps(folders(), {}, {});
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps.first().name, u"My Firefox"_s);
    EXPECT_EQ(apps.first().url, userFolder() + u"/firefox.desktop"_s);
}

TEST_F(InstalledAppsTest, RunningRegularApplicationsJoinWithoutReplacingScannedOnes)
{
    writeEntry(systemFolder(), u"firefox"_s, "Name=Firefox\n");
    // Each window covers one rule of the merge. Firefox is already scanned, so "Firefox Nightly"
    // is ignored. A helper identifier is accepted here although a scan would drop it. The
    // non-regular window and the one without an identifier are left out. An empty name is replaced
    // by the identifier, giving "bare=bare".
    const QList<RunningApplication> windows = {
        running(u"firefox"_s, u"Firefox Nightly"_s),
        running(u"AppImageTool"_s, u"Tool"_s),
        running(u"com.example.Helper"_s, u"Helper Window"_s),
        running(u"plank"_s, u"Dock"_s, false),
        running({}, u"Nameless"_s),
        running(u"bare"_s, QString()),
    };
    const QList<AppInfo> apps = scanInstalledApps(folders(), {}, windows);
    EXPECT_EQ(namesOf(apps), (QStringList{u"bare=bare"_s, u"Firefox=firefox"_s, u"Helper Window=com.example.Helper"_s,
                                          u"Tool=AppImageTool"_s}));
    // An application known just from its window has no entry file, hence no url. The loop would
    // pass silently if AppImageTool were absent, but the list comparison above has already shown
    // it is there.
    for (const AppInfo& app : apps) {
        if (app.id == u"AppImageTool") {
            EXPECT_TRUE(app.url.isEmpty());
        }
    }
}

TEST_F(InstalledAppsTest, MissingFoldersGiveAnEmptyList)
{
    EXPECT_TRUE(scanInstalledApps({dir.path() + u"/none"_s}, {}, {}).isEmpty());
}

TEST_F(InstalledAppsTest, AppInfoEqualityIsByIdentifier)
{
    // The first two share an identifier but differ in name and path, and must be equal with equal
    // hashes, as QHash and QSet require. The third has the first one's name and path under another
    // identifier and must differ.
    AppInfo a{u"x"_s, u"One"_s, u"x"_s, {}, {}, u"/a"_s};
    AppInfo b{u"x"_s, u"Two"_s, u"x"_s, {}, {}, u"/b"_s};
    AppInfo c{u"y"_s, u"One"_s, u"y"_s, {}, {}, u"/a"_s};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, c);
}

TEST_F(InstalledAppsTest, LoadScansOnceOnAWorker)
{
    writeEntry(systemFolder(), u"firefox"_s, "Name=Firefox\n");
    FakeWorkspace workspace;
    workspace.running = {running(u"tool"_s, u"Tool"_s)};
    InstalledAppsProvider provider(workspace, folders(), {});
    // The spy is connected before load(), so the signal cannot be missed however fast the scan is.
    QSignalSpy changed(&provider, &InstalledAppsProvider::installedAppsChanged);

    provider.load();
    // load() returns before the result is delivered. The provider still counts as loading until
    // wait() below runs the event loop.
    EXPECT_TRUE(provider.isLoading());
    // A second call while the first scan runs starts nothing.
    provider.load();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(provider.isLoading());
    EXPECT_TRUE(provider.hasLoaded());
    EXPECT_EQ(namesOf(provider.installedApps()), (QStringList{u"Firefox=firefox"_s, u"Tool=tool"_s}));

    // Loaded once per run: new entries are not picked up.
    writeEntry(systemFolder(), u"gimp"_s, "Name=GIMP\n");
    provider.load();
    EXPECT_FALSE(provider.isLoading());
    // Running the event loop for 50 ms gives an unwanted second scan the chance to report. The
    // count staying at 1 then means that none was started.
    QTest::qWait(50);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(provider.installedApps().size(), 2);
}

TEST_F(InstalledAppsTest, AddAppKeepsTheListSortedAndUnique)
{
    writeEntry(systemFolder(), u"firefox"_s, "Name=Firefox\n");
    FakeWorkspace workspace;
    InstalledAppsProvider provider(workspace, folders(), {});
    QSignalSpy changed(&provider, &InstalledAppsProvider::installedAppsChanged);
    // The list is loaded first, so that addApp() has to insert into existing content and keep it
    // in order.
    provider.load();
    ASSERT_TRUE(changed.wait(5000));

    // The entry lies outside the scanned folders, so addApp() alone can bring it in. Its
    // lower-case name must sort before "Firefox", and an Icon path with no file behind it must not
    // cause a refusal.
    const QString picked = writeEntry(dir.path() + u"/elsewhere"_s, u"org.example.Atlas"_s,
                                      "Name=atlas\nIcon=/none.png\n");
    const auto added = provider.addApp(picked);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->id, u"org.example.Atlas"_s);
    EXPECT_EQ(added->url, picked);
    EXPECT_EQ(namesOf(provider.installedApps()), (QStringList{u"atlas=org.example.Atlas"_s, u"Firefox=firefox"_s}));

    // Again: its info, the list unchanged.
    const int changes = changed.count();
    ASSERT_TRUE(provider.addApp(picked));
    EXPECT_EQ(provider.installedApps().size(), 2);
    EXPECT_EQ(changed.count(), changes);

    // Helpers, hidden entries and files that are no entries are refused.
    const QString helper = writeEntry(dir.path() + u"/elsewhere"_s, u"com.example.Helper"_s, "Name=H\n");
    const QString hidden = writeEntry(dir.path() + u"/elsewhere"_s, u"quiet"_s, "Name=Q\nNoDisplay=true\n");
    test::writePlain(dir.path() + u"/notes.txt"_s, "[Desktop Entry]\nType=Application\nName=N\n");
    // The text file has the contents of a valid entry, so its refusal rests on the file name. The
    // last path does not exist at all.
    for (const QString& path : {helper, hidden, dir.path() + u"/notes.txt"_s, dir.path() + u"/missing.desktop"_s})
        EXPECT_FALSE(provider.addApp(path)) << path.toStdString();
    EXPECT_EQ(provider.installedApps().size(), 2);
}

// Gives each application a picture of one solid colour, so that the centre pixel of a returned
// icon tells which application it was found for.
class AppIconProviderTest : public InstalledAppsTest {
protected:
    // A picture file as an entry's absolute Icon.
    QString pictureFile(const QString& name, Qt::GlobalColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = dir.path() + u'/' + name + u".png"_s;
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // The requested size equals that of the pictures written above, so the colour is read without
    // scaling.
    static QRgb centreOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixel(8, 8); }

    // The window icon belongs to the application object and outlives a test. Left set, it would
    // give AMissIsNotCachedButAHitIs an icon where it first expects none.
    void TearDown() override { QGuiApplication::setWindowIcon(QIcon()); }
};

TEST_F(AppIconProviderTest, FindsTheIconByIdentifierKnownNameOrExactName)
{
    writeEntry(systemFolder(), u"org.example.Red"_s,
               "Name=Red App\nIcon=" + pictureFile(u"red"_s, Qt::red).toUtf8() + "\n");
    writeEntry(systemFolder(), u"google-chrome"_s,
               "Name=Google Chrome\nIcon=" + pictureFile(u"blue"_s, Qt::blue).toUtf8() + "\n");
    // Installed as a Flatpak under a name other than its usual one.
    writeEntry(systemFolder(), u"com.slack.Slack"_s,
               "Name=Chat\nIcon=" + pictureFile(u"green"_s, Qt::green).toUtf8() + "\n");
    const DesktopEntryIndex index(folders(), {});
    AppIconProvider icons(index);

    struct Case {
        std::optional<QString> id;
        std::optional<QString> name;
        std::optional<QRgb> colour;
    };
    // Lookup goes from the identifier to known names to the exact entry name. "unknown" matches no
    // entry, so "Google Chrome " decides, after trimming. "  CHROME" shows that known names ignore
    // case and outer spaces. "Slack" reaches com.slack.Slack although that entry is named "Chat",
    // so the match cannot come from its Name. An empty colour means that no icon is expected.
    const Case cases[] = {
        {u"org.example.Red"_s, std::nullopt, qRgb(255, 0, 0)},
        {u"unknown"_s, u"Google Chrome "_s, qRgb(0, 0, 255)},
        {std::nullopt, u"  CHROME"_s, qRgb(0, 0, 255)},
        {std::nullopt, u"Slack"_s, qRgb(0, 255, 0)},
        {std::nullopt, u"Red App"_s, qRgb(255, 0, 0)},
        // The exact-name test takes the name as it is.
        {std::nullopt, u"red app"_s, std::nullopt},
        {u"unknown"_s, u"Nothing Like It"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QIcon> icon = icons.icon(c.id, c.name);
        // Must be fatal, because the colour check below dereferences the icon whenever a colour is
        // expected.
        ASSERT_EQ(icon.has_value(), c.colour.has_value()) << c.name.value_or(u"-"_s).toStdString();
        if (c.colour) {
            EXPECT_EQ(centreOf(*icon), *c.colour) << c.name.value_or(u"-"_s).toStdString();
        }
    }
}

TEST_F(AppIconProviderTest, FallsBackToOwnIconWithoutAName)
{
    QGuiApplication::setWindowIcon(QIcon(pictureFile(u"green"_s, Qt::green)));
    const DesktopEntryIndex index(folders(), {});
    AppIconProvider icons(index);

    // The first element spells out the pair type, and the two braced ones after it convert to that
    // type. The own icon is given when there is no name, even with an identifier that matches
    // nothing, and for the application's own name, here with a leading space.
    for (const auto& [id, name] :
         {std::pair<std::optional<QString>, std::optional<QString>>{u"not.installed"_s, std::nullopt},
          {std::nullopt, std::nullopt},
          {std::nullopt, u" Pindra"_s}}) {
        const auto icon = icons.icon(id, name);
        ASSERT_TRUE(icon);
        EXPECT_EQ(centreOf(*icon), qRgb(0, 255, 0));
    }
}

TEST_F(AppIconProviderTest, AMissIsNotCachedButAHitIs)
{
    const QString red = pictureFile(u"red"_s, Qt::red);
    writeEntry(systemFolder(), u"late"_s, "Name=Late\nIcon=" + red.toUtf8() + "\n");
    const DesktopEntryIndex index(folders(), {});
    AppIconProvider icons(index);

    // Without an icon of its own yet, the application's name finds nothing...
    EXPECT_FALSE(icons.icon(std::nullopt, u"Pindra"_s));
    // ...and a later call tries again.
    QGuiApplication::setWindowIcon(QIcon(pictureFile(u"green"_s, Qt::green)));
    EXPECT_TRUE(icons.icon(std::nullopt, u"Pindra"_s));

    // A hit is looked up once and then served from the cache.
    const auto first = icons.icon(u"late"_s, std::nullopt);
    const auto again = icons.icon(u"late"_s, std::nullopt);
    ASSERT_TRUE(first && again);
    // Copies of a QIcon share their cache key, so equal keys mean that both calls returned the
    // same icon.
    EXPECT_EQ(first->cacheKey(), again->cacheKey());
    // Loading the same file afresh gives another key. This shows that the equality above comes
    // from the cache and not from the two icons having the same source.
    EXPECT_NE(iconFromIconKey(red).cacheKey(), first->cacheKey());
}

TEST_F(AppIconProviderTest, ViewClipsTheIconOrShowsThePlaceholder)
{
    // 8.8 is 22 % of 40, while the same share of 8 would be just 1.76. The expected 2.5 therefore
    // shows that small icons are rounded more strongly than in proportion.
    EXPECT_DOUBLE_EQ(AppIconView::cornerRadius(8), 2.5);
    EXPECT_DOUBLE_EQ(AppIconView::cornerRadius(40), 8.8);

    writeEntry(systemFolder(), u"red"_s, "Name=Red\nIcon=" + pictureFile(u"red"_s, Qt::red).toUtf8() + "\n");
    const DesktopEntryIndex index(folders(), {});
    AppIconProvider icons(index);

    AppIconView found(icons, u"red"_s, std::nullopt, 40);
    EXPECT_FALSE(found.showsPlaceholder());
    EXPECT_EQ(found.size(), QSize(40, 40));
    const QImage picture = found.grab().toImage();
    EXPECT_EQ(picture.pixelColor(20, 20), QColor(Qt::red));
    // The rounded corner stays clear.
    EXPECT_NE(picture.pixelColor(0, 0), QColor(Qt::red));

    // Neither the identifier nor the name matches, and a name is given, so the own-icon fallback
    // does not apply and the placeholder is left.
    AppIconView missing(icons, u"gone"_s, u"No Such App"_s, 24);
    EXPECT_TRUE(missing.showsPlaceholder());
}

} // namespace
} // namespace pindra
