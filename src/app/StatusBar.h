#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QMenu;

namespace pindra {

// One item in the desktop's system tray.
class StatusBarItem : public QObject {
    Q_OBJECT
public:
    virtual void setIcon(const QIcon& icon) = 0;
    // The text the tray shows on hover and reads out to assistive tools.
    virtual void setToolTip(const QString& text) = 0;
    // Where the tray shows the item, in global coordinates; none when the
    // tray does not say.
    virtual std::optional<QRect> geometry() const = 0;
    // Shows `menu` at the item and returns once it closed.
    virtual void popUpMenu(QMenu& menu) = 0;

Q_SIGNALS:
    // A click on the item, with the keyboard modifiers held at the time.
    void clicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
};

// The system tray, which hands out items. Main thread only.
class StatusBar {
public:
    virtual ~StatusBar() = default;
    // A new item, shown at once; it leaves the tray when destroyed.
    virtual std::unique_ptr<StatusBarItem> addItem() = 0;
};

// The tray of the desktop session (QSystemTrayIcon: StatusNotifierItem or
// the XEmbed tray, whichever the desktop offers).
std::unique_ptr<StatusBar> makeSystemTrayStatusBar();

} // namespace pindra
