#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pindra {

// A transformation offered on a text clip; the result is copied, never
// written back.
class TextTransformation {
public:
    enum Kind {
        uppercase,
        lowercase,
        titleCase,
        camelCase,
        snakeCase,
        kebabCase,
        base64Encode,
        base64Decode,
        urlEncode,
        urlDecode,
        removeExtraSpaces,
        trimWhitespace,
        removeLineBreaks,
        jsonPrettify,
        jsonMinify,
        xmlPrettify,
        xmlMinify,
        sortLines,
        reverseText,
    };

    constexpr TextTransformation(Kind kind)
        : m_kind(kind)
    {
    }
    constexpr Kind kind() const { return m_kind; }
    constexpr bool operator==(const TextTransformation&) const = default;

    static const QList<TextTransformation>& allCases();

    QString title() const;
    QString icon() const; // symbol name
    // Nothing when the transformation does not apply to the text.
    std::optional<QString> apply(const QString& text) const;

private:
    Kind m_kind;
};

inline size_t qHash(TextTransformation transformation, size_t seed = 0)
{
    return ::qHash(int(transformation.kind()), seed);
}

struct TextTransformationGroup {
    QString title;
    QList<TextTransformation> transformations;

    bool operator==(const TextTransformationGroup&) const = default;

    // The submenus that suit the text, in menu order.
    static QList<TextTransformationGroup> groups(const QString& text);
};

enum class XMLWriterOptions {
    none,
    prettyPrint,
};

// Re-serialises an XML document. Nothing when it is not well-formed, or when
// it declares entities or refers to entities it does not declare: no external
// resource is ever loaded and no entity is expanded.
std::optional<QString> formatXML(const QString& text, XMLWriterOptions options);

} // namespace pindra
