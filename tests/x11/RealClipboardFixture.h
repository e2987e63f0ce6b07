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

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace pindra::test {

class RealClipboardFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(data.isValid()); }

    // The clipboard's text as another client, xclip, reads it; none when it
    // cannot.
    static std::optional<QString> readClipboardElsewhere()
    {
        QProcess reader;
        reader.start(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                      QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
        // We own the clipboard, so the event loop must keep running to answer.
        const bool finished = QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 10000);
        EXPECT_TRUE(finished) << "xclip -o did not finish";
        if (!finished || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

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
