/*
 * Runs the text services: saving a text to the history, asking for the cursor popup through a
 * notification, and removing link tracking. Saving uses the text handed in or, when that is empty,
 * goes through readSelection, as the in-place link cleaning does. The selection's answer comes
 * through a callback, so the remaining work and done sit inside it. The history and paste engine
 * are looked up through shared() when needed and may be absent.
 */
#include "app/PindraServices.h"

#include "content/TrackingParameters.h"
#include "core/ClipboardManager.h"
#include "paste/PasteEngine.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

namespace pindra {

const QList<PindraServices::Entry>& PindraServices::entries()
{
    static const QList<Entry> list{
        {QStringLiteral("Save to Pindra"), QStringLiteral("saveToPindra"),
         QStringLiteral("Saves the selected text as a clip without replacing what's on your clipboard")},
        {QStringLiteral("Paste from Pindra\u2026"), QStringLiteral("pasteFromPindra"),
         QStringLiteral("Opens quick paste; the clip you pick replaces the selected text")},
        {QStringLiteral("Remove Link Tracking"), QStringLiteral("removeLinkTracking"),
         QStringLiteral("Shown for selected links; removes utm_source, fbclid and similar in place")},
    };
    return list;
}

PindraServices::PindraServices(NotificationCenter& notifications, Pasteboard* selection)
    : m_notifications(notifications)
    , m_selection(selection)
{
}

void PindraServices::readSelection(std::function<void(const std::optional<QString>& text, bool tooLarge)> then)
{
    // Without a selection source the callback runs before this call returns, with no text.
    if (!m_selection) {
        then(std::nullopt, false);
        return;
    }
    // The weak pointer expires with this object. A late answer is then dropped entirely, so the
    // caller's done does not run either.
    m_selection->readPrimarySelection(
        [alive = std::weak_ptr<bool>(m_alive), then = std::move(then)](const SelectedText& selected) {
            if (!alive.expired())
                then(selected.text, selected.tooLarge);
        });
}

void PindraServices::saveToPindra(const QString& text, std::function<void()> done)
{
    if (!text.isEmpty()) {
        if (ClipboardManager* store = ClipboardManager::shared())
            store->addTextFromService(text);
        if (done)
            done();
        return;
    }
    readSelection([done = std::move(done)](const std::optional<QString>& selected, bool tooLarge) {
        ClipboardManager* store = ClipboardManager::shared();
        // The size check comes first, so an overlong selection is refused whether or not text came
        // with it. The log line is for a missing selection only: a missing history with text
        // selected passes silently.
        if (store && tooLarge)
            store->refuseTooLongTextFromService();
        else if (store && selected)
            store->addTextFromService(*selected);
        else if (!selected)
            logInfo(QStringLiteral("Save to Pindra found no selected text"));
        if (done)
            done();
    });
}

void PindraServices::pasteFromPindra()
{
    m_notifications.post(QStringLiteral("ToggleCursorPopup"));
}

QString PindraServices::removeLinkTracking(const QString& text)
{
    // No result means there was nothing to remove, and the caller gets its own text back.
    return removeTrackingParameters(text).value_or(text);
}

void PindraServices::removeLinkTrackingInSelection(std::function<void(const QString& result)> done)
{
    readSelection([done = std::move(done)](const std::optional<QString>& selected, bool) {
        const QString text = selected.value_or(QString());
        const std::optional<QString> cleaned = removeTrackingParameters(text);
        // Returning before the paste leaves the selection untouched; done still gets the text,
        // empty if none was selected.
        if (!cleaned) {
            if (!selected)
                logInfo(QStringLiteral("Remove Link Tracking found no selected text"));
            if (done)
                done(text);
            return;
        }
        // The white space selected around the link stays where it was.
        qsizetype start = 0;
        // For two spaces, a 20-character link and a line break (size 23), start becomes 2 and end
        // 22, so left(2) and mid(22) put the outer white space back around the cleaned link.
        while (start < text.size() && text[start].isSpace())
            ++start;
        qsizetype end = text.size();
        // Stopping at start keeps the two ends from crossing when the text is all white space.
        while (end > start && text[end - 1].isSpace())
            --end;
        const QString replacement = text.left(start) + *cleaned + text.mid(end);
        // Without an engine nothing is pasted, yet done still receives the replacement.
        if (PasteEngine* engine = PasteEngine::shared())
            engine->pasteText(replacement, std::nullopt, 0);
        if (done)
            done(replacement);
    });
}

} // namespace pindra
