// The per-application rules file once unsealed.
#include "FuzzTarget.h"

#include "paste/AppRules.h"

PINDRA_FUZZ_TARGET(app_rules, data, size)
{
    pindra::fuzz::ensureApplication();
    pindra::fuzz::checkRoundTrip(pindra::fuzz::bytes(data, size), pindra::decodeAppRules, pindra::encodeAppRules);
    return 0;
}
