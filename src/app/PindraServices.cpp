#include "app/PindraServices.h"

#include "content/TrackingParameters.h"
#include "core/ClipboardManager.h"
#include "platform/NotificationCenter.h"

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

PindraServices::PindraServices(NotificationCenter& notifications)
    : m_notifications(notifications)
{
}

void PindraServices::saveToPindra(const QString& text)
{
    if (ClipboardManager* store = ClipboardManager::shared())
        store->addTextFromService(text);
}

void PindraServices::pasteFromPindra()
{
    m_notifications.post(QStringLiteral("ToggleCursorPopup"));
}

QString PindraServices::removeLinkTracking(const QString& text)
{
    return removeTrackingParameters(text).value_or(text);
}

} // namespace pindra
