#pragma once

#include "platform/Sounds.h"

#include <QStringList>

namespace pindra {

// Remembers what would have been played.
class RecordingSounds final : public Sounds {
public:
    void play(const QString& name) override { played.append(name); }
    QStringList played;
};

} // namespace pindra
