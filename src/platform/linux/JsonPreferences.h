#pragma once

#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace pindra {

class Executor;

// Preferences kept in one JSON object file that a person can read and
// pre-seed. Booleans, integers, numbers, texts, arrays and objects are plain
// JSON (a floating-point number is always written with a fraction or an
// exponent, so 5.0 reads back as a double); bytes and dates are one-key
// objects {"$data": "<Base64>"} and {"$date": "<ISO 8601 UTC>"}.
//
// Every change is written at once, atomically, mode 0600, keys sorted: on
// `writer` when one is given, in order, so that a change never waits for
// the disk. What another program wrote into the file meanwhile is read first
// and kept (not while a write of ours is still on its way, when the file
// would show our own older values); the key changed here wins for itself
// alone. A file that cannot be read is
// logged, treated as empty and set aside before the first write, never
// overwritten; a byte-order mark is skipped, and a key whose text is not
// valid UTF-8 is left out alone (the file is then set aside too, so the
// value is not lost). Main thread only.
class JsonPreferences final : public Preferences {
public:
    // `writer`, if any, outlives this object, which leaves it the writes
    // still to do.
    explicit JsonPreferences(const QString& path = defaultPath(), const Clock& clock = SystemClock::instance(),
                             Executor* writer = nullptr);

    // The file of this user: $XDG_CONFIG_HOME/Pindra/defaults.json.
    static QString defaultPath();

    QVariant value(const QString& key) const override;
    // An invalid QVariant removes the key. A value of a type outside those
    // listed in Preferences (or a NaN or infinity) is refused and logged.
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void removeSetAsideCopies() override;

    const QString& path() const { return m_path; }
    // The file was there at the start but could not be read, so the settings
    // began from the defaults.
    bool startedUnreadable() const { return m_startedUnreadable; }
    // Where that file was moved, once the first write moved it.
    const std::optional<QString>& keptAsidePath() const { return m_keptAsidePath; }

private:
    struct FileValues {
        QVariantMap values;
        bool skippedKeys = false; // some key could not be read
    };
    // None when the file as a whole cannot be read.
    std::optional<FileValues> parse(const QByteArray& contents) const;
    void load();
    // Takes what changed on disk since, but for `key`; returns those keys.
    QStringList takeChangesOnDisk(const QString& key);
    void save(const QString& key);
    void write();

    // The file as last read or written here, and the writes still on their
    // way; shared with the writer.
    struct OnDisk {
        std::mutex mutex;
        QByteArray contents;
        int pendingWrites = 0;
    };

    QString m_path;
    const Clock& m_clock;
    Executor* m_writer = nullptr;
    QVariantMap m_values;
    std::shared_ptr<OnDisk> m_onDisk = std::make_shared<OnDisk>();
    // The file on disk could not be read: move it away before writing ours.
    bool m_setAsidePending = false;
    bool m_startedUnreadable = false;
    std::optional<QString> m_keptAsidePath;
};

} // namespace pindra
