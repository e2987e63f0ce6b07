/*
 * Keeps each privacy switch twice, as a member for the getters and in the preferences for the
 * static readers, and the revealed clips in memory only. The constructor loads the members; after
 * that a setter goes through assign, which compares, updates the member and writes the preference,
 * and the setter then runs any effect and emits its signal. A change made to the preferences from
 * elsewhere reaches the static readers but not the members or their observers.
 */
#include "core/PrivacySettings.h"

namespace pindra {

namespace {

PrivacySettings* g_sharedPrivacy = nullptr;

// Defaults of the switches.
constexpr bool kCleanLinksDefault = true;
constexpr bool kHideFromScreenCaptureDefault = false;
constexpr bool kHideSensitiveClipsDefault = true;
constexpr bool kRecordClipSourcesDefault = true;
constexpr bool kSpotlightIndexingEnabledDefault = false;
constexpr bool kExcludeSensitiveFromSpotlightDefault = true;
constexpr bool kRichLinkPreviewsEnabledDefault = true;

bool readSwitch(const Preferences& preferences, const char* key, bool fallback)
{
    // The fallback counts only when there is no value, so a stored false wins over a default of
    // true.
    return preferences.boolean(QLatin1String(key)).value_or(fallback);
}

} // namespace

PrivacySettings::PrivacySettings(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_cleanLinks(readSwitch(preferences, kCleanLinksKey, kCleanLinksDefault))
    , m_hideFromScreenCapture(readSwitch(preferences, kHideFromScreenCaptureKey, kHideFromScreenCaptureDefault))
    , m_hideSensitiveClips(readSwitch(preferences, kHideSensitiveClipsKey, kHideSensitiveClipsDefault))
    , m_recordClipSources(readSwitch(preferences, kRecordClipSourcesKey, kRecordClipSourcesDefault))
    , m_spotlightIndexingEnabled(
          readSwitch(preferences, kSpotlightIndexingEnabledKey, kSpotlightIndexingEnabledDefault))
    , m_excludeSensitiveFromSpotlight(
          readSwitch(preferences, kExcludeSensitiveFromSpotlightKey, kExcludeSensitiveFromSpotlightDefault))
    , m_richLinkPreviewsEnabled(readSwitch(preferences, kRichLinkPreviewsEnabledKey, kRichLinkPreviewsEnabledDefault))
{
}

PrivacySettings::~PrivacySettings()
{
    // Only the registered instance clears the pointer; destroying another one leaves shared() as
    // it was.
    if (g_sharedPrivacy == this)
        g_sharedPrivacy = nullptr;
}

PrivacySettings* PrivacySettings::shared()
{
    return g_sharedPrivacy;
}

void PrivacySettings::setShared(PrivacySettings* settings)
{
    // Ownership stays with the caller: the instance registered before is simply replaced, not
    // deleted.
    g_sharedPrivacy = settings;
}

bool PrivacySettings::cleanLinksEnabled(const Preferences& preferences)
{
    return readSwitch(preferences, kCleanLinksKey, kCleanLinksDefault);
}

bool PrivacySettings::recordClipSourcesEnabled(const Preferences& preferences)
{
    return readSwitch(preferences, kRecordClipSourcesKey, kRecordClipSourcesDefault);
}

bool PrivacySettings::richLinkPreviewsEnabled(const Preferences& preferences)
{
    return readSwitch(preferences, kRichLinkPreviewsEnabledKey, kRichLinkPreviewsEnabledDefault);
}

// Returns true only on a change, which is how the setters decide on effects and signals. The
// comparison is with the member, so setting a switch to the default it already reads as writes
// nothing.
bool PrivacySettings::assign(bool& field, bool value, const char* key)
{
    if (field == value)
        return false;
    field = value;
    // At once: the static readers go to the preferences, not to this object.
    m_preferences.setValue(QLatin1String(key), value);
    return true;
}

void PrivacySettings::setCleanLinks(bool on)
{
    if (assign(m_cleanLinks, on, kCleanLinksKey))
        Q_EMIT cleanLinksChanged(on);
}

void PrivacySettings::setHideFromScreenCapture(bool on)
{
    if (!assign(m_hideFromScreenCapture, on, kHideFromScreenCaptureKey))
        return;
    applyScreenCaptureHiding();
    Q_EMIT hideFromScreenCaptureChanged(on);
}

void PrivacySettings::setHideSensitiveClips(bool on)
{
    // The revealed clips are left alone, so turning hiding off and on again does not mask them
    // anew.
    if (assign(m_hideSensitiveClips, on, kHideSensitiveClipsKey))
        Q_EMIT hideSensitiveClipsChanged(on);
}

void PrivacySettings::setRecordClipSources(bool on)
{
    if (assign(m_recordClipSources, on, kRecordClipSourcesKey))
        Q_EMIT recordClipSourcesChanged(on);
}

void PrivacySettings::setSpotlightIndexingEnabled(bool on)
{
    if (!assign(m_spotlightIndexingEnabled, on, kSpotlightIndexingEnabledKey))
        return;
    refreshSpotlightIndex();
    Q_EMIT spotlightIndexingEnabledChanged(on);
}

void PrivacySettings::setExcludeSensitiveFromSpotlight(bool on)
{
    if (!assign(m_excludeSensitiveFromSpotlight, on, kExcludeSensitiveFromSpotlightKey))
        return;
    // Runs even while indexing is off; whoever handles the request has to look at that switch.
    refreshSpotlightIndex();
    Q_EMIT excludeSensitiveFromSpotlightChanged(on);
}

void PrivacySettings::setRichLinkPreviewsEnabled(bool on)
{
    if (assign(m_richLinkPreviewsEnabled, on, kRichLinkPreviewsEnabledKey))
        Q_EMIT richLinkPreviewsEnabledChanged(on);
}

void PrivacySettings::revealClip(const QUuid& id)
{
    if (m_revealedClipIDs.contains(id))
        return;
    m_revealedClipIDs.insert(id);
    Q_EMIT revealedClipIDsChanged();
}

void PrivacySettings::clearRevealedClips()
{
    // An empty set stays untouched, so observers hear of no change.
    if (m_revealedClipIDs.isEmpty())
        return;
    m_revealedClipIDs.clear();
    Q_EMIT revealedClipIDsChanged();
}

bool PrivacySettings::shouldMask(const ClipboardItem& item) const
{
    // A sensitive clip is masked while the switch is on and its id is not among the revealed ones,
    // so clearRevealedClips() masks it again.
    return m_hideSensitiveClips && item.isSensitive && !m_revealedClipIDs.contains(item.id);
}

void PrivacySettings::applyScreenCaptureHiding()
{
    // Installing a hider does not call it, so a switch loaded as on takes effect only once this
    // runs.
    if (m_screenCaptureHider)
        m_screenCaptureHider(m_hideFromScreenCapture);
}

void PrivacySettings::refreshSpotlightIndex()
{
    Q_EMIT spotlightRefreshRequested();
}

} // namespace pindra
