// Links copied from anywhere, cleaned of their tracking parameters.
#include "FuzzTarget.h"

#include "content/TrackingParameters.h"

PINDRA_FUZZ_TARGET(tracking_parameters, data, size)
{
    pindra::fuzz::ensureApplication();
    const QString text = pindra::fuzz::text(data, size);
    (void)pindra::removeTrackingParameters(text);
    (void)pindra::percentDecoded(text);
    return 0;
}
