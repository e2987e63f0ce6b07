// The actions on selected text under sway: the data-control clipboard and
// primary selection, the virtual keyboard, wl-copy as the application that
// holds the selection and the tests' own Wayland window as the target.

#include "TextWindow.h"

#include "platform/linux/wayland/VirtualKeyboardInjector.h"
#include "platform/linux/wayland/WaylandPasteboard.h"
#include "support/SelectionServices.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int servicesWaitMs = 10000;

// wl-paste's view of the clipboard or the primary selection; none when it is empty.
std::optional<QString> paste(bool primary)
{
    QProcess paster;
    QStringList arguments{u"--no-newline"_s};
    if (primary)
        arguments << u"--primary"_s;
    paster.start(u"wl-paste"_s, arguments);
    // The clipboard may be ours, served from its own thread: this one may wait.
    if (!paster.waitForFinished(servicesWaitMs)) {
        paster.kill();
        paster.waitForFinished();
        return std::nullopt;
    }
    if (paster.exitStatus() != QProcess::NormalExit || paster.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(paster.readAllStandardOutput());
}

class SwayDesktop final : public test::SelectionServicesDesktop {
public:
    ~SwayDesktop() override
    {
        for (auto& owner : owners) {
            owner->kill();
            owner->waitForFinished(servicesWaitMs);
        }
    }

    ::testing::AssertionResult select(const QString& before, const QString& selected, const QString& after) override
    {
        if (auto shown = window.select(before, selected, after); !shown)
            return shown;
        if (selected.isEmpty()) {
            QProcess clear;
            clear.start(u"wl-copy"_s, {u"--primary"_s, u"--clear"_s});
            clear.waitForFinished(servicesWaitMs);
            if (!QTest::qWaitFor([] { return !paste(true); }, servicesWaitMs))
                return ::testing::AssertionFailure() << "the primary selection stayed";
            return ::testing::AssertionSuccess();
        }
        own(true, selected);
        if (!QTest::qWaitFor([&] { return paste(true) == selected; }, servicesWaitMs))
            return ::testing::AssertionFailure() << "wl-copy never took the primary selection";
        return ::testing::AssertionSuccess();
    }

    QString targetText() override { return window.text(); }
    std::optional<QString> clipboardText() override { return paste(false); }

    ::testing::AssertionResult copy(const QString& text) override
    {
        own(false, text);
        if (!QTest::qWaitFor([&] { return paste(false) == text; }, servicesWaitMs))
            return ::testing::AssertionFailure() << "wl-copy never took the clipboard";
        return ::testing::AssertionSuccess();
    }

    test::TextWindow window;

private:
    void own(bool primary, const QString& text)
    {
        auto& owner = owners.emplace_back(std::make_unique<QProcess>());
        owner->setStandardOutputFile(QProcess::nullDevice());
        owner->setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{u"--foreground"_s};
        if (primary)
            arguments << u"--primary"_s;
        owner->start(u"wl-copy"_s, arguments << text);
        owner->waitForStarted(servicesWaitMs);
    }

    std::vector<std::unique_ptr<QProcess>> owners;
};

class ServicesSwayTest : public ::testing::Test, protected test::SelectionServicesFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasteboard) << "sway offers no data-control protocol";
        // Made before the window, so the seat has a keyboard when it opens.
        ASSERT_TRUE(keys.isAvailable()) << "sway offers no virtual keyboard";
        ASSERT_TRUE(startServices(*pasteboard, keys));
        ASSERT_TRUE(desktop.window.open());
    }
    void TearDown() override { stopServices(); }

    std::unique_ptr<WaylandPasteboard> pasteboard = WaylandPasteboard::connect();
    VirtualKeyboardInjector keys;
    SwayDesktop desktop;
};

TEST_F(ServicesSwayTest, eachActionWithAndWithoutTextOnThePrimarySelection)
{
    runTable(desktop);
}

} // namespace
} // namespace pindra
