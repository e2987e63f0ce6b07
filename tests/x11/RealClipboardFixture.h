#pragma once

// A history on the real clipboard of the test's display, in a folder of its
// own, with storage work run only when the test runs it.

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/linux/QtPasteboard.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace pindra::test {

class RealClipboardFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(data.isValid()); }

    QTemporaryDir data;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    QtScheduler scheduler;
    ManualExecutor storage;
    NotificationCenter notifications;
    QtPasteboard pasteboard;
    ClipboardManager history{ClipboardManager::Dependencies{preferences,
                                                            secureStore,
                                                            SystemClock::instance(),
                                                            scheduler,
                                                            storage,
                                                            notifications,
                                                            data.path(),
                                                            {},
                                                            &pasteboard}};
};

} // namespace pindra::test
