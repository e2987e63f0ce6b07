/*
 * Checks where preview files are written, who may read them and how they are cleared away. The
 * fixture points PreviewFiles at a runtime folder inside a temporary directory, and the class
 * makes its own private folders there on first use. Writing returns the new file's path, or
 * nothing with a logged message when the folder or name is refused. The last test covers an
 * environment without a runtime folder, where a temporary one takes its place.
 */
#include "app/PreviewFiles.h"

#include "AppTestSupport.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

class PreviewFilesTest : public ::testing::Test {
protected:
    QString runtime() const { return dir.path() + u"/run"_s; }
    QString previews() const { return runtime() + u"/pindra/com.pindra.previews"_s; }

    // Only the runtime folder is made here; the two levels below it are left for PreviewFiles to
    // create.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(runtime())); }

    QTemporaryDir dir;
    // Built before SetUp runs, so the runtime folder does not exist yet at this point and is
    // needed only from the first call on.
    PreviewFiles files{test::environmentOf({{u"HOME"_s, dir.path()}, {u"XDG_RUNTIME_DIR"_s, runtime()}})};
};

TEST_F(PreviewFilesTest, FolderIsMadePrivateInTheRuntimeFolder)
{
    EXPECT_EQ(files.previewScratchFolder(), previews());
    // Both levels are checked, since a private folder under an open parent could be renamed or
    // replaced by others.
    EXPECT_EQ(test::modeOf(runtime() + u"/pindra"_s), 0700u);
    EXPECT_EQ(test::modeOf(previews()), 0700u);
}

TEST_F(PreviewFilesTest, WritesPrivateFilesUnderFreshNames)
{
    const auto first = files.writePreviewFile("one", u"swift"_s);
    const auto second = files.writePreviewFile("two", u"swift"_s);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The name is a UUID in upper case, in groups of 8, 4, 4, 4 and 12 hex digits, followed by the
    // extension.
    const QRegularExpression name(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.swift$"_s);
    EXPECT_TRUE(name.match(QFileInfo(*first).fileName()).hasMatch()) << first->toStdString();
    EXPECT_EQ(QFileInfo(*first).path(), previews());
    EXPECT_EQ(test::contentsOf(*first), "one");
    EXPECT_EQ(test::contentsOf(*second), "two");
    EXPECT_EQ(test::modeOf(*first), 0600u);
    // An empty extension leaves the name ending in ".".
    const auto bare = files.writePreviewFile("x", QString());
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->endsWith(u'.'));
}

TEST_F(PreviewFilesTest, ExtensionCannotLeaveTheFolder)
{
    test::LogCapture log;
    // The slashes would turn the extension into a path, so the call returns nothing and logs
    // exactly one message.
    EXPECT_FALSE(files.writePreviewFile("x", u"txt/../../escaped"_s));
    EXPECT_FALSE(QFile::exists(runtime() + u"/escaped"_s));
    ASSERT_EQ(log.entries(u"com.pindra.app"_s).size(), 1);
    EXPECT_TRUE(log.entries(u"com.pindra.app"_s).first().message.startsWith(u"Could not write preview file"_s));
}

TEST_F(PreviewFilesTest, PurgeEmptiesTheFolderAndLeavesIt)
{
    // Never made before: purging makes it, empty.
    files.purgePreviewFiles();
    EXPECT_TRUE(QDir(previews()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    ASSERT_TRUE(files.writePreviewFile("a", u"png"_s));
    // A hidden file and nested folders are included because a plain listing skips the first and a
    // simple file removal fails on the second.
    test::writePlain(previews() + u"/.hidden"_s, "h");
    ASSERT_TRUE(QDir().mkpath(previews() + u"/sub/deeper"_s));
    // A link in the folder goes; what it points to stays.
    const QString outside = dir.path() + u"/keep"_s;
    ASSERT_TRUE(QDir().mkpath(outside));
    test::writePlain(outside + u"/precious"_s, "p");
    // The first argument is the target, the second the link. Purging must remove the link itself
    // and not descend into outside.
    ASSERT_TRUE(QFile::link(outside, previews() + u"/link"_s));

    files.purgePreviewFiles();
    EXPECT_TRUE(QDir(previews()).exists());
    // QDir lists broken links only with System, so this also catches a link left behind without
    // its target.
    EXPECT_TRUE(QDir(previews()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(outside + u"/precious"_s));
}

TEST_F(PreviewFilesTest, RefusesALinkOrAFileInPlaceOfTheFolder)
{
    const QString elsewhere = dir.path() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The parent is a proper folder here, so a refusal can only come from what stands in place of
    // the last level.
    ASSERT_TRUE(QDir().mkpath(runtime() + u"/pindra"_s));

    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"link", [&] { ASSERT_TRUE(QFile::link(elsewhere, previews())); }},
        {"file", [&] { test::writePlain(previews(), "not a folder"); }},
    };
    for (const Case& c : cases) {
        // Clears what the previous case planted. For a link this removes the link and leaves
        // elsewhere alone; in the first pass there is nothing to remove.
        QFile::remove(previews());
        c.plant();
        test::LogCapture log;
        EXPECT_FALSE(files.previewScratchFolder()) << c.what;
        EXPECT_FALSE(files.writePreviewFile("x", u"txt"_s)) << c.what;
        // Nothing was written through the link, though it leads to a writable folder.
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << c.what;
        // Must stop the test when the log is empty, because first() below needs an entry.
        ASSERT_FALSE(log.entries(u"com.pindra.app"_s).isEmpty()) << c.what;
        EXPECT_TRUE(log.entries(u"com.pindra.app"_s)
                        .first()
                        .message.startsWith(u"Could not create preview scratch directory"_s));
    }
}

TEST_F(PreviewFilesTest, RefusesALinkInPlaceOfThePrivateFolder)
{
    const QString elsewhere = dir.path() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The same refusal one level higher: the link now stands in place of the parent folder.
    ASSERT_TRUE(QFile::link(elsewhere, runtime() + u"/pindra"_s));
    test::LogCapture log;
    EXPECT_FALSE(files.writePreviewFile("x", u"txt"_s));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST(PreviewFilesFallbackTest, WithoutARuntimeFolderTheNameIsUnpredictable)
{
    QTemporaryDir tmp;
    // Set after tmp is made, so the fallback folders land inside tmp and are removed with it.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    PreviewFiles first(test::environmentOf({{u"HOME"_s, tmp.path()}}));
    PreviewFiles second(test::environmentOf({{u"HOME"_s, tmp.path()}}));
    const auto a = first.previewScratchFolder();
    const auto b = second.previewScratchFolder();
    // Unset before the first ASSERT, which would return from the test on failure and leave the
    // variable pointing to a deleted folder.
    qunsetenv("TMPDIR");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(a->startsWith(tmp.path() + u"/pindra-"_s));
    // The private folder is the parent of the returned one; its name starts with "pindra-" and
    // differs between the two objects.
    EXPECT_EQ(test::modeOf(QFileInfo(*a).path()), 0700u);
    // The same folder for the whole run.
    EXPECT_EQ(first.previewScratchFolder(), a);
}

} // namespace
} // namespace pindra
