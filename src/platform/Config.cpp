/*
 * Answers a key from the environment first, then from a parsed file, then from the caller's
 * default. The file is read only when a lookup gets past the environment, and its table then stays
 * in the lookup object for later calls. Parsing goes from lines to assignments to unquoted values,
 * and a line that does not fit is dropped without stopping the rest. The backend address takes the
 * same path and is then checked as a URL.
 */
#include "platform/Config.h"

#include "platform/Log.h"
#include "platform/Utf8.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pindra {

namespace {

const QString kPlaceholderBackend = QStringLiteral("https://backend.invalid/");

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// Each line break is a separator of its own: "\r\n" yields an empty line
// between the two, which the caller skips.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last break is a line too, so a file without a final line break loses
    // nothing.
    lines.append(text.mid(start));
    return lines;
}

// Splits at the first "=" that ends a non-empty key; leading "=" are passed
// over, so "=A=B" is A and B. A line ending right after that "=" has no value.
std::optional<std::pair<QString, QString>> splitAssignment(const QString& line)
{
    qsizetype keyStart = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) != u'=')
            continue;
        if (i == keyStart) {
            keyStart = i + 1;
            continue;
        }
        if (i + 1 == line.size())
            return std::nullopt;
        return std::make_pair(line.mid(keyStart, i - keyStart), line.mid(i + 1));
    }
    return std::nullopt;
}

QString unquoted(const QString& value)
{
    // The same quote must stand at both ends, so "a' stays as it is. A lone quote both starts and
    // ends its value, and the size test makes it an empty string.
    for (const QChar quote : {QChar(u'"'), QChar(u'\'')}) {
        if (value.startsWith(quote) && value.endsWith(quote))
            return value.size() <= 2 ? QString() : value.mid(1, value.size() - 2);
    }
    return value;
}

std::optional<QString> readUtf8File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() hands back what it got even when a read fails, so only the error state tells a
    // cut-off file from a whole one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return decodeUtf8Strictly(bytes);
}

std::optional<QString> processEnvironment(const QString& key)
{
    const QByteArray name = key.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(name.constData()))
        return std::nullopt;
    return qEnvironmentVariable(name.constData());
}

QStringList processDotEnvCandidates()
{
    if (!QCoreApplication::instance())
        return {};
    const QString dir = QCoreApplication::applicationDirPath();
    return {QDir::cleanPath(dir + QStringLiteral("/../share/pindra/.env")), dir + QStringLiteral("/.env")};
}

} // namespace

void parseDotEnv(const QString& contents, QHash<QString, QString>& target)
{
    for (const QString& rawLine : splitLines(contents)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // FOO= gives no assignment, so the key stays absent and the caller's default applies;
        // FOO="" stores an empty string, which value() returns in place of the default.
        const auto assignment = splitAssignment(line);
        if (!assignment)
            continue;
        // Trimming comes before unquoting, so blanks inside quotes survive: A = " b " stores " b "
        // with its spaces under A.
        target.insert(assignment->first.trimmed(), unquoted(assignment->second.trimmed()));
    }
}

ConfigLookup::ConfigLookup(EnvironmentReader environment, QStringList dotEnvCandidates)
    : m_environment(std::move(environment))
    , m_candidates(std::move(dotEnvCandidates))
{
}

QString ConfigLookup::value(const QString& key, const QString& defaultValue)
{
    if (const std::optional<QString> fromEnvironment = m_environment(key);
        fromEnvironment && !fromEnvironment->isEmpty())
        return *fromEnvironment;
    // Loaded once, also when empty: an edited or added file waits for the next start.
    if (!m_dotEnvCache)
        m_dotEnvCache = loadDotEnv();
    const auto found = m_dotEnvCache->constFind(key);
    return found != m_dotEnvCache->constEnd() ? *found : defaultValue;
}

QHash<QString, QString> ConfigLookup::loadDotEnv() const
{
    QHash<QString, QString> values;
    for (const QString& candidate : m_candidates) {
        if (!QFileInfo(candidate).isFile())
            continue;
        // A file that cannot be read or decoded passes the turn to the next candidate, but one
        // that reads ends the search even without a single assignment: files are not merged.
        const std::optional<QString> contents = readUtf8File(candidate);
        if (!contents)
            continue;
        parseDotEnv(*contents, values);
        break;
    }
    return values;
}

ConfigLookup& ConfigLookup::process()
{
    // The candidates are fixed at the first call. One made before the application object exists
    // gets an empty list, and no file is then consulted for the rest of the process.
    static ConfigLookup lookup(processEnvironment, processDotEnvCandidates());
    return lookup;
}

QString configValue(const QString& key, const QString& defaultValue)
{
    return ConfigLookup::process().value(key, defaultValue);
}

QUrl backendURL(ConfigLookup& lookup)
{
    const QString text = lookup.value(QStringLiteral("BACKEND_URL"), QString());
    if (text.isEmpty()) {
        logError(QStringLiteral("BACKEND_URL is not configured"));
        return QUrl(kPlaceholderBackend);
    }
    const QUrl url(text, QUrl::StrictMode);
    // Strict parsing alone is not enough: "example.org" is a valid relative URL with neither
    // scheme nor host.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return QUrl(kPlaceholderBackend);
    return url;
}

QUrl backendURL()
{
    return backendURL(ConfigLookup::process());
}

} // namespace pindra
