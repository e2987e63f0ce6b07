// A snippet's text with its placeholders, rendered at a fixed moment; the
// first line is the snippet, the rest the clipboard.
#include "FuzzTarget.h"

#include "snippets/SnippetRenderer.h"

#include <QLocale>
#include <QTimeZone>

PINDRA_FUZZ_TARGET(snippet_placeholders, data, size)
{
    pindra::fuzz::ensureApplication();
    const QString input = pindra::fuzz::text(data, size);
    const qsizetype split = input.indexOf(u'\n');
    const QString content = split < 0 ? input : input.left(split);
    const std::optional<QString> clipboard = split < 0 ? std::nullopt : std::optional(input.mid(split + 1));
    static const pindra::SnippetRenderer::Context context{QLocale(QLocale::English, QLocale::UnitedStates),
                                                          QTimeZone("Europe/Berlin")};
    (void)pindra::SnippetRenderer::render(content, clipboard, pindra::Date::fromUnixSeconds(1765000000.5), context);
    return 0;
}
