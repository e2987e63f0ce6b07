#include "platform/linux/PortalFileChooser.h"

#include "platform/Log.h"
#include "platform/linux/wayland/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QWindow>

#include <memory>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

const QString kInterface = u"org.freedesktop.portal.FileChooser"_s;

// The portal's filters, a(sa(us)): a name and its rules, each a kind
// (0 a glob pattern, 1 a MIME type) and the pattern.
struct FilterRule {
    uint kind = 0;
    QString pattern;
};
struct Filter {
    QString name;
    QList<FilterRule> rules;
};

QDBusArgument& operator<<(QDBusArgument& argument, const FilterRule& rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FilterRule& rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace pindra

Q_DECLARE_METATYPE(pindra::FilterRule)
Q_DECLARE_METATYPE(pindra::Filter)

namespace pindra {

namespace {

// The first chosen file as a local path; none for an answer without one or
// with an address that is no local file.
std::optional<QString> chosenPath(const QVariantMap& results)
{
    QVariant uris = results.value(u"uris"_s);
    if (uris.metaType() == QMetaType::fromType<QDBusArgument>())
        uris = QVariant(qdbus_cast<QStringList>(uris.value<QDBusArgument>()));
    const QStringList list = uris.toStringList();
    if (list.isEmpty())
        return std::nullopt;
    const QUrl url(list.first(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) {
        logInfo(u"The file chooser gave no local file to save to"_s);
        return std::nullopt;
    }
    return url.toLocalFile();
}

QVariantMap saveOptions(const SaveFileRequest& request)
{
    // The dashboard stays usable beside the dialog, as with Qt's own.
    QVariantMap options{{u"modal"_s, false}};
    if (!request.proposedName.isEmpty())
        options.insert(u"current_name"_s, request.proposedName);
    if (!request.folder.isEmpty()) {
        // A byte string ending in a zero byte, as the portal reads paths.
        QByteArray folder = QFile::encodeName(request.folder);
        folder.append('\0');
        options.insert(u"current_folder"_s, folder);
    }
    if (!request.patterns.isEmpty()) {
        Filter filter{request.filterName.isEmpty() ? request.patterns.join(u' ') : request.filterName, {}};
        for (const QString& pattern : request.patterns)
            filter.rules.append({0, pattern});
        options.insert(u"filters"_s, QVariant::fromValue(QList<Filter>{filter}));
        options.insert(u"current_filter"_s, QVariant::fromValue(filter));
    }
    return options;
}

} // namespace

QString portalParentWindow(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != u"xcb")
        return {};
    return u"x11:"_s + QString::number(window->winId(), 16);
}

PortalFileChooser::PortalFileChooser(QDBusConnection bus, FileChooser& fallback, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_fallback(fallback)
{
    qDBusRegisterMetaType<FilterRule>();
    qDBusRegisterMetaType<QList<FilterRule>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<QList<Filter>>();
}

void PortalFileChooser::chooseSaveFile(const SaveFileRequest& request, QWindow* parent, Answer answer)
{
    // Shared by the two ways the answer can come; whichever comes runs it.
    auto shared = std::make_shared<Answer>(std::move(answer));
    if (!m_bus.isConnected()) {
        m_fallback.chooseSaveFile(request, parent, std::move(*shared));
        return;
    }
    QPointer<QWindow> window(parent);
    portal::request(
        m_bus, this, kInterface, u"SaveFile"_s, {portalParentWindow(parent), request.title}, saveOptions(request),
        [shared](uint response, const QVariantMap& results) {
            if (response != portal::granted && response != portal::cancelled)
                logInfo(u"The file chooser ended without a file (%1)"_s.arg(response));
            (*shared)(response == portal::granted ? chosenPath(results) : std::nullopt);
        },
        [this, shared, request, window] { m_fallback.chooseSaveFile(request, window, std::move(*shared)); });
}

} // namespace pindra
