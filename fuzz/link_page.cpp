// A fetched web page, read for its title, description, icon and image.
#include "FuzzTarget.h"

#include "content/LinkPageParser.h"

#include <QUrl>

PINDRA_FUZZ_TARGET(link_page, data, size)
{
    pindra::fuzz::ensureApplication();
    const QString page = pindra::fuzz::text(data, size);
    (void)pindra::LinkPageParser::parseLinkPage(page, QUrl(QStringLiteral("https://example.com/a/b.html")));
    (void)pindra::LinkPageParser::decodeHTMLEntities(page);
    return 0;
}
