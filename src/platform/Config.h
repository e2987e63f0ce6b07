#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pindra {

// Deployment values that are not compiled in: the process environment when
// set and not empty, else the ".env" file shipped with the application,
// else the caller's default.
QString configValue(const QString& key, const QString& defaultValue = QString());

// The ".env" grammar: KEY=VALUE lines, "#" comment lines, one pair of
// quotes removed; later keys replace earlier ones.
void parseDotEnv(const QString& contents, QHash<QString, QString>& target);

// Base URL of the hosted backend; a placeholder that serves nothing when
// BACKEND_URL is not configured or not a URL.
QUrl backendURL();

// The lookup behind configValue, with its sources injectable for tests.
class ConfigLookup {
public:
    using EnvironmentReader = std::function<std::optional<QString>(const QString& key)>;

    // `dotEnvCandidates`: files tried in order; the first one that reads as
    // UTF-8 is parsed, once, on the first lookup the environment does not answer.
    ConfigLookup(EnvironmentReader environment, QStringList dotEnvCandidates);

    QString value(const QString& key, const QString& defaultValue);
    QHash<QString, QString> loadDotEnv() const;

    // The lookup of this process: the real environment, and ".env" in
    // <prefix>/share/pindra/ of the installed executable, else next to it.
    static ConfigLookup& process();

private:
    EnvironmentReader m_environment;
    QStringList m_candidates;
    std::optional<QHash<QString, QString>> m_dotEnvCache;
};

// backendURL() over a given lookup.
QUrl backendURL(ConfigLookup& lookup);

} // namespace pindra
