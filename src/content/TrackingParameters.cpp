/*
 * Strips click-tracking items from the query of an http or https link and leaves the rest of the
 * link as it was typed. QUrl checks the address and supplies scheme and host, but the result is
 * cut from the trimmed text itself, so kept items retain their order and their escapes. Each item
 * name is percent-decoded and lower-cased before it is compared with the name list, the "utm_"
 * prefix and, on share hosts, "si".
 */
#include "content/TrackingParameters.h"

#include "platform/Utf8.h"

#include <QUrl>

namespace pindra {

// Entries must be lower case, since the key looked up here is lower-cased first. Names starting
// with "utm_" are caught by their prefix and need no entry.
const QSet<QString>& trackingParameterNames()
{
    static const QSet<QString> names{
        QStringLiteral("fbclid"),      QStringLiteral("gclid"),      QStringLiteral("dclid"),
        QStringLiteral("gbraid"),      QStringLiteral("wbraid"),     QStringLiteral("msclkid"),
        QStringLiteral("yclid"),       QStringLiteral("twclid"),     QStringLiteral("ttclid"),
        QStringLiteral("li_fat_id"),   QStringLiteral("igshid"),     QStringLiteral("igsh"),
        QStringLiteral("mc_eid"),      QStringLiteral("mc_cid"),     QStringLiteral("_hsenc"),
        QStringLiteral("_hsmi"),       QStringLiteral("mkt_tok"),    QStringLiteral("vero_id"),
        QStringLiteral("oly_anon_id"), QStringLiteral("oly_enc_id"), QStringLiteral("_ga"),
        QStringLiteral("_gl"),         QStringLiteral("ref_src"),    QStringLiteral("ref_url"),
    };
    return names;
}

const QStringList& shareIdentifierHosts()
{
    static const QStringList hosts{
        QStringLiteral("youtube.com"),
        QStringLiteral("youtu.be"),
        QStringLiteral("spotify.com"),
        QStringLiteral("instagram.com"),
    };
    return hosts;
}

// Collects raw bytes and decodes them as UTF-8 once at the end, because one character may span
// several escapes: "caf%C3%A9" yields the bytes C3 and A9, which only together make "é".
std::optional<QString> percentDecoded(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    auto hexValue = [](QChar c) -> int {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    };
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        bytes += text.sliced(runStart, i - runStart).toUtf8();
        // Both digits must exist: in "%4" the size is 2 and i is 0, so 2 >= 2 rejects it.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += char(high * 16 + low);
        i += 2;
        runStart = i + 1;
    }
    bytes += text.sliced(runStart).toUtf8();
    return decodeUtf8Strictly(bytes);
}

std::optional<QString> removeTrackingParameters(const QString& text)
{
    // Read where it lies: a long text has white space early and is no address.
    const QStringView view = QStringView(text).trimmed();
    for (QChar c : view) {
        if (c.isSpace())
            return std::nullopt;
    }
    const QString trimmed = view.toString();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;

    const qsizetype question = trimmed.indexOf(u'?');
    if (question < 0)
        return std::nullopt;
    // A "?" after the first "#" belongs to the fragment, so such a link has no query to clean.
    const qsizetype firstHash = trimmed.indexOf(u'#');
    if (firstHash >= 0 && firstHash < question)
        return std::nullopt;
    const qsizetype hash = trimmed.indexOf(u'#', question + 1);
    const qsizetype queryEnd = hash < 0 ? trimmed.size() : hash;
    const QStringList pieces = trimmed.mid(question + 1, queryEnd - question - 1).split(u'&');

    const QString host = url.host().toLower();
    bool shareHost = false;
    for (const QString& shared : shareIdentifierHosts()) {
        // The added dot keeps the match on a label boundary: "m.youtube.com" matches,
        // "notyoutube.com" does not.
        if (host == shared || host.endsWith(u'.' + shared))
            shareHost = true;
    }

    QStringList kept;
    for (const QString& piece : pieces) {
        const qsizetype equals = piece.indexOf(u'=');
        const QStringView name = equals < 0 ? QStringView(piece) : QStringView(piece).first(equals);
        // A name that does not decode is compared as written instead of failing the whole link.
        const QString key = percentDecoded(name).value_or(name.toString()).toLower();
        const bool tracking = key.startsWith(QLatin1String("utm_")) || trackingParameterNames().contains(key)
                              || (key == QLatin1String("si") && shareHost);
        if (!tracking)
            kept.append(piece);
    }
    if (kept.size() == pieces.size())
        return std::nullopt;

    QString result = trimmed.left(question);
    if (!kept.isEmpty())
        result += u'?' + kept.join(u'&');
    if (hash >= 0)
        result += trimmed.mid(hash);
    return result;
}

} // namespace pindra
