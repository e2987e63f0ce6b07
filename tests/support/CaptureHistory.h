#pragma once

// The history store over in-memory fakes and a real pasteboard, for the
// tests that capture copies of other applications from a desktop's
// clipboard (X11, Wayland). Link rich previews, link cleaning and sources
// are off, so a clip is what was copied.

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pindra::test {

class CaptureHistory {
protected:
    // Builds the store over `pasteboard`.
    void startCapture(Pasteboard& pasteboard)
    {
        preferences.setValue(QStringLiteral("privacy.cleanLinks"), false);
        preferences.setValue(QStringLiteral("privacy.richLinkPreviewsEnabled"), false);
        preferences.setValue(QStringLiteral("privacy.recordClipSources"), false);
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{preferences,
                                                                                    secureStore,
                                                                                    clock,
                                                                                    scheduler,
                                                                                    executor,
                                                                                    notifications,
                                                                                    dir.path(),
                                                                                    {},
                                                                                    &pasteboard,
                                                                                    nullptr,
                                                                                    nullptr,
                                                                                    nullptr,
                                                                                    nullptr,
                                                                                    &workspace});
    }

    // One poll of the store, its read of the clipboard and the queued step
    // it leaves.
    void poll(int waitMs = 10000)
    {
        manager->checkPasteboard();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isReadingPasteboard(); }, waitMs));
        manager->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    NotificationCenter notifications;
    FakeWorkspace workspace;
    std::unique_ptr<ClipboardManager> manager;
};

} // namespace pindra::test
