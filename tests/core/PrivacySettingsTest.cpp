/*
 * Checks PrivacySettings over an in-memory preference store, whose write count shows whether a
 * call really stored anything. The boolean switches share one table, and the loops drive each row
 * through member pointers, so loading, writing, signalling and the Spotlight refresh follow the
 * same rules for the whole table. The later tests cover state beyond a plain switch: the screen
 * capture callback, the revealed clips, the static readers and the shared instance. Preferences
 * are built before the settings that write to them, so they also outlive them.
 */
#include "core/PrivacySettings.h"

#include "platform/fake/InMemoryPreferences.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

namespace pindra {
namespace {

// One row per switch: its key, default, accessors and change signal.
struct Switch {
    // Looked up through QLatin1String, so it must stay Latin-1. The refresh test also searches
    // this text to decide which switches concern Spotlight.
    const char* key;
    bool defaultValue;
    bool (PrivacySettings::*get)() const;
    void (PrivacySettings::*set)(bool);
    // Qt signals are public member functions, so their addresses can be kept here and handed to
    // QSignalSpy.
    void (PrivacySettings::*changed)(bool);
};

// The loops test only what is listed, so a new switch needs a row with its own default.
const Switch kSwitches[] = {
    {"privacy.cleanLinks", true, &PrivacySettings::cleanLinks, &PrivacySettings::setCleanLinks,
     &PrivacySettings::cleanLinksChanged},
    {"privacy.hideFromScreenCapture", false, &PrivacySettings::hideFromScreenCapture,
     &PrivacySettings::setHideFromScreenCapture, &PrivacySettings::hideFromScreenCaptureChanged},
    {"privacy.hideSensitiveClips", true, &PrivacySettings::hideSensitiveClips, &PrivacySettings::setHideSensitiveClips,
     &PrivacySettings::hideSensitiveClipsChanged},
    {"privacy.recordClipSources", true, &PrivacySettings::recordClipSources, &PrivacySettings::setRecordClipSources,
     &PrivacySettings::recordClipSourcesChanged},
    {"privacy.spotlightIndexingEnabled", false, &PrivacySettings::spotlightIndexingEnabled,
     &PrivacySettings::setSpotlightIndexingEnabled, &PrivacySettings::spotlightIndexingEnabledChanged},
    {"privacy.excludeSensitiveFromSpotlight", true, &PrivacySettings::excludeSensitiveFromSpotlight,
     &PrivacySettings::setExcludeSensitiveFromSpotlight, &PrivacySettings::excludeSensitiveFromSpotlightChanged},
    {"privacy.richLinkPreviewsEnabled", true, &PrivacySettings::richLinkPreviewsEnabled,
     &PrivacySettings::setRichLinkPreviewsEnabled, &PrivacySettings::richLinkPreviewsEnabledChanged},
};

TEST(PrivacySettingsTest, FirstLaunchHasTheDefaultsAndWritesNothing)
{
    InMemoryPreferences preferences;
    PrivacySettings settings(preferences);
    for (const Switch& s : kSwitches)
        EXPECT_EQ((settings.*s.get)(), s.defaultValue) << s.key;
    EXPECT_TRUE(settings.revealedClipIDs().isEmpty());
    EXPECT_EQ(preferences.writeCount(), 0);
}

TEST(PrivacySettingsTest, StoredBooleansLoadAndOtherTypesReadAsTheDefault)
{
    // Most of these would convert with QVariant::toBool(). The string "false" would turn a switch
    // that defaults to true off, and "true" would turn one that defaults to false on, so both
    // strings are needed to show that the stored type is checked.
    const QVariant notBooleans[] = {QVariant(QStringLiteral("false")), QVariant(QStringLiteral("true")),
                                    QVariant(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), QVariant(0.0),
                                    QVariant(QVariantList{true})};
    for (const Switch& s : kSwitches) {
        {
            // The opposite of the default is stored, because the default itself would look the
            // same as a value that was never loaded.
            InMemoryPreferences preferences({{QLatin1String(s.key), !s.defaultValue}});
            PrivacySettings settings(preferences);
            EXPECT_EQ((settings.*s.get)(), !s.defaultValue) << s.key;
        }
        for (const QVariant& stored : notBooleans) {
            InMemoryPreferences preferences({{QLatin1String(s.key), stored}});
            PrivacySettings settings(preferences);
            EXPECT_EQ((settings.*s.get)(), s.defaultValue) << s.key << " " << stored.typeName();
            // The unusable value stays in the preferences; loading does not replace it with the
            // default.
            EXPECT_EQ(preferences.writeCount(), 0);
        }
    }
}

TEST(PrivacySettingsTest, AChangeIsWrittenAtOnceAndPublishedAndTheSameValueIsNot)
{
    for (const Switch& s : kSwitches) {
        InMemoryPreferences preferences;
        PrivacySettings settings(preferences);
        QSignalSpy spy(&settings, s.changed);

        (settings.*s.set)(s.defaultValue);
        // The key is still absent here, yet setting the value already in effect neither stores it
        // nor signals.
        EXPECT_EQ(preferences.writeCount(), 0) << s.key;
        EXPECT_EQ(spy.count(), 0) << s.key;

        (settings.*s.set)(!s.defaultValue);
        EXPECT_EQ((settings.*s.get)(), !s.defaultValue) << s.key;
        const QVariant written = preferences.value(QLatin1String(s.key));
        // The type matters as much as the value: a boolean stored as text would read as the
        // default at the next launch.
        EXPECT_EQ(written.typeId(), QMetaType::Bool) << s.key;
        EXPECT_EQ(written.toBool(), !s.defaultValue) << s.key;
        // Asserted rather than expected, since at(0) below needs a recorded signal.
        ASSERT_EQ(spy.count(), 1) << s.key;
        EXPECT_EQ(spy.at(0).at(0).toBool(), !s.defaultValue) << s.key;

        // A new instance over the same preferences sees the change.
        PrivacySettings reloaded(preferences);
        EXPECT_EQ((reloaded.*s.get)(), !s.defaultValue) << s.key;
    }
}

TEST(PrivacySettingsTest, OnlyTheSpotlightSwitchesAskForARefresh)
{
    for (const Switch& s : kSwitches) {
        InMemoryPreferences preferences;
        PrivacySettings settings(preferences);
        QSignalSpy refresh(&settings, &PrivacySettings::spotlightRefreshRequested);
        (settings.*s.set)(s.defaultValue);
        (settings.*s.set)(!s.defaultValue);
        (settings.*s.set)(s.defaultValue);
        // Lower case lets one search match both "spotlightIndexingEnabled" and
        // "excludeSensitiveFromSpotlight".
        const bool isSpotlight = QByteArray(s.key).toLower().contains("spotlight");
        // Three calls make two changes: the first repeats the default, the second flips it and the
        // third flips it back.
        EXPECT_EQ(refresh.count(), isSpotlight ? 2 : 0) << s.key;
    }
}

TEST(PrivacySettingsTest, ScreenCaptureHidingFollowsTheSwitchOnlyWhenItChanges)
{
    InMemoryPreferences preferences;
    PrivacySettings settings(preferences);
    QList<bool> applied;
    settings.setScreenCaptureHider([&](bool hidden) { applied << hidden; });

    // Neither registering the callback nor repeating the current value calls it.
    settings.setHideFromScreenCapture(false);
    EXPECT_TRUE(applied.isEmpty());
    settings.setHideFromScreenCapture(true);
    settings.setHideFromScreenCapture(true);
    settings.setHideFromScreenCapture(false);
    // Starting from false, the calls false, true, true, false change the value twice, hence one
    // true and one false.
    EXPECT_EQ(applied, (QList<bool>{true, false}));

    // Windows made later get the current state when the application asks.
    settings.applyScreenCaptureHiding();
    EXPECT_EQ(applied.last(), false);
}

TEST(PrivacySettingsTest, SensitiveClipsAreMaskedUntilRevealed)
{
    InMemoryPreferences preferences;
    PrivacySettings settings(preferences);
    ClipboardItem sensitive;
    sensitive.isSensitive = true;
    ClipboardItem plain;

    EXPECT_TRUE(settings.shouldMask(sensitive));
    EXPECT_FALSE(settings.shouldMask(plain));

    settings.revealClip(sensitive.id);
    // Revealing a clip that is not sensitive is allowed and leaves it unmasked.
    settings.revealClip(plain.id);
    EXPECT_FALSE(settings.shouldMask(sensitive));
    EXPECT_FALSE(settings.shouldMask(plain));

    // Relocking the boards forgets what was revealed.
    settings.clearRevealedClips();
    EXPECT_TRUE(settings.shouldMask(sensitive));

    // The clip is no longer revealed at this point, so only the switch can unmask it.
    settings.setHideSensitiveClips(false);
    EXPECT_FALSE(settings.shouldMask(sensitive));
}

TEST(PrivacySettingsTest, ClearingTheRevealedClipsPublishesOnlyARealChange)
{
    InMemoryPreferences preferences;
    PrivacySettings settings(preferences);
    QSignalSpy spy(&settings, &PrivacySettings::revealedClipIDsChanged);

    settings.clearRevealedClips();
    EXPECT_EQ(spy.count(), 0);

    const QUuid id = QUuid::createUuid();
    settings.revealClip(id);
    // The id is already revealed, so this call publishes nothing and the count stays at 1;
    // clearing then brings it to 2.
    settings.revealClip(id);
    EXPECT_EQ(spy.count(), 1);
    settings.clearRevealedClips();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(settings.revealedClipIDs().isEmpty());
}

TEST(PrivacySettingsTest, StaticReadersGoToThePreferencesAtTheMomentOfTheCall)
{
    InMemoryPreferences preferences;
    // No instance exists yet, and the absent keys read as their default, true.
    EXPECT_TRUE(PrivacySettings::cleanLinksEnabled(preferences));
    EXPECT_TRUE(PrivacySettings::recordClipSourcesEnabled(preferences));

    PrivacySettings settings(preferences);
    settings.setCleanLinks(false);
    settings.setRecordClipSources(false);
    EXPECT_FALSE(PrivacySettings::cleanLinksEnabled(preferences));
    EXPECT_FALSE(PrivacySettings::recordClipSourcesEnabled(preferences));

    // Written past the live instance, which was set to false. The text is not a boolean, so the
    // reader falls back to true, an answer that can only come from the preferences.
    preferences.setValue(QStringLiteral("privacy.cleanLinks"), QStringLiteral("no"));
    EXPECT_TRUE(PrivacySettings::cleanLinksEnabled(preferences));
}

TEST(PrivacySettingsTest, TheSharedInstanceIsTheRegisteredOneWhileItLives)
{
    InMemoryPreferences preferences;
    // The pointer is shared by the whole process, so this holds only if no earlier test left an
    // instance registered.
    EXPECT_EQ(PrivacySettings::shared(), nullptr);
    {
        PrivacySettings settings(preferences);
        PrivacySettings::setShared(&settings);
        EXPECT_EQ(PrivacySettings::shared(), &settings);
    }
    // Destroying the registered instance must clear the pointer, or it would refer to a dead stack
    // object.
    EXPECT_EQ(PrivacySettings::shared(), nullptr);
}

} // namespace
} // namespace pindra
