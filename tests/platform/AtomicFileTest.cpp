#include "platform/AtomicFile.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

namespace pindra {
namespace {

using test::contentsOf;
using test::modeOf;
using test::writePlain;

// "a, b": readable when a test fails.
std::string entriesOf(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join(QStringLiteral(", "))
        .toStdString();
}

class AtomicFileTest : public ::testing::Test {
protected:
    QString at(const QString& name) const { return m_folder.filePath(name); }
    QString folder() const { return m_folder.path(); }

    QTemporaryDir m_folder;
};

TEST_F(AtomicFileTest, ReplacesAWorldReadableFileWithAPrivateOneAndLeavesNothingElse)
{
    const QString path = at(QStringLiteral("history.json"));
    writePlain(path, "old contents, longer than the new ones");
    ::chmod(QFile::encodeName(path).constData(), 0644);

    const QByteArray data("new\0bytes", 9);
    const Status status = writeFileAtomically(path, data);

    ASSERT_TRUE(status.ok()) << status.error().description.toStdString();
    EXPECT_EQ(contentsOf(path), data);
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(entriesOf(folder()), "history.json");
}

TEST_F(AtomicFileTest, GivesTheRequestedModeWhateverTheUmask)
{
    const mode_t previous = ::umask(077);
    const Status status = writeFileAtomically(at(QStringLiteral("shared.txt")), "x", 0644);
    ::umask(previous);

    ASSERT_TRUE(status.ok());
    EXPECT_EQ(modeOf(at(QStringLiteral("shared.txt"))), mode_t(0644));
}

TEST_F(AtomicFileTest, WritesThroughASymbolicLinkAndKeepsIt)
{
    QDir(folder()).mkdir(QStringLiteral("dotfiles"));
    const QString real = at(QStringLiteral("dotfiles/defaults.json"));
    const QString link = at(QStringLiteral("defaults.json"));
    writePlain(real, "old");
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(writeFileAtomically(link, "new").ok());

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentsOf(real), "new");
    EXPECT_EQ(entriesOf(at(QStringLiteral("dotfiles"))), "defaults.json");
}

TEST_F(AtomicFileTest, FailureNamesTheCauseAndLeavesNoTemporaryFile)
{
    writePlain(at(QStringLiteral("plain-file")), "not a folder");
    QDir(folder()).mkdir(QStringLiteral("occupied"));
    writePlain(at(QStringLiteral("occupied/inside")), "kept");

    struct Case {
        QString path;
        int code;
    };
    const Case cases[] = {
        // The temporary file cannot even be created.
        {at(QStringLiteral("plain-file/target.json")), ENOTDIR},
        // The temporary file is written, then the rename fails: it must go.
        {at(QStringLiteral("occupied")), EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Status status = writeFileAtomically(c.path, "data");
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().code, c.code);
        EXPECT_TRUE(status.error().description.contains(c.path));
        EXPECT_TRUE(status.error().description.contains(qt_error_string(c.code)));
    }
    EXPECT_EQ(entriesOf(folder()), "occupied, plain-file");
    EXPECT_EQ(entriesOf(at(QStringLiteral("occupied"))), "inside");
}

TEST_F(AtomicFileTest, SetAsideKeepsTheBytesUnderATimestampedName)
{
    const QString path = at(QStringLiteral("history.json"));
    const Date now = Date::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 15, 0, 450), Qt::UTC));

    writePlain(path, "first unreadable");
    const Result<QString> first = setFileAside(path, now);
    writePlain(path, "second unreadable");
    const Result<QString> second = setFileAside(path, now);
    writePlain(path, "third unreadable");
    const Result<QString> third = setFileAside(path, now);

    ASSERT_TRUE(first.ok() && second.ok() && third.ok());
    EXPECT_EQ(first->toStdString(), at(QStringLiteral("history.json.unreadable-20261214T081500Z")).toStdString());
    EXPECT_EQ(second->toStdString(), at(QStringLiteral("history.json.unreadable-20261214T081500Z-1")).toStdString());
    EXPECT_EQ(third->toStdString(), at(QStringLiteral("history.json.unreadable-20261214T081500Z-2")).toStdString());
    EXPECT_EQ(contentsOf(*first), "first unreadable");
    EXPECT_EQ(contentsOf(*second), "second unreadable");
    EXPECT_EQ(contentsOf(*third), "third unreadable");
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AtomicFileTest, SetAsideOfAMissingFileFails)
{
    const Result<QString> result = setFileAside(at(QStringLiteral("absent.json")), Date());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ENOENT);
}

TEST_F(AtomicFileTest, CreateFolderMakesPrivateFoldersAndRefusesAFileInTheWay)
{
    const QString nested = at(QStringLiteral("a/b/c"));
    ASSERT_TRUE(createFolder(nested).ok());
    EXPECT_EQ(modeOf(at(QStringLiteral("a"))), mode_t(0700));
    EXPECT_EQ(modeOf(nested), mode_t(0700));
    EXPECT_TRUE(createFolder(nested).ok());

    writePlain(at(QStringLiteral("file")), "x");
    const Status blocked = createFolder(at(QStringLiteral("file/sub")));
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().code, ENOTDIR);
}

TEST_F(AtomicFileTest, ReadingTellsAMissingFileFromAnUnreadableOne)
{
    const Result<QByteArray> missing = readFileContents(at(QStringLiteral("absent")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);

    const Result<QByteArray> folderRead = readFileContents(folder());
    ASSERT_FALSE(folderRead.ok());
    EXPECT_EQ(folderRead.error().code, EISDIR);

    writePlain(at(QStringLiteral("data")), QByteArray("a\0b", 3));
    const Result<QByteArray> data = readFileContents(at(QStringLiteral("data")));
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(*data, QByteArray("a\0b", 3));

    // A FIFO nobody writes to is refused at once instead of waiting.
    const QString fifo = at(QStringLiteral("history.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Result<QByteArray> fifoRead = readFileContents(fifo);
    ASSERT_FALSE(fifoRead.ok());
    EXPECT_EQ(fifoRead.error().code, EINVAL);
    EXPECT_NE(fifoRead.error().description.indexOf(QStringLiteral("not a regular file")), -1);

    // A link to a regular file is read through.
    ASSERT_TRUE(QFile::link(at(QStringLiteral("data")), at(QStringLiteral("link"))));
    EXPECT_EQ(readFileContents(at(QStringLiteral("link"))).value(), QByteArray("a\0b", 3));
}

TEST_F(AtomicFileTest, StaleTemporaryFilesOfTheWriterAreRemovedAndNothingElse)
{
    const QStringList stale = {".history.json.tmp-a1B2c3", ".flavors_X.bin.tmp-ZZZZZZ", ".history.json.bak.tmp-000abc"};
    const QStringList kept = {
        "history.json", // the files themselves
        ".history.json.tmp-short", // not the writer's six characters
        "history.json.tmp-a1B2c3", // not hidden
        ".tmp-a1B2c3", // no name before it
        ".history.json.tmp-a1B2c3.keep",
    };
    for (const QString& name : stale + kept)
        writePlain(at(name), "x");
    // A folder or a link of that name is not ours to remove.
    ASSERT_TRUE(QDir().mkdir(at(QStringLiteral(".folder.tmp-abcdef"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("history.json")), at(QStringLiteral(".link.tmp-abcdef"))));
    // A file written now is no stale one, and the writer leaves nothing behind.
    ASSERT_TRUE(writeFileAtomically(at(QStringLiteral("history.json")), "new").ok());

    EXPECT_EQ(removeStaleTemporaryFiles(folder()), 3);

    EXPECT_EQ(entriesOf(folder()),
              ".folder.tmp-abcdef, .history.json.tmp-a1B2c3.keep, .history.json.tmp-short, .link.tmp-abcdef, "
              ".tmp-a1B2c3, history.json, history.json.tmp-a1B2c3");
    EXPECT_EQ(contentsOf(at(QStringLiteral("history.json"))), "new");
}

} // namespace
} // namespace pindra
