#include "platform/Sounds.h"

namespace pindra {

bool SoundManager::isEnabled(const Preferences& preferences)
{
    const QVariant stored = preferences.value(QStringLiteral("playSounds"));
    if (!stored.isValid())
        return true;
    return preferences.boolean(QStringLiteral("playSounds")).value_or(false);
}

} // namespace pindra
