// The history file once unsealed.
#include "FuzzTarget.h"

#include "core/ClipboardItem.h"

PINDRA_FUZZ_TARGET(history, data, size)
{
    pindra::fuzz::ensureApplication();
    // The decoder lambda takes its bytes by value, so moving from them leaves the input and the
    // written text intact for checkRoundTrip.
    pindra::fuzz::checkRoundTrip(
        pindra::fuzz::bytes(data, size), [](QByteArray json) { return pindra::decodeClipboardItems(std::move(json)); },
        [](const QList<pindra::ClipboardItem>& items) { return pindra::encodeClipboardItems(items); });
    return 0;
}
