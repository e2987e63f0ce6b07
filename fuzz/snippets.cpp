// The snippets file once unsealed.
#include "FuzzTarget.h"

#include "snippets/Snippet.h"

PINDRA_FUZZ_TARGET(snippets, data, size)
{
    pindra::fuzz::ensureApplication();
    // A decoded list must encode to text that decodes and encodes identically; undecodable bytes
    // end here.
    pindra::fuzz::checkRoundTrip(pindra::fuzz::bytes(data, size), pindra::decodeSnippets, pindra::encodeSnippets);
    return 0;
}
