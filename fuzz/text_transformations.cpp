// Every transformation a text clip offers, on any text.
#include "FuzzTarget.h"

#include "content/TextTransformation.h"

PINDRA_FUZZ_TARGET(text_transformations, data, size)
{
    pindra::fuzz::ensureApplication();
    const QString text = pindra::fuzz::text(data, size);
    (void)pindra::TextTransformationGroup::groups(text);
    for (const pindra::TextTransformation& transformation : pindra::TextTransformation::allCases())
        (void)transformation.apply(text);
    return 0;
}
