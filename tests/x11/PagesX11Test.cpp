// The snippets and AI tools pages in real windows on a plain X11 desktop
// (openbox, no compositor) at a common screen size: each fits the screen and
// its picture goes to the gallery.

#include "mcp/views/AIToolsView.h"
#include "snippets/views/SnippetsView.h"

#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"
#include "snippets/SnippetStore.h"

#include "core/SecureStore.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"
#include "ui/AppearancePalette.h"
#include "ui/DesignTokens.h"

#include "x11/DesktopTestMain.h"
#include "x11/PrivateDesktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace pindra {
namespace {

// Shows each page as a top-level window on a private desktop, checks that the window with its
// frame lies within the screen's available area and is not smaller than its content needs, and
// saves a picture. main sets this size from the command line before the tests run, and the
// server's screen, the page size and the picture's name all follow from it. The tests build the
// page on fake platform services and a temporary folder, then hand it to snapshot.
QSize screenSize(1440, 900);

// The content column of a dashboard window that takes most of the screen.
QSize pageSize()
{
    // On a screen of 1440 x 900 the page gets 1140 x 760.
    return QSize(screenSize.width() - 300, screenSize.height() - 140);
}

void snapshot(QWidget& window, const QString& name)
{
    window.resize(pageSize());
    window.show();
    // Geometry and pixels mean something only once the window is on the screen. A failure here
    // leaves just this function, and the caller goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    QTest::qWait(300);
    const QRect available = window.screen()->availableGeometry();
    // frameGeometry includes the title bar and borders that the window manager adds, so the page
    // has to fit together with them.
    EXPECT_TRUE(available.contains(window.frameGeometry())) << name.toStdString();
    EXPECT_GE(window.width(), window.minimumSizeHint().width()) << name.toStdString() << " is cut off";
    EXPECT_GE(window.height(), window.minimumSizeHint().height()) << name.toStdString() << " is cut off";
    QDir().mkpath(QStringLiteral(PINDRA_GALLERY_DIR));
    const QString path = QStringLiteral(PINDRA_GALLERY_DIR "/%1-x11-%2x%3.png")
                             .arg(name)
                             .arg(screenSize.width())
                             .arg(screenSize.height());
    // Window 0 stands for the whole screen, so the picture shows the frame and the desktop around
    // the page too. The name comes out as "snippets-x11-1440x900.png", which keeps the pictures of
    // different screen sizes apart.
    EXPECT_TRUE(window.screen()->grabWindow(0).save(path)) << path.toStdString();
}

class PagesX11Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QTemporaryDir folder;
    InMemoryPreferences preferences;
    FakeSecretStore secrets;
    // Built from the member above it, as the scheduler is from the clock; members are initialised
    // in order of declaration, so these pairs must keep theirs.
    SecureStore secureStore{secrets};
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    FakePasteboard pasteboard;
};

TEST_F(PagesX11Test, SnippetsPageFitsTheScreen)
{
    SnippetStore store({preferences, secureStore, scheduler, executor, clock, folder.path()});
    Snippet signature;
    signature.name = QStringLiteral("Email signature");
    signature.abbreviation = QStringLiteral(";sig");
    signature.content = QStringLiteral("Best,\n{cursor}\nAda");
    store.setSnippets({signature});
    FakeKeyMonitor monitor;
    // Declared last, so the view is destroyed before the store and the monitor it was given.
    SnippetsView view({store, monitor, pasteboard, scheduler, clock, {}});
    setWidgetAppearance(view, lightAppearanceName);
    snapshot(view, QStringLiteral("snippets"));
}

TEST_F(PagesX11Test, AIToolsPageFitsTheScreen)
{
    MCPSettings settings(preferences);
    MCPLogStore log({secureStore, executor, clock, folder.path()});
    MCPApprovalCenter approvals({preferences, clock, scheduler, nullptr});
    MCPClientSetup setup({folder.path(), QStringLiteral("/usr/bin/pindra"), {}});
    AIToolsModel::ConnectionCache cache;
    AIToolsView view({settings, log, approvals, setup, preferences, scheduler, cache, clock},
                     {pasteboard, scheduler, {}});
    setWidgetAppearance(view, darkAppearanceName);
    snapshot(view, QStringLiteral("ai-tools"));
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    // Read before GoogleTest takes its own flags out of argv, so the size has to be the very last
    // argument. If a flag stands there instead, it does not parse as a size and 1440 x 900 stays.
    pindra::screenSize = pindra::test::screenSizeArgument(argc, argv, pindra::screenSize);
    QByteArray displayName;
    return pindra::test::desktopTestMain(argc, argv, 340, displayName, pindra::test::screenOfSize(pindra::screenSize));
}
