/*
 * Derives the offline text of a link clip from its URL string and hands code detection straight to
 * the detector, keeping no state between calls.
 */
#include "core/OfflineContentServices.h"

#include "content/CodeLanguageDetector.h"
#include "content/LinkPreview.h"

namespace pindra {

QString offlineLinkDescription(const QString& host, const QString& pathSummary)
{
    // Without a path the summary is the host itself; don't say it twice.
    if (pathSummary.isEmpty() || pathSummary == host)
        return host;
    return host + QStringLiteral(" › ") + pathSummary;
}

std::optional<ClipContentServices::LinkText> OfflineContentServices::offlineLinkText(const QString& urlString)
{
    const auto preview = LinkPreview::fromURLString(urlString);
    // A string that gives no preview yields no link text at all, rather than one with empty parts.
    if (!preview)
        return std::nullopt;
    return LinkText{preview->title, offlineLinkDescription(preview->host, preview->pathSummary)};
}

std::optional<QString> OfflineContentServices::detectCodeLanguage(const QString& text)
{
    return CodeLanguageDetector::detect(text);
}

} // namespace pindra
