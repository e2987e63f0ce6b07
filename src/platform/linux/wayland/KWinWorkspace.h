#pragma once

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntryIndex.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include <memory>

namespace pindra {

// The front application on KDE Plasma's Wayland session: a small KWin
// script, loaded through KWin's scripting interface, calls Pindra on the
// session bus each time a window becomes active. Only calls from KWin
// itself count. Applications are named by their desktop entry. KWin tells
// of the active window alone: the list of running applications holds just
// it, and activating another is not offered.
class KWinWorkspace final : public QObject, public Workspace, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pindra.app.FrontWindow")
public:
    static inline const QString objectPath = QStringLiteral("/com/pindra/app/FrontWindow");
    static inline const QString pluginName = QStringLiteral("pindra-front-window");

    // None when KWin is not on the bus or refuses the script. The script is
    // written into `scriptFolder`.
    static std::unique_ptr<KWinWorkspace>
    connect(QDBusConnection bus, const QString& scriptFolder,
            QStringList applicationFolders = DesktopEntryIndex::applicationFolders(),
            QString language = DesktopEntryIndex::messagesLanguage());
    ~KWinWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() const override { return m_front; }
    QList<RunningApplication> runningApplications() const override;
    bool activate(const RunningApplication&) override { return false; }

public Q_SLOTS:
    // Called by the script: the active window's desktop file name, window
    // class, title and process, when it becomes active and when its title
    // changes.
    void Activated(const QString& desktopFileName, const QString& resourceClass, const QString& caption, int pid);

private:
    KWinWorkspace(QDBusConnection bus, QString kwin, QStringList folders, QString language);

    QDBusConnection m_bus;
    // KWin's own name on the bus: calls from anyone else are dropped.
    QString m_kwin;
    QStringList m_folders;
    QString m_language;
    std::unique_ptr<DesktopEntryIndex> m_index;
    std::optional<RunningApplication> m_front;
};

} // namespace pindra
