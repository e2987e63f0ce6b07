// Watching the clipboard: the poll, pausing, the privacy filter, and turning
// each copy into a clip or moving an equal clip back to the top.

#include "core/ClipboardManager.h"

#include "content/ClipTextLimit.h"
#include "content/TrackingParameters.h"
#include "core/ClipClassification.h"
#include "core/PrivacySettings.h"
#include "core/SensitiveContent.h"
#include "platform/ImageLimits.h"
#include "platform/Log.h"
#include "platform/WorkerPriority.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include <algorithm>

namespace pindra {

namespace {

// Desktop ids of password managers that none of the words catches.
const QStringList& linuxPasswordManagerWords()
{
    static const QStringList words = {
        QStringLiteral("org.gnome.world.secrets"), // Secrets
        QStringLiteral("seahorse"), // Passwords and Keys
        QStringLiteral("qtpass"),
        QStringLiteral("kwalletmanager"),
        QStringLiteral("keeweb"),
    };
    return words;
}

// The last component of a path, as a file manager names the item.
QString displayName(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || trimmed.size() == 1)
        return trimmed;
    return trimmed.mid(slash + 1);
}

} // namespace

// MARK: - Poll and pause

void ClipboardManager::startMonitoring()
{
    m_scheduler.cancel(m_timer);
    QPointer<ClipboardManager> self(this);
    m_timer = m_scheduler.scheduleRepeating(kPollIntervalSeconds, [self] {
        if (self)
            self->checkPasteboard();
        if (self)
            self->resumeIfPauseExpired();
    });
    // Where the desktop tells of a change, the same check runs at once; the
    // poll stays for desktops that do not.
    if (m_pasteboard) {
        m_pasteboard->setChangeHandler([self] {
            if (self)
                self->checkPasteboard();
        });
    }
}

void ClipboardManager::checkPasteboard()
{
    // While a read is under way its change count stands; the next poll
    // after it sees any newer one.
    if (!m_pasteboard)
        return;
    if (m_readingPasteboard) {
        m_checkAfterRead = true;
        return;
    }
    const qint64 count = m_pasteboard->changeCount();
    if (count == m_lastChangeCount)
        return;
    // Used up whatever follows: the same content is never looked at again.
    m_lastChangeCount = count;
    if (m_isIncognitoMode || m_isPaused)
        return;

    // A write of our own (a copy made in one of our sheets or pages) is ours,
    // never the application that happens to be in front, nor its rule.
    const bool ownWrite = m_pasteboard->holdsOwnWrite();
    m_capturingOwnWrite = ownWrite;
    m_sourceAppAtCapture = captureSource();
    m_capturingOwnWrite = false;
    const std::optional<QString> bundleID = m_sourceAppAtCapture ? m_sourceAppAtCapture->bundleIdentifier
                                                                 : std::nullopt;
    if (bundleID && m_excludedBundleIDs.contains(*bundleID))
        return;
    // The owner answers on its own time; the content arrives here later (at
    // once from an in-memory clipboard), or never.
    m_readingPasteboard = true;
    QPointer<ClipboardManager> self(this);
    m_pasteboard->readSnapshot([self, count, bundleID, ownWrite](const Pasteboard* contents) {
        if (!self)
            return;
        self->m_readingPasteboard = false;
        // A change told of during the read is looked at once it is done.
        if (std::exchange(self->m_checkAfterRead, false)) {
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->checkPasteboard();
                },
                Qt::QueuedConnection);
        }
        // Nothing readable, paused meanwhile, or our own write came since.
        if (!contents || self->m_isIncognitoMode || self->m_isPaused || self->m_lastChangeCount != count)
            return;
        if (self->shouldIgnoreCopy(*contents, bundleID))
            return;
        self->m_capturingOwnWrite = ownWrite;
        self->captureStage(*contents, bundleID);
        self->m_capturingOwnWrite = false;
    });
}

void ClipboardManager::resumeIfPauseExpired()
{
    if (m_isPaused && m_pauseUntilDate && m_clock.now() >= *m_pauseUntilDate)
        resume();
}

void ClipboardManager::pause(std::optional<qint64> minutes)
{
    m_isPaused = true;
    m_isIncognitoMode = true;
    m_pauseUntilDate = minutes ? std::optional(m_clock.now().addingSeconds(double(*minutes) * 60.0)) : std::nullopt;
    Q_EMIT monitoringStateChanged();
    m_notifications.post(QStringLiteral("MonitoringStateChanged"));
}

void ClipboardManager::resume()
{
    m_isPaused = false;
    m_isIncognitoMode = false;
    m_pauseUntilDate.reset();
    Q_EMIT monitoringStateChanged();
    m_notifications.post(QStringLiteral("MonitoringStateChanged"));
}

void ClipboardManager::togglePause()
{
    if (m_isIncognitoMode || m_isPaused)
        resume();
    else
        pause(kTogglePauseMinutes);
}

const QStringList& ClipboardManager::passwordManagerWords()
{
    static const QStringList words = [] {
        QStringList list = {
            QStringLiteral("onepassword"), QStringLiteral("1password"), QStringLiteral("bitwarden"),
            QStringLiteral("keepass"),     QStringLiteral("keychain"),  QStringLiteral("passwords"),
            QStringLiteral("lastpass"),    QStringLiteral("dashlane"),  QStringLiteral("enpass"),
            QStringLiteral("nordpass"),    QStringLiteral("roboform"),
        };
        return list + linuxPasswordManagerWords();
    }();
    return words;
}

bool ClipboardManager::isScreenshotTool(const std::optional<QString>& bundleID)
{
    static const QSet<QString> tools = {
        QString::fromLatin1(kScreenshotBundleID),
        QStringLiteral("org.gnome.Screenshot"),
        QStringLiteral("gnome-screenshot"),
        QStringLiteral("org.kde.spectacle"),
        QStringLiteral("spectacle"),
        QStringLiteral("org.flameshot.Flameshot"),
        QStringLiteral("flameshot"),
        QStringLiteral("xfce4-screenshooter"),
        QStringLiteral("org.xfce.screenshooter"),
        QStringLiteral("org.ksnip.ksnip"),
        QStringLiteral("ksnip"),
        QStringLiteral("shutter"),
    };
    return bundleID && tools.contains(*bundleID);
}

bool ClipboardManager::shouldIgnoreCopy(const Pasteboard& contents, const std::optional<QString>& bundleID) const
{
    // Marker types count whatever the password-manager switch says.
    if (PasteboardType::containsMarkerType(contents.types()))
        return true;
    if (!m_autoBlacklistPasswordManagers || !bundleID)
        return false;
    const QString lowered = bundleID->toLower();
    const QStringList& words = passwordManagerWords();
    return std::any_of(words.cbegin(), words.cend(), [&](const QString& word) { return lowered.contains(word); });
}

std::optional<RunningApplication> ClipboardManager::frontApplication() const
{
    return m_workspace ? m_workspace->frontmostApplication() : std::nullopt;
}

std::optional<RunningApplication> ClipboardManager::captureSource() const
{
    if (!m_capturingOwnWrite)
        return frontApplication();
    RunningApplication own;
    own.bundleIdentifier = QString::fromLatin1(kOwnBundleID);
    own.localizedName = QString::fromLatin1(kOwnName);
    own.processIdentifier = QCoreApplication::applicationPid();
    return own;
}

// MARK: - What a poll captures

void ClipboardManager::captureStage(const Pasteboard& pasteboard, const std::optional<QString>& bundleID)
{
    const QList<QUrl> urls = pasteboard.fileURLs();
    if (!urls.isEmpty()) {
        captureFiles(urls);
        return;
    }

    AppRuleLookup* rules = m_services.appRules;
    if (!(rules && rules->skipsImages(bundleID))) {
        const QByteArray gif = pasteboard.data(gifPasteboardType());
        if (!gif.isEmpty()) {
            const QImage image = QImage::fromData(gif);
            if (!image.isNull()) {
                captureImage(image, gif);
                return;
            }
        }
        // An image over the cap is refused, not taken for the text beside it.
        if (imageOverTheCap(pasteboard)) {
            showRefusal(kImageTooLarge);
            return;
        }
        // A PNG from elsewhere is kept as it came: encoding a large one
        // again would hold up this thread for seconds.
        const QByteArray png = m_capturingOwnWrite ? QByteArray() : pasteboard.data(PasteboardType::png);
        if (const QImage image = png.isEmpty() ? QImage() : QImage::fromData(png, "PNG"); !image.isNull()) {
            captureImage(image, png);
            return;
        }
        const QImage image = pasteboard.image();
        if (!image.isNull()) {
            captureImage(image);
            return;
        }
    }

    const std::optional<QString> text = pasteboard.string();
    if (!text || QStringView(*text).trimmed().isEmpty())
        return;

    if (PrivacySettings::cleanLinksEnabled(m_preferences) || (rules && rules->cleansLinks(bundleID))) {
        if (const auto cleaned = removeTrackingParameters(*text)) {
            m_pasteboard->clearContents();
            m_pasteboard->writeString(*cleaned);
            m_lastChangeCount = m_pasteboard->changeCount();
            captureText(*cleaned);
            return;
        }
    }
    std::optional<ClipFlavors> flavors;
    if (m_services.formatting)
        flavors = m_services.formatting->captureClipFormatting(pasteboard);
    captureText(*text, flavors);
}

bool ClipboardManager::imageOverTheCap(const Pasteboard& pasteboard) const
{
    const QStringList leftOut = pasteboard.typesLeftOut();
    for (const QString& type : pasteboard.types()) {
        if (!type.startsWith(QLatin1String("image/")))
            continue;
        if (leftOut.contains(type))
            return true;
        // Our own writes hold the picture itself, which was one of ours.
        if (!m_capturingOwnWrite && imageHasTooManyPixels(pasteboard.data(type)))
            return true;
    }
    return false;
}

// MARK: - Capture

void ClipboardManager::captureFiles(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    QStringList paths;
    for (const QUrl& url : urls)
        paths << url.toLocalFile();
    const QString content = paths.join(QLatin1Char('\n'));
    const std::optional<RunningApplication> front = captureSource();

    QMetaObject::invokeMethod(
        this,
        [this, content, paths, front] {
            const Date now = m_clock.now();
            const qsizetype found = findEqualClip(content, true);
            QUuid id;
            if (found >= 0) {
                ClipboardItem& item = writableItems()[found];
                if (m_services.searchIndex)
                    m_services.searchIndex->removeClip(item);
                item.timestamp = now;
                item.isDeleted = false;
                moveClipToFront(found);
                id = m_items.first().id;
                indexInSpotlight(m_items.first());
                lookUpSource(id);
            } else {
                ClipboardItem item;
                item.content = content;
                item.type = ClipboardType::file;
                item.timestamp = now;
                item.isSensitive = looksLikeSecret(content);
                item.extras.edit().linkTitle = paths.size() == 1
                                                   ? displayName(paths.first())
                                                   : QString::number(paths.size()) + QStringLiteral(" items");
                if (front) {
                    item.sourceAppName = front->localizedName;
                    item.sourceAppBundleID = front->bundleIdentifier;
                }
                if (m_services.appRules)
                    m_services.appRules->applyRule(item, m_collections);
                id = item.id;
                addNewClip(std::move(item));
                indexInSpotlight(m_items.first());
                lookUpSource(id);
                trimToHistoryLimit();
            }
            settleFrontClip();
            Q_EMIT itemsChanged();
            scheduleSave();
        },
        Qt::QueuedConnection);
}

void ClipboardManager::captureText(const QString& text, const std::optional<ClipFlavors>& flavors)
{
    const std::optional<RunningApplication> front = captureSource();
    const std::optional<QString> name = front ? front->localizedName : std::nullopt;
    const std::optional<QString> bundleID = front ? front->bundleIdentifier : std::nullopt;

    // Classifying runs many patterns over up to 20,000 characters, so it runs
    // on the classifier's one thread (copies keep their order) and only the
    // result is applied here, on the main thread.
    // So is the stored form and the hash of the normalised text: a copy of
    // megabytes then costs this thread no more than a short one.
    m_classifier.start([this, text, flavors, name, bundleID] {
        const DetectedClipType detected = detectClipType(text);
        const bool oneTimeCode = looksLikeOneTimeCode(text, bundleID);
        const bool secret = looksLikeSecret(text);
        PreparedText prepared = prepareText(text);
        QMetaObject::invokeMethod(
            this,
            [this, prepared = std::move(prepared), flavors, detected, name, bundleID, oneTimeCode, secret] {
                addCapturedText(prepared, flavors, detected, name, bundleID, oneTimeCode, secret);
            },
            Qt::QueuedConnection);
    });
}

ClipboardManager::PreparedText ClipboardManager::prepareText(const QString& text)
{
    PreparedText prepared;
    prepared.content = ClipText(text);
    prepared.hashFunction = ContentIndex::defaultHash();
    prepared.keyHash = ContentIndex::hashWith(prepared.hashFunction, contentKey(text));
    return prepared;
}

void ClipboardManager::addCapturedText(const PreparedText& text, const std::optional<ClipFlavors>& flavors,
                                       const DetectedClipType& detected, const std::optional<QString>& name,
                                       const std::optional<QString>& bundleID, bool oneTimeCode, bool secret)
{
    const Date now = m_clock.now();
    // A hash taken with another function than the index's is taken again.
    const quint64 keyHash = text.hashFunction == contentIndex().hashFunction()
                                ? text.keyHash
                                : contentIndex().hashOf(contentKey(text.content.toString()));
    const qsizetype found = findEqualClip(text.content, keyHash, false);
    QUuid id;
    if (found >= 0) {
        ClipboardItem& item = writableItems()[found];
        if (m_services.searchIndex)
            m_services.searchIndex->removeClip(item);
        item.timestamp = now;
        item.type = detected.type;
        if (name)
            item.sourceAppName = name;
        if (bundleID)
            item.sourceAppBundleID = bundleID;
        if (detected.language)
            item.language = detected.language;
        item.isDeleted = false;
        if (oneTimeCode) {
            item.isOneTimeCode = true;
            item.isSensitive = true;
        }
        applyFlavors(item, flavors);
        moveClipToFront(found, keyHash);
        id = m_items.first().id;
        lookUpSource(id);
        indexInSpotlight(m_items.first());
    } else {
        ClipboardItem item;
        item.content = text.content;
        item.type = detected.type;
        item.timestamp = now;
        item.isSensitive = secret;
        item.isOneTimeCode = oneTimeCode;
        item.sourceAppName = name;
        item.sourceAppBundleID = bundleID;
        item.language = detected.type == ClipboardType::code ? detected.language : std::nullopt;
        if (m_services.appRules)
            m_services.appRules->applyRule(item, m_collections);
        if (oneTimeCode) {
            item.isOneTimeCode = true;
            item.isSensitive = true;
        }
        applyFlavors(item, flavors);
        id = item.id;
        addNewClip(std::move(item), keyHash);
        lookUpSource(id);
        indexInSpotlight(m_items.first());
        trimToHistoryLimit();
    }
    if (detected.type == ClipboardType::link)
        prepareLinkPreview(id);
    settleFrontClip();
    Q_EMIT itemsChanged();
    scheduleSave();
}

void ClipboardManager::captureImage(const QImage& image, const std::optional<QByteArray>& original)
{
    // The source of a picture: our own window in front means the picture
    // came from elsewhere, unless we wrote it. Only a screenshot tool's
    // picture is a screenshot; one from nowhere known has no source.
    const std::optional<RunningApplication> front = captureSource();
    std::optional<QString> name = front ? front->localizedName : std::nullopt;
    std::optional<QString> bundleID = front ? front->bundleIdentifier : std::nullopt;
    const QString own = QString::fromLatin1(kOwnBundleID);
    if (bundleID == own && !m_capturingOwnWrite) {
        const QList<RunningApplication> running = m_workspace ? m_workspace->runningApplications()
                                                              : QList<RunningApplication>();
        const auto other = std::find_if(running.cbegin(), running.cend(), [&](const RunningApplication& app) {
            return app.isRegular && app.bundleIdentifier != own;
        });
        if (other != running.cend()) {
            name = other->localizedName;
            bundleID = other->bundleIdentifier;
        } else {
            name = std::nullopt;
            bundleID = std::nullopt;
        }
    }
    if (isScreenshotTool(bundleID)) {
        name = QString::fromLatin1(kScreenshotName);
    } else if (name && name->toLower().contains(QLatin1String("screenshot"))) {
        name = QString::fromLatin1(kScreenshotName);
        bundleID = QString::fromLatin1(kScreenshotBundleID);
    }

    ClipboardItem item;
    item.content = QString::fromLatin1(kImageContent);
    item.type = ClipboardType::image;
    item.timestamp = m_clock.now();
    item.sourceAppName = name;
    item.sourceAppBundleID = bundleID;
    writeImageFile(item, image, original);

    QMetaObject::invokeMethod(
        this,
        [this, item, image, bundleID]() mutable {
            if (m_services.appRules)
                m_services.appRules->applyRule(item, m_collections);
            const QUuid id = item.id;
            addNewClip(item);
            settleFrontClip();
            indexInSpotlight(item);
            const std::optional<QString> captured = m_sourceAppAtCapture ? m_sourceAppAtCapture->bundleIdentifier
                                                                         : std::nullopt;
            if (!isScreenshotTool(bundleID) && bundleID == captured)
                lookUpSource(id);
            recognizeText(image, item);
            trimToHistoryLimit();
            Q_EMIT itemsChanged();
            scheduleSave();
        },
        Qt::QueuedConnection);
}

bool ClipboardManager::addTextFromService(const QString& text)
{
    if (QStringView(text).trimmed().isEmpty())
        return false;
    if (isTooLongForAClip(text)) {
        showRefusal(kClipTextTooLong);
        return false;
    }
    if (PrivacySettings::cleanLinksEnabled(m_preferences)) {
        if (const auto cleaned = removeTrackingParameters(text)) {
            captureText(*cleaned);
            return true;
        }
    }
    captureText(text);
    return true;
}

void ClipboardManager::refuseTooLongTextFromService()
{
    showRefusal(kClipTextTooLong);
}

void ClipboardManager::showRefusal(const QString& text)
{
    logInfo(text);
    if (m_showNotice)
        m_showNotice(text);
}

void ClipboardManager::applyFlavors(ClipboardItem& item, const std::optional<ClipFlavors>& flavors)
{
    ClipFormattingStore* store = m_services.formatting;
    if (flavors && !flavors->isEmpty()) {
        if (store)
            store->saveClipFormatting(*flavors, item.id);
        item.hasRichText = true;
        item.richTextLabel = store ? store->formattingLabel(*flavors) : std::nullopt;
    } else if (item.hasRichText) {
        if (store)
            store->removeClipFormatting(item.id);
        item.hasRichText = false;
        item.richTextLabel.reset();
    }
}

void ClipboardManager::lookUpSource(const QUuid& id)
{
    if (!m_services.clipSources || !PrivacySettings::recordClipSourcesEnabled(m_preferences))
        return;
    QPointer<ClipboardManager> self(this);
    m_services.clipSources->resolveClipSource(m_sourceAppAtCapture,
                                              [self, id](const std::optional<ClipSource>& source) {
                                                  if (!self || !source)
                                                      return;
                                                  const qsizetype index = self->indexOf(id);
                                                  if (index < 0)
                                                      return;
                                                  ClipboardItem& item = self->writableItems()[index];
                                                  item.sourceURL = source->url;
                                                  item.sourceTitle = source->title;
                                                  Q_EMIT self->itemsChanged();
                                                  self->scheduleSave();
                                              });
}

// MARK: - Placing clips in the history

void ClipboardManager::addNewClip(ClipboardItem item, std::optional<quint64> keyHash)
{
    // Before the list changes: the index build reads it until it is done.
    contentIndex();
    if (m_countedClips && countsTowardsLimit(item, boardKeeping()))
        ++*m_countedClips;
    writableItems({HistoryEdit::Kind::inserted, 0, 1, 0}).prepend(std::move(item));
    indexContent(m_items.first(), keyHash);
}

void ClipboardManager::moveClipToFront(qsizetype index, std::optional<quint64> keyHash)
{
    const ClipboardItem& item = std::as_const(m_items)[index];
    if (!keyHash && item.type != ClipboardType::image)
        keyHash = keyHashOf(item);
    // The timestamp is what the clip is found by.
    contentIndex().forEachCandidate(keyHash.value_or(0), [&](ContentIndex::Entry& entry) {
        if (entry.id == item.id)
            entry.timestamp = item.timestamp;
    });
    // Shift whichever side of the clip is shorter.
    if (index == 0)
        return;
    QList<ClipboardItem>& items = writableItems();
    if (index < items.size() / 2) {
        std::rotate(items.begin(), items.begin() + index, items.begin() + index + 1);
    } else {
        ClipboardItem moved = items.takeAt(index);
        items.prepend(std::move(moved));
    }
}

void ClipboardManager::settleFrontClip()
{
    if (m_items.isEmpty())
        return;
    if (!m_inHistoryOrder) {
        sortIntoHistoryOrder(writableItems());
        m_inHistoryOrder = true;
        return;
    }
    // The rest is in order: the front clip goes before the first clip that
    // does not come before it, as a stable sort would place it.
    const auto place = std::lower_bound(m_items.cbegin() + 1, m_items.cend(), m_items.first(), comesBefore);
    const qsizetype to = place - m_items.cbegin() - 1;
    if (to == 0)
        return;
    QList<ClipboardItem>& items = writableItems({HistoryEdit::Kind::moved, 0, 1, to});
    std::rotate(items.begin(), items.begin() + 1, items.begin() + to + 1);
}

// MARK: - Equal clips

QString ClipboardManager::contentKey(const QString& content)
{
    // Canonically equivalent spellings share one normal form; a text already
    // in it (all ASCII text is) shares its characters with the clip.
    return content.normalized(QString::NormalizationForm_C);
}

void ClipboardManager::indexContent(const ClipboardItem& item, std::optional<quint64> keyHash)
{
    if (item.type == ClipboardType::image)
        return;
    ContentIndex& index = contentIndex();
    index.insert(keyHash ? *keyHash : index.hashOf(contentKey(item.content)), {item.id, item.timestamp},
                 item.content.isLong());
}

void ClipboardManager::unindexContent(const ClipboardItem& item)
{
    if (item.type == ClipboardType::image)
        return;
    contentIndex().remove(keyHashOf(item), item.id);
}

quint64 ClipboardManager::keyHashOf(const ClipboardItem& item)
{
    ContentIndex& index = contentIndex();
    if (item.content.isLong()) {
        if (const std::optional<quint64> kept = index.rememberedHash(item.id))
            return *kept;
    }
    return index.hashOf(contentKey(item.content));
}

void ClipboardManager::rebuildContentIndex()
{
    auto build = [](const QList<ClipboardItem>& items) {
        ContentIndex index;
        index.reserve(items.size());
        for (const ClipboardItem& item : items) {
            if (item.type != ClipboardType::image)
                index.insert(index.hashOf(contentKey(item.content)), {item.id, item.timestamp}, item.content.isLong());
        }
        return index;
    };
    // A build still running reads an older list; its result is dropped.
    m_contentIndexBuild = {};
    if (m_items.size() < kContentIndexedAtOnce) {
        m_contentIndex = build(m_items);
        return;
    }
    m_contentIndex.clear();
    // Half a second of a core at 100,000 clips, as the history is set whole
    // (at the start): below the windows' thread, which it would else take
    // turns with while the first window is made and a hot key answered.
    m_contentIndexBuild = QtConcurrent::run(&belowInteractiveHelpers(), [build, items = m_items]() mutable {
        runBelowInteractiveWork();
        ContentIndex index = build(items);
        // Let go of the list before the result is there, so the store
        // changes its own list without copying it.
        items = {};
        return index;
    });
}

ContentIndex& ClipboardManager::contentIndex()
{
    if (m_contentIndexBuild.isValid()) {
        m_contentIndex = m_contentIndexBuild.takeResult();
        m_contentIndexBuild = {};
    }
    return m_contentIndex;
}

qsizetype ClipboardManager::locate(const QUuid& id, Date timestamp) const
{
    if (!m_inHistoryOrder)
        return indexOf(id);
    const auto begin = m_items.cbegin();
    const auto end = m_items.cend();
    const auto pinnedEnd = std::partition_point(begin, end, [](const ClipboardItem& item) { return item.isPinned; });
    for (const auto& [from, to] : {std::pair{begin, pinnedEnd}, std::pair{pinnedEnd, end}}) {
        auto it = std::partition_point(from, to, [&](const ClipboardItem& item) { return item.timestamp > timestamp; });
        for (; it != to && it->timestamp == timestamp; ++it) {
            if (it->id == id)
                return it - begin;
        }
    }
    return -1;
}

qsizetype ClipboardManager::findEqualClip(const QString& content, bool fileClipsOnly)
{
    return findEqualClip(ClipText(content), contentIndex().hashOf(contentKey(content)), fileClipsOnly);
}

qsizetype ClipboardManager::findEqualClip(const ClipText& content, quint64 keyHash, bool fileClipsOnly)
{
    // Only made when a clip of the same hash holds other characters.
    std::optional<QString> key;
    qsizetype best = -1;
    QList<QUuid> stale;
    ContentIndex& index = contentIndex();
    index.forEachCandidate(keyHash, [&](const ContentIndex::Entry& entry) {
        const qsizetype position = locate(entry.id, entry.timestamp);
        if (position < 0) {
            stale << entry.id;
            return;
        }
        const ClipboardItem& item = std::as_const(m_items)[position];
        // A picture's stand-in text is no text of its own.
        if (item.type == ClipboardType::image || (fileClipsOnly && item.type != ClipboardType::file))
            return;
        // Clips on locked boards stay out of sight, also here.
        if (isInLockedBoard(item))
            return;
        // The index holds hashes: another text may share this one's.
        if (!(item.content == content)) {
            if (!key)
                key = contentKey(content);
            if (contentKey(item.content) != *key)
                return;
        }
        if (best < 0 || position < best)
            best = position;
    });
    for (const QUuid& id : std::as_const(stale))
        index.remove(keyHash, id);
    return best;
}

} // namespace pindra
