#include "app/StatusBar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace pindra {

namespace {

class SystemTrayItem final : public StatusBarItem {
public:
    SystemTrayItem()
    {
        connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // The trays read modifiers nowhere else; ask the keyboard now.
            const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                Q_EMIT clicked(Qt::LeftButton, modifiers);
                break;
            case QSystemTrayIcon::Context:
                Q_EMIT clicked(Qt::RightButton, modifiers);
                break;
            case QSystemTrayIcon::MiddleClick:
                Q_EMIT clicked(Qt::MiddleButton, modifiers);
                break;
            case QSystemTrayIcon::DoubleClick:
                // Its first click was delivered as a Trigger already.
            case QSystemTrayIcon::Unknown:
                break;
            }
        });
    }

    // The tray shows the item once it has a picture: an empty item would be
    // an invisible hole in the tray.
    void setIcon(const QIcon& icon) override
    {
        m_icon.setIcon(icon);
        if (!m_icon.isVisible())
            m_icon.show();
    }
    void setToolTip(const QString& text) override { m_icon.setToolTip(text); }

    std::optional<QRect> geometry() const override
    {
        const QRect rect = m_icon.geometry();
        if (!rect.isValid() || rect.isEmpty())
            return std::nullopt;
        return rect;
    }

    void popUpMenu(QMenu& menu) override
    {
        const std::optional<QRect> rect = geometry();
        menu.exec(rect ? rect->bottomLeft() : QCursor::pos());
    }

private:
    QSystemTrayIcon m_icon;
};

class SystemTrayStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusBarItem> addItem() override { return std::make_unique<SystemTrayItem>(); }
};

} // namespace

std::unique_ptr<StatusBar> makeSystemTrayStatusBar()
{
    return std::make_unique<SystemTrayStatusBar>();
}

} // namespace pindra
