/*
 * Checks how desktop entries are parsed, gathered into an index and matched to windows. Parsing
 * and the choice of folders are tested alone, on plain text and a map of variables. The other
 * tests fill two temporary folders, a user one ahead of a system one, and build an index over
 * them. Entries are written first and the index is built after; once isStale() reports a change, a
 * new index has to be built to see it.
 */
#include "platform/linux/DesktopEntryIndex.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Supplies the group header and type without which parse() gives no entry. The body may open
// further groups after its own keys.
QByteArray entryText(const QByteArray& body)
{
    return "[Desktop Entry]\nType=Application\n" + body;
}

TEST(DesktopEntryParseTest, ReadsTheFieldsOfAnApplication)
{
    struct Case {
        const char* what;
        QByteArray contents;
        QString language;
        std::optional<DesktopEntry> expected;
    };
    // Builds the expected entry with the id that is passed to parse() below. The executable is the
    // last part of the program path, so /opt/a/bin/app-bin gives app-bin, and an empty program
    // gives an empty name.
    const auto entry = [](QString name, QString program = {}, QString wmClass = {}) {
        DesktopEntry e;
        e.id = u"app"_s;
        e.name = std::move(name);
        e.program = std::move(program);
        e.executable = QFileInfo(e.program).fileName();
        e.startupWMClass = std::move(wmClass);
        return e;
    };
    // Names are tried from the most to the least specific locale, leaving out the encoding:
    // en_GB.UTF-8 takes Name[en_GB] before Name[en], de_CH falls back to Name[de], and fr_FR ends
    // at the plain Name. The program is the first word of Exec after env and its assignments,
    // without arguments or codes such as %F. Quotes keep a path with blanks in one piece.
    const std::vector<Case> cases = {
        {"plain", entryText("Name=Editor\nExec=/usr/bin/editor %F\nStartupWMClass=EditorWin\n"), u"C"_s,
         entry(u"Editor"_s, u"/usr/bin/editor"_s, u"EditorWin"_s)},
        {"country before language", entryText("Name=Colour\nName[en]=Color\nName[en_GB]=Colour GB\n"), u"en_GB.UTF-8"_s,
         entry(u"Colour GB"_s)},
        {"language when the country has none", entryText("Name=Files\nName[de]=Dateien\n"), u"de_CH.UTF-8"_s,
         entry(u"Dateien"_s)},
        {"modifier", entryText("Name=Files\nName[sr]=Datoteke\nName[sr@latin]=Fajlovi\n"), u"sr_RS@latin"_s,
         entry(u"Fajlovi"_s)},
        {"untranslated language", entryText("Name=Files\nName[de]=Dateien\n"), u"fr_FR"_s, entry(u"Files"_s)},
        {"escapes", entryText("Name=Two\\sWords\\\\\n"), {}, entry(u"Two Words\\"_s)},
        {"env and its variables skipped",
         entryText("Name=A\nExec=env LANG=C GDK_BACKEND=x11 /opt/a/bin/app-bin --new\n"),
         {},
         entry(u"A"_s, u"/opt/a/bin/app-bin"_s)},
        {"quoted program",
         entryText("Name=A\nExec=\"/opt/My App/run me\" %u\n"),
         {},
         entry(u"A"_s, u"/opt/My App/run me"_s)},
        {"first key counts, other groups ignored",
         entryText("Name=Main\nName=Second\n\n[Desktop Action new]\nName=New Window\nExec=other\n"),
         {},
         entry(u"Main"_s)},
        {"a link is no application",
         "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.com\n",
         {},
         std::nullopt},
        {"hidden", entryText("Name=Gone\nHidden=true\n"), {}, std::nullopt},
        {"no name", entryText("Exec=tool\n"), {}, std::nullopt},
        {"keys outside the group", "Name=Loose\n[Other]\nType=Application\nName=X\n", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntryIndex::parse(c.contents, u"app"_s, c.language), c.expected) << c.what;
    }

    // NoDisplay keeps the entry and only flags it, whereas Hidden=true makes parse() return
    // nothing. The closing semicolon of the list must not add an empty category.
    const auto terminal = DesktopEntryIndex::parse(
        entryText("Name=T\nCategories=System;TerminalEmulator;\nNoDisplay=true\nIcon=term\n"), u"app"_s, {});
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->categories, (QStringList{u"System"_s, u"TerminalEmulator"_s}));
    EXPECT_TRUE(terminal->noDisplay);
    EXPECT_EQ(terminal->icon, u"term"_s);
}

TEST(DesktopEntryIndexTest, FoldersFollowTheXdgVariables)
{
    struct Case {
        QHash<QString, QString> environment;
        QStringList expected;
    };
    // The user's folder comes first, since earlier folders take precedence in the index. Unset
    // variables fall back to the standard folders. In "/a/:relative:/b" the relative part is
    // dropped and the slash after /a is not doubled.
    const std::vector<Case> cases = {
        {{{u"HOME"_s, u"/home/u"_s}},
         {u"/home/u/.local/share/applications"_s, u"/usr/local/share/applications"_s, u"/usr/share/applications"_s}},
        {{{u"HOME"_s, u"/home/u"_s}, {u"XDG_DATA_HOME"_s, u"/data"_s}, {u"XDG_DATA_DIRS"_s, u"/a/:relative:/b"_s}},
         {u"/data/applications"_s, u"/a/applications"_s, u"/b/applications"_s}},
    };
    for (const Case& c : cases) {
        const auto environment = [&](const QString& name) -> std::optional<QString> {
            if (!c.environment.contains(name))
                return std::nullopt;
            return c.environment.value(name);
        };
        EXPECT_EQ(DesktopEntryIndex::applicationFolders(environment), c.expected);
    }
}

class DesktopEntryIndexFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Only the paths are set here. Each folder comes into being with the first write() to it,
        // so an index may be built over folders that do not exist yet.
        m_user = m_root.filePath(u"home/applications"_s);
        m_system = m_root.filePath(u"usr/applications"_s);
    }

    void write(const QString& folder, const QString& relativePath, const QByteArray& body)
    {
        // The path may contain subfolders, which are created along the way.
        const QString path = folder + u'/' + relativePath;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        test::writePlain(path, entryText(body));
    }

    // Every call reads the folders anew. The order of the two decides which one wins for the same
    // id, and the German locale makes Name[de] count.
    DesktopEntryIndex index() const { return DesktopEntryIndex({m_user, m_system}, u"de_DE.UTF-8"_s); }

    QTemporaryDir m_root;
    QString m_user;
    QString m_system;
};

TEST_F(DesktopEntryIndexFolderTest, IdsComeFromFileNamesAndSubFolders)
{
    write(m_system, u"org.gnome.TextEditor.desktop"_s, "Name=Text Editor\nName[de]=Texteditor\n");
    write(m_system, u"kde/konsole.desktop"_s, "Name=Konsole\n");
    write(m_system, u"vendor/tools/grep.desktop"_s, "Name=Grep\n");
    // Left out for its suffix, although its contents would parse as an entry.
    write(m_system, u"notes.txt"_s, "Name=Not an entry\n");

    const DesktopEntryIndex found = index();
    QStringList ids;
    for (const DesktopEntry& e : found.entries())
        ids << e.id;
    // Slashes in the path below the folder become dashes, so vendor/tools/grep.desktop is
    // vendor-tools-grep. The order is compared too: kde-konsole comes first although it was
    // written second.
    EXPECT_EQ(ids, (QStringList{u"kde-konsole"_s, u"org.gnome.TextEditor"_s, u"vendor-tools-grep"_s}));
    ASSERT_NE(found.entry(u"org.gnome.TextEditor"_s), nullptr);
    EXPECT_EQ(found.entry(u"org.gnome.TextEditor"_s)->name, u"Texteditor"_s);
    EXPECT_EQ(found.entry(u"missing"_s), nullptr);
}

TEST_F(DesktopEntryIndexFolderTest, EarlierFoldersHideLaterOnes)
{
    write(m_system, u"firefox.desktop"_s, "Name=Firefox ESR\n");
    write(m_user, u"firefox.desktop"_s, "Name=My Firefox\n");
    write(m_system, u"xterm.desktop"_s, "Name=XTerm\n");
    // parse() returns nothing for this entry, yet its id must still block the system's xterm.
    // Skipping it like a broken file would bring the system entry back.
    write(m_user, u"xterm.desktop"_s, "Name=XTerm\nHidden=true\n");

    const DesktopEntryIndex found = index();
    ASSERT_NE(found.entry(u"firefox"_s), nullptr);
    EXPECT_EQ(found.entry(u"firefox"_s)->name, u"My Firefox"_s);
    EXPECT_EQ(found.entry(u"xterm"_s), nullptr);
}

TEST_F(DesktopEntryIndexFolderTest, WindowsMatchByWmClassThenIdThenProgram)
{
    // Claims the class Thunderbird, which is also the id and program of the next entry when case
    // is ignored. The first case below therefore fails if the id or program is tried before
    // StartupWMClass.
    write(m_system, u"org.example.Mail.desktop"_s, "Name=Mail\nExec=mailer\nStartupWMClass=Thunderbird\n");
    write(m_system, u"thunderbird.desktop"_s, "Name=Thunderbird\nExec=thunderbird\n");
    write(m_system, u"Gimp.desktop"_s, "Name=GIMP\nExec=gimp-2.10 %U\n");
    // Its id sorts before b-shown and both run the same program, so taking the first hit would
    // pick the entry that is not meant to be shown.
    write(m_system, u"a-helper.desktop"_s, "Name=Helper\nExec=shared-bin\nNoDisplay=true\n");
    write(m_system, u"b-shown.desktop"_s, "Name=Shown\nExec=shared-bin\n");
    const DesktopEntryIndex found = index();

    struct Case {
        QString instance, windowClass, executable;
        std::optional<QString> expectedID;
    };
    // In the last case all names are empty and must match nothing, even though entries such as
    // Gimp have an empty StartupWMClass themselves.
    const std::vector<Case> cases = {
        {u"Mail"_s, u"Thunderbird"_s, u"thunderbird"_s, u"org.example.Mail"_s}, // StartupWMClass before the id
        {u"Thunderbird"_s, u"Other"_s, {}, u"org.example.Mail"_s}, // ... against the instance too
        {u"gimp"_s, u"Gimp-2.10"_s, {}, u"Gimp"_s}, // id ignoring case
        {u"x"_s, u"GIMP"_s, {}, u"Gimp"_s},
        {u"unknown"_s, u"Unknown"_s, u"gimp-2.10"_s, u"Gimp"_s}, // program
        {u"unknown"_s, u"Unknown"_s, u"shared-bin"_s, u"b-shown"_s}, // shown entries first
        {u"unknown"_s, u"Unknown"_s, u"other"_s, std::nullopt},
        {{}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const DesktopEntry* entry = found.match(c.instance, c.windowClass, c.executable);
        // A null result becomes nullopt, so "no match" can be compared like an id.
        EXPECT_EQ(entry ? std::optional<QString>(entry->id) : std::nullopt, c.expectedID)
            << c.instance.toStdString() << " / " << c.windowClass.toStdString() << " / " << c.executable.toStdString();
    }
}

TEST_F(DesktopEntryIndexFolderTest, NoticesNewEntries)
{
    write(m_system, u"one.desktop"_s, "Name=One\n");
    write(m_system, u"sub/two.desktop"_s, "Name=Two\n");
    // File times have a coarse grain on some file systems: the folders are
    // dated an hour back, so the change below gives them another time.
    for (const QString& folder : {m_system, m_system + u"/sub"_s}) {
        // The two times are last access and last modification. They are set after the writes,
        // which would update the folder again, and before the index is built.
        const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), anHourAgo, 0), 0);
    }
    const DesktopEntryIndex found = index();
    EXPECT_FALSE(found.isStale());

    // A new file changes the time of sub alone, not of the folder above it, so the index has to
    // keep track of subfolders as well.
    write(m_system, u"sub/three.desktop"_s, "Name=Three\n");
    EXPECT_TRUE(found.isStale());
    EXPECT_NE(index().entry(u"sub-three"_s), nullptr);

    // The first index is stale already and could not show anything more. This one is built while
    // the user folder is still missing, and the write below creates it.
    const DesktopEntryIndex again = index();
    write(m_user, u"four.desktop"_s, "Name=Four\n");
    EXPECT_TRUE(again.isStale()) << "a folder that appeared";
}

} // namespace
} // namespace pindra
