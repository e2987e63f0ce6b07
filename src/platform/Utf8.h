#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace pindra {

// The text of UTF-8 bytes, or none when they are not valid UTF-8. Stateless,
// so a sequence cut off at the end counts as an error rather than being held
// back for more input.
inline std::optional<QString> decodeUtf8Strictly(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace pindra
