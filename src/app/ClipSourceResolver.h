#pragma once

#include "app/EnhancedAccessibility.h"
#include "app/ShellActions.h"
#include "core/HistoryServices.h"
#include "platform/Accessibility.h"
#include "platform/Executor.h"
#include "platform/Opener.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

struct ClipboardItem;

// Where inside its application a clip was copied (window title, page or
// document address), looked up through accessibility on a serial worker;
// and the clip operations that open that place again.
class ClipSourceResolver final : public ClipSourceResolving, public ClipSourceOpening {
public:
    struct Dependencies {
        Accessibility& accessibility;
        EnhancedAccessibilityRequests& enhanced;
        // Serial: "com.pindra.clip-source".
        Executor& worker;
        Opener& opener;
        // Blocks the calling (worker) thread; empty: a real sleep.
        std::function<void(int milliseconds)> sleep = {};
    };

    static constexpr double kMessagingTimeoutSeconds = 0.25;
    static constexpr int kEnhancedWaitMilliseconds = 150;
    static constexpr int kWebAreaMaxDepth = 14;
    static constexpr int kWebAreaMaxElements = 600;
    static constexpr qsizetype kTitleLimit = 300;

    explicit ClipSourceResolver(Dependencies deps);
    // Waits for the look-ups in flight, which use the resolver.
    ~ClipSourceResolver() override;

    // The applications whose windows are searched for a page address.
    static const QSet<QString>& browserBundleIDs();

    void resolveClipSource(const std::optional<RunningApplication>& app,
                           std::function<void(const std::optional<ClipSource>&)> completion) override;
    // The address and title of the application's front window; runs on the
    // worker.
    std::optional<ClipSource> readFrontWindowSource(qint64 processID, const std::optional<QString>& bundleID);
    // The http(s) address of the first web area, breadth first, within the
    // depth and element limits.
    static std::optional<QString> webAreaURL(const AccessibleElement& window);
    static std::optional<QString> cleanWindowTitle(const std::optional<QString>& title);
    // The address with a text fragment that points a browser at the clip's
    // text; the address unchanged when there is nothing to point at, or
    // when the clip is a secret or a one-time code.
    static QString textFragmentLink(const QString& url, const ClipboardItem& clip);
    static std::optional<QString> clipSourceLabel(const ClipboardItem& clip);

    bool canOpenClipSource(const ClipboardItem& item) const override;
    void openClipSource(const ClipboardItem& item) override;

private:
    Dependencies m_deps;
};

} // namespace pindra
