#pragma once

#include "platform/Preferences.h"

#include <QString>

#include <memory>

namespace pindra {

// Short feedback sounds, by the application's own names ("Pop", "Purr").
class Sounds {
public:
    virtual ~Sounds() = default;
    // Starts the sound and returns at once; a sound that cannot play is skipped.
    virtual void play(const QString& name) = 0;
};

// The desktop's event sounds (libcanberra), nearest freedesktop names.
std::unique_ptr<Sounds> makeSounds();

// Whether feedback sounds are on: "playSounds", on while the user never set it.
struct SoundManager {
    static bool isEnabled(const Preferences& preferences);
};

} // namespace pindra
