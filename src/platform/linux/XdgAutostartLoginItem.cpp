/*
 * Turns start at login on and off through one desktop entry in the autostart folder. The file is
 * the only record: status parses it afresh on each call, registerItem replaces it whole and
 * unregisterItem deletes it, so a change made by another program shows up at the next status call.
 * The object itself holds just the folder and the program path, which makeLoginItem fills with the
 * user's autostart folder and the running executable.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace pindra {

namespace {

Error fileError(int code, const QString& description)
{
    return Error{QString::fromLatin1(kFileErrorDomain), code, description};
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable))
{
}

QString XdgAutostartLoginItem::defaultFolder(const AppPaths& paths)
{
    return paths.configHome() + QStringLiteral("/autostart");
}

QString XdgAutostartLoginItem::runningExecutable()
{
    // The link is resolved to the real file; if that file no longer exists the result is empty,
    // which registerItem refuses.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString XdgAutostartLoginItem::execValue(const QString& executable)
{
    // Inside the quotes ", `, $ and \ take a backslash; % is doubled because
    // Exec gives it a meaning of its own. Then the string value's own escape
    // doubles every backslash again.
    QString quoted;
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted.append(u'\\');
        if (c == u'%')
            quoted.append(u'%');
        quoted.append(c);
    }
    quoted = u'"' + quoted + u'"';
    // This must follow the loop, so that the backslashes added there are doubled too: /opt/a$b%c
    // becomes /opt/a\$b%%c in the loop and "/opt/a\\$b%%c" here. A backslash in the path itself
    // ends up as four.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_folder + QStringLiteral("/com.pindra.app.desktop");
}

LoginItemStatus XdgAutostartLoginItem::status() const
{
    // An entry that cannot be read counts the same as one that does not exist.
    const Result<QByteArray> contents = readFileContents(entryPath());
    if (!contents)
        return LoginItemStatus::NotRegistered;
    bool inMainGroup = false;
    for (const QByteArray& rawLine : contents->split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Keys count only inside the main group; the same key under another header, such as an
            // action's, is skipped.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const QByteArray key = line.left(line.indexOf('=')).trimmed();
        const QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
        // Either key switches the entry off while the file stays in place. With neither present
        // the entry is enabled, and a line without "=" matches neither test.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return LoginItemStatus::NotRegistered;
    }
    return LoginItemStatus::Enabled;
}

Status XdgAutostartLoginItem::registerItem()
{
    // Both path checks come before the folder is created, so a refused path leaves the disk
    // untouched.
    if (m_executable.isEmpty() || !m_executable.startsWith(u'/'))
        return fileError(ENOENT, QStringLiteral("The running program has no path"));
    // A line break would end the value and let the rest be read as keys.
    for (const QChar c : m_executable) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return fileError(EINVAL, QStringLiteral("The program's path holds a control character"));
    }
    if (Status made = createFolder(m_folder, 0700); !made)
        return made;
    // The text is built from scratch, so a Hidden=true in an earlier entry does not survive and
    // status reports Enabled again. The path goes in through a single arg call, which does not
    // rescan it; a second chained call could replace a "%1" within the path.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Pindra\n"
                                         "Exec=%1\n"
                                         "Icon=com.pindra.app\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(m_executable));
    return writeFileAtomically(entryPath(), entry.toUtf8(), 0644);
}

Status XdgAutostartLoginItem::unregisterItem()
{
    const QByteArray path = QFile::encodeName(entryPath());
    // An entry that is already gone counts as success, so unregistering twice is no error.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return fileError(errno, QStringLiteral("Cannot remove \"%1\": %2").arg(entryPath(), qt_error_string(errno)));
    return {};
}

std::unique_ptr<LoginItem> makeLoginItem()
{
    return std::make_unique<XdgAutostartLoginItem>(XdgAutostartLoginItem::defaultFolder(),
                                                   XdgAutostartLoginItem::runningExecutable());
}

} // namespace pindra
