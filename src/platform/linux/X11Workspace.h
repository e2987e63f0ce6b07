#pragma once

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntryIndex.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

struct _XDisplay;
struct xcb_connection_t;
class QSocketNotifier;

namespace pindra {

// The desktop's applications through the window manager's EWMH properties
// on an X display of its own. Applications are named by their desktop entry
// (see DesktopEntryIndex), else by their WM_CLASS class; Pindra's own windows
// by "com.pindra.app". Without a display or a window manager every answer is
// "none".
class X11Workspace final : public Workspace {
public:
    // `displayName` empty: $DISPLAY. `applicationFolders`: where desktop
    // entries are looked for (DesktopEntryIndex::applicationFolders()).
    explicit X11Workspace(const QByteArray& displayName = {},
                          QStringList applicationFolders = DesktopEntryIndex::applicationFolders(),
                          QString language = DesktopEntryIndex::messagesLanguage());
    ~X11Workspace() override;

    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    std::optional<RunningApplication> frontmostApplication() const override;
    QList<RunningApplication> runningApplications() const override;
    bool activate(const RunningApplication& application) override;
    bool canHideOthers() const override { return hasWindowManager(); }
    // Asks the window manager to iconify (ICCCM WM_CHANGE_STATE) each
    // regular window of another process.
    bool hideOthers() override;

    bool hasDisplay() const { return m_display != nullptr; }

private:
    struct Atoms;
    struct WindowFacts;
    struct FrontCache;

    bool hasWindowManager() const;
    QList<quint64> clientWindows() const;
    WindowFacts factsOf(quint64 window) const;
    // The front window's facts in two round trips (asked on every key the
    // snippet expander sees); none without a window manager or one in front.
    std::optional<WindowFacts> frontFacts() const;
    std::optional<WindowFacts> readFrontFacts() const;
    // Whether the display reported, since the last call, a change that
    // could alter the front window's facts; drains what it reported.
    bool frontMayHaveChanged() const;
    void watchFrontWindows(quint64 check, quint64 active) const;
    // Reads the front window's facts again once a change is reported.
    void refreshFront();
    bool isRegularType(const std::vector<unsigned long>& types) const;
    RunningApplication applicationOf(const WindowFacts& facts) const;
    const DesktopEntryIndex& index() const;

    _XDisplay* m_display = nullptr;
    // The same display, for reads whose requests go out together.
    xcb_connection_t* m_xcb = nullptr;
    std::unique_ptr<Atoms> m_atoms;
    // The front window's facts as last read, kept until the display reports
    // a change (the hot keys read them before their window can map).
    mutable std::mutex m_frontLock;
    mutable std::unique_ptr<FrontCache> m_front;
    // Reads them as the change comes, off the way of the next hot key.
    std::unique_ptr<QSocketNotifier> m_frontWatch;
    QStringList m_folders;
    QString m_language;
    mutable std::unique_ptr<DesktopEntryIndex> m_index;
    mutable QElapsedTimer m_sinceIndexCheck;
};

} // namespace pindra
