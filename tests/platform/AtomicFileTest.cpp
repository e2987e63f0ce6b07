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
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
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
}

} // namespace
} // namespace pindra
