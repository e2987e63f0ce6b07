// The boards file once unsealed.
#include "FuzzTarget.h"

#include "core/ClipboardCollection.h"

PINDRA_FUZZ_TARGET(boards, data, size)
{
    pindra::fuzz::ensureApplication();
    // Bytes that do not decode are skipped; a decoded list must encode to text that decodes and
    // encodes identically.
    pindra::fuzz::checkRoundTrip(pindra::fuzz::bytes(data, size), pindra::decodeClipboardCollections,
                                 pindra::encodeClipboardCollections);
    return 0;
}
