#pragma once

// The stores of the AI tools page over a private home folder and store
// folder, with fakes for the rest.

#include "mcp/AIToolsModel.h"
#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"

#include "core/SecureStore.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"
#include "support/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pindra::test {

inline const QString kAIToolsCommand = QStringLiteral("/opt/pindra/bin/pindra");

class AIToolsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(store.isValid());
    }
    // A file under the home folder, with its folders.
    void write(const QString& relative, const QByteArray& data)
    {
        const QString path = QDir(home.path()).filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        writePlain(path, data);
    }

    QTemporaryDir home;
    QTemporaryDir store;
    QSet<QString> installed;
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    MCPSettings settings{preferences};
    MCPLogStore log{{secureStore, executor, clock, store.path()}};
    MCPApprovalCenter approvals{{preferences, clock, scheduler, nullptr}};
    MCPClientSetup setup{{home.path(), kAIToolsCommand, [this](const QString& id) { return installed.contains(id); }}};
    AIToolsModel::ConnectionCache cache;
};

} // namespace pindra::test
