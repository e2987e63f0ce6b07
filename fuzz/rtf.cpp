// RTF from the clipboard, read and written as Markdown.
#include "FuzzTarget.h"

#include "paste/Markdown.h"
#include "paste/RichTextReader.h"

PINDRA_FUZZ_TARGET(rtf, data, size)
{
    pindra::fuzz::ensureApplication();
    if (const auto styled = pindra::styledTextFromRTF(pindra::fuzz::bytes(data, size)))
        (void)pindra::markdownFromStyledText(*styled);
    return 0;
}
