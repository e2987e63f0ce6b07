#include "platform/linux/PortalAppearance.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace pindra {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");

// The portal's Read wraps the value in one variant more than ReadOne does.
QVariant unwrap(QVariant value)
{
    for (int depth = 0;
         depth < 4 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

QColor applicationWindowColor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return QColor(Qt::white);
    return QGuiApplication::palette().color(QPalette::Window);
}

} // namespace

bool resolveDarkAppearance(std::optional<quint32> colorScheme, const QString& gtkThemeName, const QColor& windowColor)
{
    if (colorScheme == 1u)
        return true;
    if (colorScheme == 2u)
        return false;
    if (gtkThemeName.contains(QLatin1String("dark"), Qt::CaseInsensitive))
        return true;
    return windowColor.isValid() && windowColor.lightnessF() < 0.5;
}

bool resolveReduceMotion(std::optional<bool> enableAnimations)
{
    return enableAnimations.has_value() && !*enableAnimations;
}

PortalAppearance::PortalAppearance(QObject* parent)
    : PortalAppearance(QDBusConnection::sessionBus(), parent)
{
}

PortalAppearance::PortalAppearance(const QDBusConnection& bus, QObject* parent)
    : Appearance(parent)
    , m_bus(bus)
    , m_envTheme(qEnvironmentVariable("GTK_THEME"))
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(this);
    if (m_bus.isConnected()) {
        // The slot takes a QDBusVariant: its type must be known by name before
        // the signal is matched, or the signal is dropped without a word.
        qRegisterMetaType<QDBusVariant>();
        m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        read(appearanceGroup, QStringLiteral("color-scheme"));
        read(gnomeInterfaceGroup, QStringLiteral("gtk-theme"));
        read(gnomeInterfaceGroup, QStringLiteral("enable-animations"));
    }
    m_dark = resolveDarkAppearance(m_colorScheme, m_envTheme, applicationWindowColor());
}

void PortalAppearance::read(const QString& group, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << group << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // No portal, or a desktop without this key: the fallbacks decide.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        applySetting(group, key, reply.arguments().constFirst());
    });
}

void PortalAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    applySetting(group, key, value.variant());
}

void PortalAppearance::applySetting(const QString& group, const QString& key, const QVariant& wrapped)
{
    const QVariant value = unwrap(wrapped);
    if (group == appearanceGroup && key == QLatin1String("color-scheme")) {
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        m_colorScheme = ok ? std::optional<quint32>(scheme) : std::nullopt;
    } else if (group == gnomeInterfaceGroup && key == QLatin1String("gtk-theme")) {
        m_portalTheme = value.typeId() == QMetaType::QString ? value.toString() : QString();
    } else if (group == gnomeInterfaceGroup && key == QLatin1String("enable-animations")) {
        m_enableAnimations = value.typeId() == QMetaType::Bool ? std::optional<bool>(value.toBool()) : std::nullopt;
    } else {
        return;
    }
    update();
}

bool PortalAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return Appearance::eventFilter(watched, event);
}

void PortalAppearance::update()
{
    // GTK_THEME overrides the desktop's theme for this process, as it does for GTK.
    const QString theme = m_envTheme.isEmpty() ? m_portalTheme : m_envTheme;
    const bool dark = resolveDarkAppearance(m_colorScheme, theme, applicationWindowColor());
    const bool reduce = resolveReduceMotion(m_enableAnimations);
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT darkChanged(dark);
    }
    if (reduce != m_reduceMotion) {
        m_reduceMotion = reduce;
        Q_EMIT reduceMotionChanged(reduce);
    }
}

} // namespace pindra
