/*
 * Finds out whether the machine has a sound output and whether the user wants feedback sounds.
 */
#include "platform/Sounds.h"

#include <QDir>
#include <QFileInfo>

namespace pindra {

SoundOutputProbe SoundOutputProbe::ofThisMachine()
{
    return {QStringLiteral("/dev/snd"), qEnvironmentVariable("XDG_RUNTIME_DIR"), qEnvironmentVariable("PULSE_SERVER")};
}

bool hasSoundOutput(const SoundOutputProbe& probe)
{
    // A named server counts as an output without being contacted; a blank value counts as unset.
    if (!probe.pulseServer.trimmed().isEmpty())
        return true;
    if (!probe.runtimeFolder.isEmpty()
        && QFileInfo::exists(QDir(probe.runtimeFolder).filePath(QStringLiteral("pulse/native"))))
        return true;
    // Playback devices are named pcmC<card>D<device>p.
    const QStringList playback = QDir(probe.deviceFolder)
                                     .entryList({QStringLiteral("pcmC*D*p")},
                                                QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    return !playback.isEmpty();
}

bool SoundManager::isEnabled(const Preferences& preferences)
{
    const QVariant stored = preferences.value(QStringLiteral("playSounds"));
    if (!stored.isValid())
        return true;
    // A missing key has already returned true, so the fallback covers only values boolean() does
    // not accept: a stored text or the number 2 turns sounds off.
    return preferences.boolean(QStringLiteral("playSounds")).value_or(false);
}

} // namespace pindra
