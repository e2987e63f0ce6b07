#pragma once

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntryIndex.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace pindra {

// The desktop's applications in a Wayland session through the
// wlr-foreign-toplevel-management protocol (sway, Hyprland, labwc, river;
// also KDE Plasma 5), on a connection of its own whose events are read on
// the main thread as they come. Applications are named by their desktop
// entry, found from the window's app id, else by the app id itself; each
// carries its window's current title.
class ToplevelWorkspace final : public Workspace {
public:
    // `display`: a socket name or an absolute path; empty means
    // $WAYLAND_DISPLAY. None when the compositor cannot be reached or offers
    // no toplevel list.
    static std::unique_ptr<ToplevelWorkspace>
    connect(const QByteArray& display = {}, QStringList applicationFolders = DesktopEntryIndex::applicationFolders(),
            QString language = DesktopEntryIndex::messagesLanguage());
    ~ToplevelWorkspace() override;
    ToplevelWorkspace(const ToplevelWorkspace&) = delete;
    ToplevelWorkspace& operator=(const ToplevelWorkspace&) = delete;

    std::optional<RunningApplication> frontmostApplication() const override;
    // In the order the windows opened; one entry per application.
    QList<RunningApplication> runningApplications() const override;
    bool activate(const RunningApplication& application) override;
    // Not on sway, which has no minimised windows and ignores the request.
    bool canHideOthers() const override;
    // Asks the compositor to minimise each window of another application
    // (this one's windows carry its app id).
    bool hideOthers() override;

private:
    struct Connection;
    ToplevelWorkspace(std::unique_ptr<Connection> connection, QStringList folders, QString language);

    std::unique_ptr<Connection> m_connection;
    QStringList m_folders;
    QString m_language;
    mutable std::unique_ptr<DesktopEntryIndex> m_index;
};

} // namespace pindra
