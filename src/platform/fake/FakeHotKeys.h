#pragma once

#include "platform/HotKeys.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>

#include <utility>

namespace pindra {

// Hot keys held in memory. Combinations in `takenByOthers` are refused as
// if another client held them; a combination held already is refused too,
// like a second grab of the same key. press() plays a key press.
class FakeHotKeys final : public HotKeys {
public:
    struct Held {
        quint32 keyCode;
        quint32 modifiers;
        quint32 identifier;
        bool operator==(const Held&) const = default;
    };

    using HotKeys::HotKeys;

    bool isAvailable() const override { return available; }
    Registration registerHotKey(quint32 keyCode, quint32 modifiers, quint32 identifier) override
    {
        if (!available)
            return {std::nullopt, statusUnavailable};
        const auto combo = std::pair{keyCode, modifiers};
        if (takenByOthers.contains(combo))
            return {std::nullopt, statusTaken};
        for (const Held& held : std::as_const(m_held)) {
            if (held.keyCode == keyCode && held.modifiers == modifiers)
                return {std::nullopt, statusTaken};
        }
        const Ref ref = ++m_lastRef;
        m_held.insert(ref, {keyCode, modifiers, identifier});
        registrations << Held{keyCode, modifiers, identifier};
        return {ref, statusOk};
    }

    void unregisterHotKey(Ref ref) override
    {
        m_held.remove(ref);
        ++unregisterCount;
    }

    std::optional<QString> keyText(quint32 keyCode) const override
    {
        if (const auto it = layout.constFind(keyCode); it != layout.constEnd())
            return *it;
        return std::nullopt;
    }

    std::optional<QString> desktopTrigger(quint32 identifier) const override
    {
        const auto found = desktopTriggers.constFind(identifier);
        return found == desktopTriggers.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

    bool systemShortcutInUse(quint32 keyCode, quint32 modifiers) const override
    {
        return systemShortcuts.contains(std::pair{keyCode, modifiers});
    }

    // What is held now, in registration order.
    QList<Held> held() const
    {
        QList<std::pair<Ref, Held>> entries;
        for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
            entries.append({it.key(), it.value()});
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<Held> list;
        for (const auto& entry : entries)
            list << entry.second;
        return list;
    }

    // Presses a held combination, with the pointer at `pointer` as the
    // desktop tells it while pressed() runs; false when none is held.
    bool press(quint32 keyCode, quint32 modifiers, std::optional<QPoint> pointer = std::nullopt)
    {
        for (const Held& held : std::as_const(m_held)) {
            if (held.keyCode == keyCode && held.modifiers == modifiers) {
                const std::optional<QPoint> outer = std::exchange(m_pointer, pointer);
                Q_EMIT pressed(held.identifier);
                m_pointer = outer;
                return true;
            }
        }
        return false;
    }

    std::optional<QPoint> pointerAtPress() const override { return m_pointer; }

    // False plays a desktop that gives no global keys.
    bool available = true;
    // What a desktop that binds the keys itself chose, by identifier.
    QHash<quint32, QString> desktopTriggers;
    QSet<std::pair<quint32, quint32>> takenByOthers;
    QSet<std::pair<quint32, quint32>> systemShortcuts;
    QHash<quint32, QString> layout;
    QList<Held> registrations; // every successful registration, ever
    int unregisterCount = 0;

private:
    QHash<Ref, Held> m_held;
    Ref m_lastRef = 0;
    std::optional<QPoint> m_pointer;
};

} // namespace pindra
