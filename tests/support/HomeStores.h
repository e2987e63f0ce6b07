#pragma once

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/SecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <memory>

namespace pindra::test {

// The history store of a private home, built as the application builds it,
// to seed the files a started pindra reads or to read what it wrote.
struct HomeStores {
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<SecureStore> secureStore;
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    NotificationCenter notifications;
    std::unique_ptr<ClipboardManager> manager;

    explicit HomeStores(const AppPaths& paths)
    {
        secrets = makeSecretStore(paths.storeFolder());
        secureStore = std::make_unique<SecureStore>(*secrets);
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, *secureStore, clock, scheduler, executor, notifications, paths.dataHome()});
    }
};

} // namespace pindra::test
