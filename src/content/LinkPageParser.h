#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pindra {

// What a link clip can show of the linked page. Texts are cleaned and never
// empty; a record handed to a caller has a title, an image or an icon.
struct LinkMetadata {
    std::optional<QString> title;
    std::optional<QString> summary;
    std::optional<QString> siteName;
    std::optional<QByteArray> imageData;
    std::optional<QByteArray> iconData;

    bool operator==(const LinkMetadata&) const = default;
};

// What one page download yields: the page's texts (no image bytes) and the
// image and icon addresses its tags name, best first, http(s) only, unique.
struct LinkPage {
    LinkMetadata metadata;
    QList<QUrl> imageCandidates;
    QList<QUrl> iconCandidates;
};

// Reads a page's head with a few case-insensitive patterns. Nothing here
// builds a document or resolves anything: an untrusted page can only be
// matched against, never make us load an entity, a DTD or a resource.
namespace LinkPageParser {

LinkPage parseLinkPage(const QString& text, const QUrl& base);

// The first non-empty capture group of the first match, trimmed and decoded.
std::optional<QString> firstCapture(const QString& text, const QString& pattern);

// Content of the first meta tag whose property or name equals the key.
std::optional<QString> metaContent(const QString& text, const QString& key);

// Href of the first link tag whose whole rel equals the relation.
std::optional<QString> linkHref(const QString& text, const QString& rel);

QList<QUrl> resolvedCandidateURLs(const QStringList& texts, const QUrl& base);

// Numeric references and &lt; &gt; &quot; &apos; &nbsp; &amp; only.
QString decodeHTMLEntities(const QString& text);

} // namespace LinkPageParser

} // namespace pindra
