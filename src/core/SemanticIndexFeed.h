#pragma once

#include "core/ClipboardItem.h"
#include "core/HistoryServices.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <array>
#include <memory>

namespace pindra {

// What the meaning index was last handed, clip by clip, so that each save
// hands over only the clips whose text is new or changed and the ids of
// those no longer searched, instead of every clip's text again. The texts
// compared are held, so a text at the same address is the same text.
class SemanticIndexFeed {
public:
    struct Changes {
        QList<SemanticIndexEntry> changed;
        QList<QUuid> removed;

        bool isEmpty() const { return changed.isEmpty() && removed.isEmpty(); }
    };

    // The changes since the last call; the first hands over every clip.
    Changes follow(const QList<ClipboardItem>& items);
    void clear() { m_handed.clear(); }

private:
    // The parts a clip's meaning text is made of; most clips have their
    // content alone.
    struct Extras {
        std::array<OptionalText, 5> fields;
        QStringList tags;
    };
    struct Handed {
        ClipText content;
        std::shared_ptr<const Extras> extras;
        quint64 round = 0;
    };
    static bool unchanged(const Handed& handed, const ClipboardItem& item);
    static void take(Handed& handed, const ClipboardItem& item);

    QHash<QUuid, Handed> m_handed;
    quint64 m_round = 0;
};

} // namespace pindra
