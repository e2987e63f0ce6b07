#pragma once

#include "platform/Appearance.h"

#include <QColor>
#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace pindra {

// The portal's "color-scheme": 0 no preference, 1 prefer dark, 2 prefer light.
// Without a preference a GTK theme whose name holds "dark" (any case) decides,
// then the lightness of the palette's window colour.
bool resolveDarkAppearance(std::optional<quint32> colorScheme, const QString& gtkThemeName, const QColor& windowColor);
// GNOME's "enable-animations" false means reduce motion; unknown means not.
bool resolveReduceMotion(std::optional<bool> enableAnimations);

// Reads the look from the desktop settings portal
// (org.freedesktop.portal.Settings) and follows its SettingChanged signal and
// the application's palette. Until the portal answers (or when there is none)
// the GTK_THEME variable and the palette decide.
class PortalAppearance final : public Appearance {
    Q_OBJECT

public:
    explicit PortalAppearance(QObject* parent = nullptr);
    PortalAppearance(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isDark() const override { return m_dark; }
    bool reduceMotion() const override { return m_reduceMotion; }

    // One setting as the portal reports it; other keys are ignored.
    void applySetting(const QString& group, const QString& key, const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void update();

    QDBusConnection m_bus;
    std::optional<quint32> m_colorScheme;
    QString m_envTheme;
    QString m_portalTheme;
    std::optional<bool> m_enableAnimations;
    bool m_dark = false;
    bool m_reduceMotion = false;
};

} // namespace pindra
