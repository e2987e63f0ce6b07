#include "platform/AtomicFile.h"

#include "platform/FileDescriptorIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace pindra {

namespace {

Error fileError(int errorNumber, const QString& what, const QString& path)
{
    return Error{QString::fromLatin1(kFileErrorDomain), errorNumber,
                 QStringLiteral("%1 \"%2\": %3").arg(what, path, qt_error_string(errorNumber))};
}

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
public:
    TemporaryFile(int fd, QByteArray path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    const QByteArray& path() const { return m_path; }
    // Closes the descriptor; the error of close() counts, as it may report
    // a write that failed late (NFS, quotas).
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void release() { m_path.clear(); }

private:
    int m_fd;
    QByteArray m_path;
};

void syncFolder(const QByteArray& folder)
{
    // Makes the rename itself durable. Some file systems cannot sync a
    // folder; the file's data is already on disk then, so this is best effort.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Status writeFileAtomically(const QString& path, const QByteArray& data, mode_t mode)
{
    return writeFileAtomically(
        path, [&](const ByteSink& write) { return write(data) ? Status{} : Status(Error{}); }, mode);
}

Status writeFileAtomically(const QString& path, const std::function<Status(const ByteSink&)>& produce, mode_t mode)
{
    // A symbolic link (a dotfile kept in a repository) stays a link: its
    // target is replaced instead.
    const QFileInfo given(path);
    const QString resolved = given.isSymLink() ? given.canonicalFilePath() : QString();
    const QFileInfo target(resolved.isEmpty() ? path : resolved);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    QByteArray pattern = folder + "/." + QFile::encodeName(target.fileName()) + ".tmp-XXXXXX";

    // mkostemp creates the file with mode 0600, so nobody else can open it
    // while it is being written; fchmod then sets the exact final mode.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fileError(errno, QStringLiteral("Could not create a temporary file for"), path);
    TemporaryFile temporary(fd, pattern);

    if (::fchmod(fd, mode) != 0)
        return fileError(errno, QStringLiteral("Could not set the mode of"), path);
    int writeError = 0;
    const Status produced = produce([&](QByteArrayView piece) {
        if (writeError == 0 && !writeAll(fd, piece))
            writeError = errno ? errno : EIO;
        return writeError == 0;
    });
    if (writeError != 0)
        return fileError(writeError, QStringLiteral("Could not write"), path);
    if (!produced.ok())
        return produced;
    if (::fsync(fd) != 0)
        return fileError(errno, QStringLiteral("Could not flush"), path);
    if (temporary.close() != 0)
        return fileError(errno, QStringLiteral("Could not write"), path);
    if (::rename(temporary.path().constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return fileError(errno, QStringLiteral("Could not replace"), path);
    temporary.release();

    syncFolder(folder);
    return {};
}

Result<QString> setFileAside(const QString& path, Date now)
{
    const QString stamp = now.toDateTime().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    const QByteArray source = QFile::encodeName(path);

    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate = attempt == 0 ? base : base + QLatin1Char('-') + QString::number(attempt);
        const QByteArray destination = QFile::encodeName(candidate);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return fileError(errno, QStringLiteral("Could not set aside"), path);

        // The file system cannot rename without replacing: check first.
        struct stat existing;
        if (::lstat(destination.constData(), &existing) == 0)
            continue;
        if (::rename(source.constData(), destination.constData()) == 0)
            return candidate;
        return fileError(errno, QStringLiteral("Could not set aside"), path);
    }
    return fileError(EEXIST, QStringLiteral("Could not set aside"), path);
}

Status createFolder(const QString& path, mode_t mode)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString prefix;
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray encoded = QFile::encodeName(prefix);
        if (::mkdir(encoded.constData(), mode) == 0) {
            // The umask may have narrowed the mode; the caller's mode holds.
            ::chmod(encoded.constData(), mode);
            continue;
        }
        if (errno != EEXIST)
            return fileError(errno, QStringLiteral("Could not create the folder"), prefix);
        struct stat existing;
        if (::stat(encoded.constData(), &existing) != 0)
            return fileError(errno, QStringLiteral("Could not create the folder"), prefix);
        if (!S_ISDIR(existing.st_mode))
            return fileError(ENOTDIR, QStringLiteral("Could not create the folder"), prefix);
    }
    return {};
}

Result<QByteArray> readFileContents(const QString& path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fileError(errno, QStringLiteral("Could not open"), path);

    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        const int statError = errno;
        ::close(fd);
        return fileError(statError, QStringLiteral("Could not open"), path);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        const int kind = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return Error{QString::fromLatin1(kFileErrorDomain), kind,
                     QStringLiteral("Could not open \"%1\": not a regular file").arg(path)};
    }

    // Read straight into one buffer of the file's size; keep going past it
    // in case the file grew meanwhile.
    qsizetype capacity = info.st_size > 0 ? qsizetype(info.st_size) : 0;
    QByteArray contents(capacity + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        const qsizetype room = contents.size() - used;
        const qsizetype count = readFully(fd, contents.data() + used, room);
        if (count < 0) {
            const int readError = errno;
            ::close(fd);
            return fileError(readError, QStringLiteral("Could not read"), path);
        }
        used += count;
        if (count < room)
            break;
        contents.resize(contents.size() * 2 + 65536);
    }
    contents.truncate(used);
    ::close(fd);
    return contents;
}

int removeStaleTemporaryFiles(const QString& folder)
{
    // The name mkostemp gives in writeFileAtomically: six random characters.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.tmp-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        struct stat info = {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace pindra
