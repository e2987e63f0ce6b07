/*
 * Gives a benchmark a ClipboardManager whose clipboard, clock, scheduler and front application are
 * fakes in this one object. Constructing it sets only the front application; the manager stays
 * null until createManager() is called, so a caller can change preferences, clipboard or clock
 * first. The manager is built over the members beside it, so it must not outlive this object.
 */
#pragma once

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <QTemporaryDir>

#include <memory>

namespace pindra::bench {

// The history store over in-memory fakes, on the clipboard `Board`, copied
// from "Text Editor".
template <typename Board> struct FakeBackedHistory {
    // Declared first and so destroyed last: the folder is removed only after the manager that was
    // given its path is gone.
    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    FakeClock clock{Date::fromReferenceSeconds(790000000.0)};
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    NotificationCenter notifications;
    Board pasteboard;
    FakeWorkspace workspace;
    // Last on purpose, since members are destroyed in reverse order: the manager goes before the
    // stores, clock and clipboard it was built on.
    std::unique_ptr<ClipboardManager> manager;

    FakeBackedHistory()
    {
        workspace.front = fakeApplication(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
    }

    void createManager()
    {
        // The fields are filled by position, so their order must match Dependencies. On a second
        // call the new manager is built before the old one is destroyed, so both exist for a
        // moment over the same folder.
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
                                                                                    &workspace,
                                                                                    nullptr});
    }
};

} // namespace pindra::bench
