#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

struct URLQueryItem {
    QString name;
    std::optional<QString> value;

    bool operator==(const URLQueryItem&) const = default;
};

// The offline preview of a link, computed from its text alone.
struct LinkPreview {
    QString title;
    QString host; // without a leading "www.", in the case it was written
    QString pathSummary; // non-empty path segments joined with " › ", or the host
    QString monogram;
    double hue = 0; // in [0, 1)

    // Nothing when the text is not a usable web address; a missing scheme
    // means https.
    static std::optional<LinkPreview> fromURLString(const QString& urlString);

    // The symbol name of the kind of site, from the host.
    QString linkKindSymbol() const;

    bool operator==(const LinkPreview&) const = default;
};

QString derivedTitle(const QStringList& pathSegments, const QString& host,
                     const std::optional<QList<URLQueryItem>>& queryItems);
bool looksLikeIdentifier(const QString& segment);
QString siteLabel(const QString& host);
double linkHue(const QString& host);

} // namespace pindra
