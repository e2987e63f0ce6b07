#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace pindra {

// Tells of every write or removal of a preference, whoever made it, so that
// open views follow a value changed elsewhere at once. Connect with a
// receiver: a change made on another thread arrives on the receiver's.
class PreferenceChanges : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed(const QString& key);
};

// The user's settings: a typed key-value store. Values are QVariants of
// these types, and each survives a round trip with its type:
//   bool, qint64 (QMetaType::LongLong), double, QString, QByteArray,
//   QDateTime, QVariantList, QVariantMap (of the same types).
// Many settings treat "a value of another type" as absent, so the typed
// readers below never convert a text into a number or the like.
class Preferences {
public:
    virtual ~Preferences() = default;

    // The stored value, or an invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    // Stores the value and writes it out at once.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    // Removes the copies of a settings file set aside as unreadable (erase
    // all data); a store without a file has none.
    virtual void removeSetAsideCopies() { }

    bool contains(const QString& key) const { return value(key).isValid(); }

    // An integer stored as an integer, or as a floating-point number with an
    // integral value; a Boolean reads as 0 or 1.
    std::optional<qint64> integer(const QString& key) const;
    // Any number.
    std::optional<double> floating(const QString& key) const;
    // A Boolean, or the integers 0 and 1.
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QString> text(const QString& key) const;
    std::optional<QByteArray> bytes(const QString& key) const;
    // Only an array whose every element is a text.
    std::optional<QStringList> textArray(const QString& key) const;

    PreferenceChanges& changes() const { return *m_changes; }

protected:
    // Each implementation calls this after a write or a removal.
    void announce(const QString& key) { Q_EMIT m_changes->changed(key); }

private:
    std::unique_ptr<PreferenceChanges> m_changes = std::make_unique<PreferenceChanges>();
};

} // namespace pindra
