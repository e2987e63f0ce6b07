/*
 * Reads the .desktop files below the applications folders into a list sorted by id, and finds
 * entries by id or by the properties of a window. The constructor does all the reading: it walks
 * the folders in order of precedence, lets the first file of an id win and hands its bytes to
 * parse, which undoes escapes, picks the translated name and takes the program out of Exec.
 * Lookups use only that list and return pointers into it, which are valid no longer than the
 * index. isStale compares the folder times noted while reading with those on disk.
 */
#include "platform/linux/DesktopEntryIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace pindra {

namespace {

// The escapes of string values: \s \n \t \r \\.
QString unescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has nothing to escape and is kept as text.
        if (c != u'\\' || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out.append(u' ');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case '\\':
            out.append(u'\\');
            break;
        default:
            // An unknown escape keeps its backslash, so "\;" stays "\;".
            out.append(u'\\').append(next);
            break;
        }
    }
    return out;
}

// Splits an Exec value into arguments: blanks separate them, double quotes
// group them, and inside quotes a backslash escapes the next character.
QStringList execArguments(const QString& exec)
{
    // For example, "/opt/My App/run" in quotes followed by %U gives two arguments: /opt/My App/run
    // and %U. Field codes such as %U are not expanded.
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    // Tells an empty quoted argument from none at all: a pair of quotes sets it while current
    // stays empty, whereas a run of blanks adds nothing.
    bool hasArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == u'\\' && i + 1 < exec.size()) {
                current.append(exec.at(++i));
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current.append(c);
            }
        } else if (c == u'"') {
            inQuotes = true;
            hasArgument = true;
        } else if (c == u' ' || c == u'\t') {
            if (hasArgument)
                arguments.append(current);
            current.clear();
            hasArgument = false;
        } else {
            current.append(c);
            hasArgument = true;
        }
    }
    // The last argument has no blank after it to end it; one with an unclosed quote is taken here
    // too.
    if (hasArgument)
        arguments.append(current);
    return arguments;
}

// The program that Exec starts, as written there (a path or a bare name).
QString programOf(const QString& exec)
{
    const QStringList arguments = execArguments(exec);
    qsizetype i = 0;
    // Only the file name is compared, so /usr/bin/env counts as well. With "env LANG=C
    // /usr/bin/foo %U", i moves from 0 to 1, then past LANG=C to 2, and the result is
    // /usr/bin/foo.
    if (i < arguments.size() && QFileInfo(arguments.at(i)).fileName() == u"env") {
        ++i;
        while (i < arguments.size() && (arguments.at(i).contains(u'=') || arguments.at(i).startsWith(u'-')))
            ++i;
    }
    return i < arguments.size() ? arguments.at(i) : QString();
}

// The locale keys to try, most specific first: lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeKeys(const QString& language)
{
    // The modifier is cut off first because it follows the encoding; cutting at the dot first
    // would lose it. "pt_BR.UTF-8@euro" gives modifier "euro", then "pt_BR", then country "BR" and
    // rest "pt", so the keys are pt_BR@euro, pt_BR, pt@euro and pt.
    QString rest = language;
    QString modifier;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0)
        rest.truncate(dot);
    QString country;
    if (const qsizetype underscore = rest.indexOf(u'_'); underscore >= 0) {
        country = rest.mid(underscore + 1);
        rest.truncate(underscore);
    }
    // These name no language, so parse is left with the untranslated Name.
    if (rest.isEmpty() || rest == u"C" || rest == u"POSIX")
        return {};
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << rest + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        keys << rest + u'_' + country;
    if (!modifier.isEmpty())
        keys << rest + u'@' + modifier;
    keys << rest;
    return keys;
}

bool isTrue(const QString& value)
{
    return value == u"true";
}

} // namespace

DesktopEntryIndex::DesktopEntryIndex(QStringList applicationFolders, QString language)
    : m_folders(std::move(applicationFolders))
    , m_language(std::move(language))
{
    // Shared by all folders, which is what makes an earlier folder win over a later one.
    QSet<QString> seen;
    for (const QString& folder : std::as_const(m_folders)) {
        const QDir root(folder);
        if (!root.exists())
            continue;
        m_folderTimes.insert(root.absolutePath(), QFileInfo(root.absolutePath()).lastModified());
        // Sorted, so which of two files wins never depends on the file system.
        QStringList files;
        QDirIterator it(root.absolutePath(), {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            files.append(it.next());
        QDirIterator dirs(root.absolutePath(), QDir::Dirs | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (dirs.hasNext()) {
            const QString dir = dirs.next();
            // Adding a file to a sub-folder changes the time of that sub-folder, not of the root,
            // so isStale needs the times of both.
            m_folderTimes.insert(dir, QFileInfo(dir).lastModified());
        }
        files.sort();
        for (const QString& path : std::as_const(files)) {
            // For example, "kde/foo.desktop" below the root becomes the id "kde-foo".
            QString id = root.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // The id is taken before the file is opened or parsed. An entry that parse rejects,
            // such as one marked Hidden, therefore still blocks the same id in later folders.
            seen.insert(id);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Reads at most 1 MiB, which bounds the memory spent on one file.
            if (auto entry = parse(file.read(1 << 20), id, m_language)) {
                entry->path = path;
                m_entries.append(std::move(*entry));
            }
        }
    }
    // entry() does a binary search and relies on this order; match() takes the first fitting
    // entry, so the order also settles ties there.
    std::sort(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

QStringList DesktopEntryIndex::applicationFolders(const AppPaths::EnvironmentReader& environment)
{
    // The user's own folder comes first, so its entries override those of the system.
    QStringList folders{AppPaths(environment).dataHome() + QStringLiteral("/applications")};
    QString dataDirs = environment(QStringLiteral("XDG_DATA_DIRS")).value_or(QString());
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        // Relative paths are invalid in the XDG variables and ignored.
        if (QDir::isAbsolutePath(dir))
            folders.append(QDir::cleanPath(dir) + QStringLiteral("/applications"));
    }
    // Keeps the first of equal folders, so the precedence does not change.
    folders.removeDuplicates();
    return folders;
}

QString DesktopEntryIndex::messagesLanguage(const AppPaths::EnvironmentReader& environment)
{
    // The first variable with a value wins; one that is set but empty counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment(QString::fromLatin1(name)).value_or(QString());
        if (!value.isEmpty())
            return value;
    }
    return {};
}

std::optional<DesktopEntry> DesktopEntryIndex::parse(const QByteArray& contents, const QString& id,
                                                     const QString& language)
{
    // Holds the values as written, with escapes still in place; they are undone below, field by
    // field.
    QHash<QString, QString> values;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Other groups, such as those of desktop actions, can have a Name and Exec of their
            // own, which must not mix with the main ones. A second [Desktop Entry] group is
            // skipped too.
            inMainGroup = !sawMainGroup && line == u"[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without "=" and lines with nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first occurrence of a key counts.
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    if (!sawMainGroup || values.value(QStringLiteral("Type")) != u"Application"
        || isTrue(values.value(QStringLiteral("Hidden"))))
        return std::nullopt;

    DesktopEntry entry;
    entry.id = id;
    // An empty translation does not count: the search goes on to the next, less specific key and
    // at last to the plain Name.
    for (const QString& locale : localeKeys(language)) {
        const QString localized = values.value(QStringLiteral("Name[%1]").arg(locale));
        if (!localized.isEmpty()) {
            entry.name = unescapeValue(localized);
            break;
        }
    }
    if (entry.name.isEmpty())
        entry.name = unescapeValue(values.value(QStringLiteral("Name")));
    if (entry.name.isEmpty())
        return std::nullopt;
    entry.startupWMClass = unescapeValue(values.value(QStringLiteral("StartupWMClass")));
    // Two layers are undone in this order: the escapes of string values, then the quoting of Exec.
    // Four backslashes inside quotes in the file become two here and one in the argument.
    entry.program = programOf(unescapeValue(values.value(QStringLiteral("Exec"))));
    entry.executable = entry.program.isEmpty() ? QString() : QFileInfo(entry.program).fileName();
    entry.icon = unescapeValue(values.value(QStringLiteral("Icon")));
    entry.categories = values.value(QStringLiteral("Categories")).split(u';', Qt::SkipEmptyParts);
    entry.noDisplay = isTrue(values.value(QStringLiteral("NoDisplay")));
    return entry;
}

const DesktopEntry* DesktopEntryIndex::entry(const QString& id) const
{
    // Finds the first id that is not less than the wanted one, which may be a different id or the
    // end, hence the check below.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const DesktopEntry& e, const QString& key) { return e.id < key; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

const DesktopEntry* DesktopEntryIndex::match(const QString& wmInstance, const QString& wmClass,
                                             const QString& executable) const
{
    // An entry shown in menus wins over a hidden helper entry of the same program.
    const auto first = [this](auto&& predicate) -> const DesktopEntry* {
        // The first hidden match is only remembered; it is returned when the whole list has no
        // shown match.
        const DesktopEntry* hidden = nullptr;
        for (const DesktopEntry& e : m_entries) {
            if (!predicate(e))
                continue;
            if (!e.noDisplay)
                return &e;
            if (!hidden)
                hidden = &e;
        }
        return hidden;
    };
    const auto same = [](const QString& a, const QString& b, Qt::CaseSensitivity cs) {
        // An empty first value matches nothing, so entries without StartupWMClass are not found
        // for a window with an empty class.
        return !a.isEmpty() && a.compare(b, cs) == 0;
    };

    // Each round runs only when the ones before found nothing, and even a hidden entry ends the
    // search. The class goes before the instance here, but after it in the comparison with ids.
    for (const QString& name : {wmClass, wmInstance}) {
        if (auto* found = first([&](const DesktopEntry& e) { return same(e.startupWMClass, name, Qt::CaseSensitive); }))
            return found;
    }
    for (const QString& name : {wmInstance, wmClass}) {
        if (auto* found = first([&](const DesktopEntry& e) { return same(name, e.id, Qt::CaseInsensitive); }))
            return found;
    }
    // Entries without a program have an empty executable, and an empty argument would match them.
    if (!executable.isEmpty()) {
        if (auto* found = first([&](const DesktopEntry& e) { return e.executable == executable; }))
            return found;
    }
    return nullptr;
}

bool DesktopEntryIndex::isStale() const
{
    for (auto it = m_folderTimes.begin(); it != m_folderTimes.end(); ++it) {
        // A folder that has been removed has no valid time any more, so it differs from the noted
        // one as well.
        if (QFileInfo(it.key()).lastModified() != it.value())
            return true;
    }
    // A folder that appeared since.
    for (const QString& folder : m_folders) {
        // Only the top folders need this check, since a new sub-folder changes the time of its
        // parent.
        if (!m_folderTimes.contains(QDir(folder).absolutePath()) && QDir(folder).exists())
            return true;
    }
    return false;
}

} // namespace pindra
