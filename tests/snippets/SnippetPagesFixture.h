/*
 * Wires a store to fakes that the test body can drive itself: moving the scheduler and running the
 * executor is what makes the store's delayed saves and queued writes happen.
 */
#pragma once

// A snippet store in a folder of its own, with the fakes the snippets page
// and its editor take.

#include "snippets/SnippetStore.h"

#include "core/SecureStore.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pindra::test {

// The id comes from the default-constructed Snippet and is new on every call, so two calls with
// equal arguments still give different snippets.
inline Snippet snippetOf(const QString& abbreviation, const QString& name = QStringLiteral("Name"), bool enabled = true,
                         const QString& content = QStringLiteral("text"), qint64 uses = 0)
{
    Snippet snippet;
    snippet.name = name;
    snippet.abbreviation = abbreviation;
    snippet.content = content;
    snippet.isEnabled = enabled;
    snippet.useCount = uses;
    return snippet;
}

class SnippetPagesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        store = std::make_unique<SnippetStore>(
            SnippetStore::Dependencies{preferences, secureStore, scheduler, executor, clock, folder.path()});
    }

    // Members are destroyed in reverse order, so the store, declared last, goes before the fakes
    // and the folder it was built from. Keep it last when adding members.
    QTemporaryDir folder;
    InMemoryPreferences preferences;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    FakeKeyMonitor monitor;
    FakePasteboard pasteboard;
    std::unique_ptr<SnippetStore> store;
};

} // namespace pindra::test
