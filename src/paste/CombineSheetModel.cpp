/*
 * Holds the state of a sheet that pastes several clips in turn or merges them into one text. It
 * stores clip IDs, not clips, and looks them up in the visible history each time, so titles,
 * preview and actions follow what the history shows at that moment. Edits and outside changes are
 * announced through the one signal changed(). The actions collect their clips or text first; apart
 * from copyMerged(), they call finish(), which runs the m_onDone callback.
 */
#include "paste/CombineSheetModel.h"

#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "paste/PasteEngine.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Preferences.h"
#include "platform/Sounds.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace pindra {

QString label(CombineSheetModel::Mode mode)
{
    return mode == CombineSheetModel::Mode::stack ? QStringLiteral("Paste Stack") : QStringLiteral("Merge");
}

QString symbol(CombineSheetModel::Mode mode)
{
    return mode == CombineSheetModel::Mode::stack ? QStringLiteral("square.stack.3d.up")
                                                  : QStringLiteral("arrow.triangle.merge");
}

QString stackSeparatorSubtitle(StackSeparator separator)
{
    switch (separator) {
    case StackSeparator::newLine:
        return QStringLiteral("Each clip on its own line");
    case StackSeparator::tab:
        return QStringLiteral("Moves to the next field: fills forms and spreadsheets");
    case StackSeparator::space:
        return QStringLiteral("Clips run together on one line");
    case StackSeparator::nothing:
        return QStringLiteral("Clips pasted back to back");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

CombineSheetModel::CombineSheetModel(Dependencies deps, QList<QUuid> itemIDs, Mode initialMode, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_order(std::move(itemIDs))
    , m_mode(initialMode)
    , m_stackSeparator(SavedSeparators::stack(deps.preferences))
    , m_mergeSeparator(SavedSeparators::merge(deps.preferences))
{
    connect(&m_deps.history, &ClipboardManager::itemsChanged, this, &CombineSheetModel::changed);
    // A board that locks takes its clips out of the visible history.
    connect(&m_deps.history, &ClipboardManager::unlockedBoardIDsChanged, this, &CombineSheetModel::changed);
    connect(&m_deps.history, &ClipboardManager::collectionsChanged, this, &CombineSheetModel::changed);
    // Privacy settings are optional; without them no clip counts as masked.
    if (m_deps.privacy)
        connect(m_deps.privacy, &PrivacySettings::revealedClipIDsChanged, this, &CombineSheetModel::changed);
}

void CombineSheetModel::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT changed();
}

void CombineSheetModel::setStackSeparator(StackSeparator separator)
{
    const bool differs = m_stackSeparator != separator;
    m_stackSeparator = separator;
    // Saved on each call, even for the same value; only the signal depends on a difference.
    SavedSeparators::save(separator, m_deps.preferences);
    if (differs)
        Q_EMIT changed();
}

void CombineSheetModel::setMergeSeparator(MergeSeparator separator)
{
    const bool differs = m_mergeSeparator != separator;
    m_mergeSeparator = separator;
    SavedSeparators::save(separator, m_deps.preferences);
    if (differs)
        Q_EMIT changed();
}

// Resolves m_order against the visible history: the wanted clips go into a hash first, then the
// IDs are walked in sheet order.
QList<ClipboardItem> CombineSheetModel::orderedItems() const
{
    QHash<QUuid, ClipboardItem> visible;
    const QSet<QUuid> wanted(m_order.cbegin(), m_order.cend());
    for (const ClipboardItem& item : m_deps.history.visibleItems()) {
        if (!item.isDeleted && wanted.contains(item.id) && !visible.contains(item.id))
            visible.insert(item.id, item);
    }
    QList<ClipboardItem> items;
    // An ID without a visible clip is skipped but stays in m_order. With A, B, C and B hidden, the
    // result is A, C; once B is visible again, it returns to its old place.
    for (const QUuid& id : m_order) {
        if (const auto found = visible.constFind(id); found != visible.constEnd())
            items.append(*found);
    }
    return items;
}

QString CombineSheetModel::mergedText() const
{
    return PasteEngine::mergedText(orderedItems(), m_mergeSeparator);
}

QString CombineSheetModel::rowTitle(const ClipboardItem& item)
{
    switch (item.type) {
    case ClipboardType::file: {
        QStringList names;
        // Shows names without folders: /a/x.txt and /b/y.txt become "x.txt, y.txt".
        for (const QString& path : item.filePaths())
            names.append(QFileInfo(path).fileName());
        return names.join(QStringLiteral(", "));
    }
    case ClipboardType::link:
        return item.extras->linkTitle.value_or(item.content);
    case ClipboardType::image:
        return item.extras->extractedText ? QString(*item.extras->extractedText).replace(u'\n', u' ')
                                          : QStringLiteral("Image");
    case ClipboardType::text:
    case ClipboardType::color:
    case ClipboardType::code:
        break;
    }
    // Trimmed before the replacement, so line breaks at the ends vanish and inner ones turn into
    // spaces, keeping the row on one line.
    return item.content.trimmed().replace(u'\n', u' ');
}

QString CombineSheetModel::title() const
{
    // Counts the clips that can be used now, which may be fewer than the IDs in m_order.
    const qsizetype count = orderedItems().size();
    return m_mode == Mode::stack ? QStringLiteral("Paste %1 clips in order").arg(count)
                                 : QStringLiteral("Merge %1 clips").arg(count);
}

QString CombineSheetModel::subtitle() const
{
    return m_mode == Mode::stack ? QStringLiteral("Each clip is pasted separately, in this order.")
                                 : QStringLiteral("The clips are joined into one block of text.");
}

QString CombineSheetModel::pasteStackTitle() const
{
    return QStringLiteral("Paste %1 Clips").arg(orderedItems().size());
}

void CombineSheetModel::reverseOrder()
{
    std::reverse(m_order.begin(), m_order.end());
    Q_EMIT changed();
}

void CombineSheetModel::leaveOut(const QUuid& id)
{
    if (!canLeaveOut())
        return;
    // Removes each occurrence of the ID; an ID that is not in the list gives no signal.
    if (m_order.removeAll(id) > 0)
        Q_EMIT changed();
}

// Moves the entries at `sourceOffsets` to the gap `destination`, both given as positions before
// the move. In A B C D, moving offset 0 to 3 takes A out, lowers the target to 2 and gives B C A
// D.
void CombineSheetModel::moveItems(const QList<qsizetype>& sourceOffsets, qsizetype destination)
{
    QList<qsizetype> offsets = sourceOffsets;
    // Sorting keeps the moved clips in their present relative order and puts duplicates side by
    // side, which std::unique needs. A duplicate left in would remove a second, wrong entry.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    offsets.removeIf([&](qsizetype offset) { return offset < 0 || offset >= m_order.size(); });
    if (offsets.isEmpty())
        return;
    destination = std::clamp<qsizetype>(destination, 0, m_order.size());
    QList<QUuid> moving;
    for (qsizetype offset : offsets)
        moving.append(m_order[offset]);
    const qsizetype before = std::count_if(offsets.cbegin(), offsets.cend(),
                                           [&](qsizetype o) { return o < destination; });
    // Removed from the back, so the offsets still to come are not shifted.
    for (auto it = offsets.crbegin(); it != offsets.crend(); ++it)
        m_order.removeAt(*it);
    // Each entry taken out in front of the target moves the gap one place to the left.
    qsizetype at = destination - before;
    for (const QUuid& id : moving)
        m_order.insert(at++, id);
    Q_EMIT changed();
}

bool CombineSheetModel::isMasked(const ClipboardItem& item) const
{
    return m_deps.privacy && m_deps.privacy->shouldMask(item);
}

// One masked clip is enough to mask the whole preview, since the merged text contains it.
bool CombineSheetModel::isPreviewMasked() const
{
    const QList<ClipboardItem> items = orderedItems();
    return std::any_of(items.cbegin(), items.cend(), [&](const ClipboardItem& item) { return isMasked(item); });
}

void CombineSheetModel::revealAll()
{
    if (!m_deps.privacy)
        return;
    // The loop runs over its own list, so changes set off by revealing a clip do not disturb it.
    for (const ClipboardItem& item : orderedItems()) {
        if (isMasked(item))
            m_deps.privacy->revealClip(item.id);
    }
}

void CombineSheetModel::finish()
{
    if (m_onDone)
        m_onDone();
}

// Clips and separator are copied before finish(), so whatever the callback changes has no effect
// on the paste. The model must outlive the callback, because m_deps is used afterwards.
void CombineSheetModel::pasteStack()
{
    const QList<ClipboardItem> items = orderedItems();
    const StackSeparator separator = m_stackSeparator;
    finish();
    m_deps.notifications.post(kPasteNotification, QVariant::fromValue(items),
                              {{QStringLiteral("separator"), QVariant::fromValue(separator)}});
}

void CombineSheetModel::pasteMerged()
{
    const QString text = mergedText();
    finish();
    // The payload is a single string here, whereas pasteStack() sends a list of clips with a
    // separator.
    m_deps.notifications.post(kPasteNotification, text);
}

// Does not call finish(), so the sheet is not ended by copying; m_didCopy and the signal let it
// show the result.
void CombineSheetModel::copyMerged()
{
    const QString text = mergedText();
    if (m_deps.pasteboard) {
        m_deps.pasteboard->clearContents();
        m_deps.pasteboard->writeString(text);
        // Read after the write, so that the history's recorded count includes this copy.
        m_deps.history.setLastChangeCount(m_deps.pasteboard->changeCount());
    }
    if (m_deps.sounds && SoundManager::isEnabled(m_deps.preferences))
        m_deps.sounds->play(QStringLiteral("Purr"));
    m_didCopy = true;
    Q_EMIT changed();
}

void CombineSheetModel::saveAsClip()
{
    // Fetched once, so the text and the sensitivity flag are derived from the same clips.
    const QList<ClipboardItem> sources = orderedItems();
    ClipboardItem clip;
    clip.content = PasteEngine::mergedText(sources, m_mergeSeparator);
    clip.type = ClipboardType::text;
    clip.timestamp = m_deps.clock.now();
    // A secret merged with other text no longer looks like one, yet it is
    // still in there: the new clip stays as private as its sources.
    clip.isSensitive = ClipboardItem::looksLikeSecret(clip.content)
                       || std::any_of(sources.cbegin(), sources.cend(),
                                      [](const ClipboardItem& item) { return item.isSensitive; });
    clip.sourceAppName = QStringLiteral("Pindra");

    // Starts from the full history, not the visible part, because setItems() below receives the
    // complete list.
    QList<ClipboardItem> items = m_deps.history.items();
    items.prepend(clip);
    ClipboardManager::sortIntoHistoryOrder(items);
    m_deps.history.setItems(std::move(items));
    m_deps.history.indexInSpotlight(clip);
    // Runs once the new clip is in the list, so the clip counts towards the limit; the save is
    // scheduled after both changes.
    m_deps.history.enforceHistoryLimit();
    m_deps.history.scheduleSave();
    finish();
}

// Posts nothing and undoes nothing: a separator chosen in the sheet stays saved.
void CombineSheetModel::cancel()
{
    finish();
}

} // namespace pindra
