/*
 * Ties an optional updater object to two observable values: whether a check can be run now and
 * which version is on offer. start() makes the updater through the injected factory, but only with
 * a usable key in the bundle info; while there is none, a manual check opens the product web site.
 * Version reports are queued to this object's thread, so m_availableVersion changes there, and
 * both setters signal only a real change.
 */
#include "shell/UpdateController.h"

#include "platform/Log.h"

#include <QPointer>

namespace pindra {

UpdateController::UpdateController(BundleInfo info, UrlOpener opener, UpdaterFactory makeUpdater, QObject* parent)
    : QObject(parent)
    , m_info(std::move(info))
    , m_opener(std::move(opener))
    , m_makeUpdater(std::move(makeUpdater))
{
}

UpdateController::UpdateController()
    : UpdateController(mainBundleInfo(), desktopUrlOpener(), [](UpdateController&) { return nullptr; })
{
}

UpdateController::~UpdateController() = default;

bool UpdateController::hasUpdateKey(const BundleInfo& info)
{
    // An entry that is not a text counts as no key, just like an empty text or one that still
    // begins with the placeholder.
    const QVariant entry = info.value(kUpdateKeyEntry);
    if (entry.typeId() != QMetaType::QString)
        return false;
    const QString key = entry.toString();
    return !key.isEmpty() && !key.startsWith(u"REPLACE_ME");
}

QString UpdateController::currentVersionText(const BundleInfo& info)
{
    const auto part = [&](const QString& name) {
        const QVariant entry = info.value(name);
        return entry.typeId() == QMetaType::QString ? entry.toString() : QStringLiteral("?");
    };
    // A build without a build number shows no empty brackets.
    const QVariant build = info.value(kBuildNumberEntry);
    // Version "1.2" with build "42" gives "1.2 (42)"; a version that is not a text gives "? (42)".
    if (build.typeId() != QMetaType::QString || build.toString().isEmpty())
        return part(kShortVersionEntry);
    return part(kShortVersionEntry) + QStringLiteral(" (") + build.toString() + u')';
}

void UpdateController::start()
{
    if (!hasUpdateKey()) {
        logInfo(QStringLiteral("Updater dormant: no ") + kUpdateKeyEntry + QStringLiteral(" configured yet"));
        return;
    }
    // A second start() keeps the running updater. After a start that got none, m_updater is still
    // null, so a later call asks the factory again.
    if (m_updater)
        return;
    std::unique_ptr<Updater> updater = m_makeUpdater ? m_makeUpdater(*this) : nullptr;
    if (!updater)
        return;
    m_updater = std::move(updater);
    QPointer<UpdateController> self(this);
    connect(
        m_updater.get(), &Updater::canCheckForUpdatesChanged, this,
        [self](bool canCheck) {
            if (self)
                self->setCanCheck(canCheck);
        },
        Qt::QueuedConnection);
    // A change signalled before the connection was made would be missed, so the present value is
    // read once here.
    setCanCheck(m_updater->canCheckForUpdates());
    // Later automatic checks are the framework's own.
    if (m_updater->automaticallyChecksForUpdates())
        m_updater->checkForUpdatesInBackground();
}

void UpdateController::checkForUpdates()
{
    if (m_updater) {
        m_updater->checkForUpdates();
        return;
    }
    openAddress(m_opener, kProductWebSite);
}

QString UpdateController::feedURLString() const
{
    return kProductWebSite + QStringLiteral("/appcast.xml");
}

void UpdateController::didFindValidUpdate(const QString& displayVersion)
{
    // The version is captured by value because the caller's reference may be gone when the queued
    // call runs.
    QMetaObject::invokeMethod(
        this, [this, displayVersion] { setAvailableVersion(displayVersion); }, Qt::QueuedConnection);
}

void UpdateController::willHandleShowingUpdate(const QString& displayVersion)
{
    didFindValidUpdate(displayVersion);
}

void UpdateController::didNotFindUpdate()
{
    QMetaObject::invokeMethod(
        this, [this] { setAvailableVersion(std::nullopt); }, Qt::QueuedConnection);
}

void UpdateController::didMakeChoice(UpdateChoice choice)
{
    // Install and Dismiss leave the offered version standing; only Skip withdraws it.
    if (choice == UpdateChoice::Skip)
        didNotFindUpdate();
}

void UpdateController::didAbort(const Error& error)
{
    if (error.code != kNoUpdateErrorCode)
        logError(QStringLiteral("Update check failed"), error);
}

void UpdateController::setAvailableVersion(std::optional<QString> version)
{
    // didFindValidUpdate() followed by willHandleShowingUpdate() for the same version therefore
    // signals once.
    if (m_availableVersion == version)
        return;
    m_availableVersion = std::move(version);
    Q_EMIT availableVersionChanged();
}

void UpdateController::setCanCheck(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

} // namespace pindra
