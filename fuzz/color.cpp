// Colour texts in clips: hex, rgb(), hsl() and names.
#include "FuzzTarget.h"

#include "content/ColorParsing.h"

PINDRA_FUZZ_TARGET(color, data, size)
{
    pindra::fuzz::ensureApplication();
    const QString text = pindra::fuzz::text(data, size);
    (void)pindra::parseColor(text);
    (void)pindra::colorLabel(text);
    return 0;
}
