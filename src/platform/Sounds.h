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

// The desktop's event sounds (libcanberra), nearest freedesktop names. On a
// machine without sound output it plays nothing, and says so once in the log.
std::unique_ptr<Sounds> makeSounds();

// Where a sound could go: a sound server (PulseAudio or PipeWire) or an ALSA
// playback device.
struct SoundOutputProbe {
    // ALSA's device nodes ("/dev/snd").
    QString deviceFolder;
    // $XDG_RUNTIME_DIR, where the sound server's socket lives.
    QString runtimeFolder;
    // $PULSE_SERVER: a server named outright.
    QString pulseServer;

    static SoundOutputProbe ofThisMachine();
};

// Whether the probe finds any output. Without one, libcanberra would write
// a handful of error lines to the terminal for every sound.
bool hasSoundOutput(const SoundOutputProbe& probe);

// Whether feedback sounds are on: "playSounds", on while the user never set it.
struct SoundManager {
    static bool isEnabled(const Preferences& preferences);
};

} // namespace pindra
