#include "dashboard/ClipMenuModel.h"

namespace pindra {

QList<ClipMenuItem> clipContextMenu(const ClipboardItem& item, ClipMenuPlace place, const ClipMenuContext& context)
{
    (void)item;
    (void)place;
    (void)context;
    return {};
}

QString revealInFinderLabel(const ClipboardItem& item)
{
    return item.filePaths().size() == 1 ? QStringLiteral("Reveal in Files") : QStringLiteral("Reveal All in Files");
}

QString pinMenuLabel(const ClipboardItem& item)
{
    return item.isPinned ? QStringLiteral("Unpin Clip") : QStringLiteral("Pin Clip");
}

} // namespace pindra
