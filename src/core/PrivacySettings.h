#pragma once

#include "core/ClipboardItem.h"
#include "platform/Preferences.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>

namespace pindra {

// The privacy switches and the sensitive clips revealed since launch. Main
// thread only. Each switch is kept under its "privacy." key; a missing key,
// or a value that is no Boolean, reads as the switch's default, and nothing
// is written until the user changes a switch.
class PrivacySettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool cleanLinks READ cleanLinks WRITE setCleanLinks NOTIFY cleanLinksChanged)
    Q_PROPERTY(bool hideFromScreenCapture READ hideFromScreenCapture WRITE setHideFromScreenCapture NOTIFY
                   hideFromScreenCaptureChanged)
    Q_PROPERTY(
        bool hideSensitiveClips READ hideSensitiveClips WRITE setHideSensitiveClips NOTIFY hideSensitiveClipsChanged)
    Q_PROPERTY(bool recordClipSources READ recordClipSources WRITE setRecordClipSources NOTIFY recordClipSourcesChanged)
    Q_PROPERTY(bool spotlightIndexingEnabled READ spotlightIndexingEnabled WRITE setSpotlightIndexingEnabled NOTIFY
                   spotlightIndexingEnabledChanged)
    Q_PROPERTY(bool excludeSensitiveFromSpotlight READ excludeSensitiveFromSpotlight WRITE
                   setExcludeSensitiveFromSpotlight NOTIFY excludeSensitiveFromSpotlightChanged)
    Q_PROPERTY(bool richLinkPreviewsEnabled READ richLinkPreviewsEnabled WRITE setRichLinkPreviewsEnabled NOTIFY
                   richLinkPreviewsEnabledChanged)
public:
    static constexpr auto kCleanLinksKey = "privacy.cleanLinks";
    static constexpr auto kHideFromScreenCaptureKey = "privacy.hideFromScreenCapture";
    static constexpr auto kHideSensitiveClipsKey = "privacy.hideSensitiveClips";
    static constexpr auto kRecordClipSourcesKey = "privacy.recordClipSources";
    static constexpr auto kSpotlightIndexingEnabledKey = "privacy.spotlightIndexingEnabled";
    static constexpr auto kExcludeSensitiveFromSpotlightKey = "privacy.excludeSensitiveFromSpotlight";
    static constexpr auto kRichLinkPreviewsEnabledKey = "privacy.richLinkPreviewsEnabled";

    explicit PrivacySettings(Preferences& preferences, QObject* parent = nullptr);
    ~PrivacySettings() override;

    // The instance the application registered; null before that and in
    // tests that never register one.
    static PrivacySettings* shared();
    static void setShared(PrivacySettings* settings);

    // Read straight from the preferences at the moment of the call, for code
    // that does not hold the shared instance.
    static bool cleanLinksEnabled(const Preferences& preferences);
    static bool recordClipSourcesEnabled(const Preferences& preferences);
    static bool richLinkPreviewsEnabled(const Preferences& preferences);

    bool cleanLinks() const { return m_cleanLinks; }
    bool hideFromScreenCapture() const { return m_hideFromScreenCapture; }
    bool hideSensitiveClips() const { return m_hideSensitiveClips; }
    bool recordClipSources() const { return m_recordClipSources; }
    bool spotlightIndexingEnabled() const { return m_spotlightIndexingEnabled; }
    bool excludeSensitiveFromSpotlight() const { return m_excludeSensitiveFromSpotlight; }
    bool richLinkPreviewsEnabled() const { return m_richLinkPreviewsEnabled; }

    // A changed value is written at once and runs its effect; the value the
    // switch already has changes nothing.
    void setCleanLinks(bool on);
    void setHideFromScreenCapture(bool on);
    void setHideSensitiveClips(bool on);
    void setRecordClipSources(bool on);
    void setSpotlightIndexingEnabled(bool on);
    void setExcludeSensitiveFromSpotlight(bool on);
    void setRichLinkPreviewsEnabled(bool on);

    const QSet<QUuid>& revealedClipIDs() const { return m_revealedClipIDs; }
    void revealClip(const QUuid& id);
    void clearRevealedClips();
    bool shouldMask(const ClipboardItem& item) const;

    // Who keeps the application's windows out of screen captures; called
    // with the wanted state. Without one, hiding does nothing.
    void setScreenCaptureHider(std::function<void(bool hidden)> hider) { m_screenCaptureHider = std::move(hider); }
    void applyScreenCaptureHiding();
    // Asks the search indexer to drop every entry and, with indexing on,
    // index the history again.
    void refreshSpotlightIndex();

Q_SIGNALS:
    void cleanLinksChanged(bool on);
    void hideFromScreenCaptureChanged(bool on);
    void hideSensitiveClipsChanged(bool on);
    void recordClipSourcesChanged(bool on);
    void spotlightIndexingEnabledChanged(bool on);
    void excludeSensitiveFromSpotlightChanged(bool on);
    void richLinkPreviewsEnabledChanged(bool on);
    void revealedClipIDsChanged();
    void spotlightRefreshRequested();

private:
    bool assign(bool& field, bool value, const char* key);

    Preferences& m_preferences;
    bool m_cleanLinks;
    bool m_hideFromScreenCapture;
    bool m_hideSensitiveClips;
    bool m_recordClipSources;
    bool m_spotlightIndexingEnabled;
    bool m_excludeSensitiveFromSpotlight;
    bool m_richLinkPreviewsEnabled;
    QSet<QUuid> m_revealedClipIDs;
    std::function<void(bool)> m_screenCaptureHider;
};

} // namespace pindra
