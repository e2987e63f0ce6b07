#pragma once

#include "content/LinkPageParser.h"
#include "content/LinkTransport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pindra {

// Fetches a link clip's page title, description, site name, preview image and
// icon. Stores, caches and logs nothing; a fetch that finds nothing worth
// showing answers nothing. Runs on the calling (main) thread, waiting on the
// transport without blocking; the transport must outlive every fetch.
class LinkMetadataFetcher {
public:
    using Metadata = LinkMetadata;
    using Page = LinkPage;
    using Completion = std::function<void(const std::optional<Metadata>&)>;

    static constexpr qint64 pageBytesDecoded = 1'000'000;
    static constexpr qint64 largestImageBytes = 5'242'880;
    static constexpr int smallestPreviewImageWidth = 200;
    static constexpr int maximumRedirects = 16;

    explicit LinkMetadataFetcher(LinkTransport& transport);

    // linkText is the clip's text as stored. Completion is called exactly
    // once; with nothing, and without any request, when the text is not a
    // fetchable public http(s) address.
    void fetch(const QString& linkText, Completion completion) const;

    // The desktop browser agent, then "Twitterbot/1.0".
    static const QStringList& pageUserAgents();

    static std::optional<QUrl> normalizedLinkURL(const QString& linkText);
    static std::optional<QString> cleanedLinkText(const std::optional<QString>& text);

    // Decodes the kept part of a page body and cuts it after "</head>".
    static QString pageHeadText(const QByteArray& body);

private:
    LinkTransport& transport_;
};

} // namespace pindra
