/*
 * Plays short feedback sounds through libcanberra, chosen by event id from the desktop's sound
 * theme. makeSounds decides from a probe of the machine whether callers get a player with a
 * libcanberra context or one that does nothing, so they can call play either way.
 */
#include "platform/Sounds.h"

#include "platform/Log.h"

#include <QHash>

#include <canberra.h>

namespace pindra {

namespace {

// The freedesktop sound theme has no "Pop" or "Purr"; these are the nearest.
QByteArray eventIdFor(const QString& name)
{
    static const QHash<QString, QByteArray> names{
        {QStringLiteral("Pop"), "message"},
        {QStringLiteral("Purr"), "complete"},
    };
    // Any other name, an empty one included, becomes "bell", so play has an id to ask for in every
    // case.
    return names.value(name, "bell");
}

class CanberraSounds final : public Sounds {
public:
    CanberraSounds()
    {
        // Without a context play returns early and the destructor frees nothing: a failed creation
        // means silence, not an error.
        if (ca_context_create(&m_context) != CA_SUCCESS)
            m_context = nullptr;
    }
    ~CanberraSounds() override
    {
        if (m_context)
            ca_context_destroy(m_context);
    }

    void play(const QString& name) override
    {
        if (!m_context)
            return;
        const QByteArray id = eventIdFor(name);
        // The properties are key and value pairs ended by the null pointer.
        ca_context_play(m_context, 0, CA_PROP_EVENT_ID, id.constData(), CA_PROP_APPLICATION_NAME, "Pindra", nullptr);
    }

private:
    ca_context* m_context = nullptr;
};

// Stands in where nothing could be heard.
class SilentSounds final : public Sounds {
public:
    void play(const QString&) override { }
};

} // namespace

std::unique_ptr<Sounds> makeSounds()
{
    if (!hasSoundOutput(SoundOutputProbe::ofThisMachine())) {
        logInfo(QStringLiteral("Sounds: no sound output on this machine, feedback sounds stay silent"));
        return std::make_unique<SilentSounds>();
    }
    return std::make_unique<CanberraSounds>();
}

} // namespace pindra
