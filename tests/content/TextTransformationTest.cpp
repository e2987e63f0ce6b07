#include "content/TextTransformation.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace pindra;

namespace {

using T = TextTransformation;

struct TransformCase {
    TextTransformation transformation;
    const char* input;
    const char* expected; // nullptr: nothing
};

std::string shown(const std::optional<QString>& text)
{
    return text ? "\"" + text->toStdString() + "\"" : "nothing";
}

void check(const TransformCase& c)
{
    const auto actual = c.transformation.apply(QString::fromUtf8(c.input));
    const std::optional<QString> expected = c.expected ? std::optional<QString>(QString::fromUtf8(c.expected))
                                                       : std::nullopt;
    EXPECT_EQ(actual, expected) << c.transformation.title().toStdString() << " of \"" << c.input << "\" gave "
                                << shown(actual) << ", expected " << shown(expected);
}

QStringList titles(const QList<TextTransformationGroup>& groups)
{
    QStringList result;
    for (const auto& group : groups)
        result.append(group.title);
    return result;
}

std::string described(const QList<TextTransformationGroup>& groups)
{
    std::string result;
    for (const auto& group : groups) {
        result += group.title.toStdString() + ":";
        for (const auto& transformation : group.transformations)
            result += " " + transformation.title().toStdString();
        result += "; ";
    }
    return result;
}

} // namespace

TEST(TextTransformationTest, changesCase)
{
    const TransformCase cases[] = {
        {T::uppercase, "stra\u00dfe 1", "STRASSE 1"},
        {T::lowercase, "\u00c9t\u00c9  X", "\u00e9t\u00e9  x"},
        {T::titleCase, "quick  brown", "Quick  Brown"},
        {T::titleCase, "quick BROWN", "Quick BROWN"},
        {T::titleCase, "mcdonald's iPhone", "Mcdonald's iPhone"},
        {T::titleCase, "hello wORLD", "Hello wORLD"},
        {T::titleCase, " a\tb ", " A\tb "},
        {T::camelCase, "Quick brown-fox", "quickBrownFox"},
        {T::camelCase, "QUICK_BROWN", "quickBrown"},
        {T::camelCase, "caf\u00e9 \u00e9t\u00e9", "caf\u00e9\u00c9t\u00e9"},
        {T::camelCase, "--", nullptr},
        {T::snakeCase, "Quick Brown", "quick_brown"},
        {T::snakeCase, "--", ""},
        {T::snakeCase, "user.Name  ID2", "user_name_id2"},
        {T::kebabCase, "Quick Brown", "quick-brown"},
        {T::kebabCase, "--", ""},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(TextTransformationTest, encodesAndDecodes)
{
    const TransformCase cases[] = {
        {T::base64Encode, "hello \u00e9", "aGVsbG8gw6k="},
        {T::base64Encode, "", ""},
        {T::base64Decode, "aGVsbG8gw6k=", "hello \u00e9"},
        {T::base64Decode, "aGVs\nbG8=", nullptr},
        {T::base64Decode, "aGVsbG8", nullptr},
        {T::base64Decode, "aGVsbG8=x===", nullptr},
        {T::base64Decode, "/w==", nullptr}, // 0xFF is no UTF-8
        {T::base64Decode, "a-_b", nullptr},
        {T::urlEncode, "a b/\u00e9~-._", "a%20b%2F%C3%A9~-._"},
        {T::urlEncode, "100%", "100%25"},
        {T::urlDecode, "a%20b%2f%C3%A9", "a b/\u00e9"},
        {T::urlDecode, "100%", nullptr},
        {T::urlDecode, "%FF", nullptr},
        {T::urlDecode, "a+b", "a+b"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(TextTransformationTest, cleansWhiteSpaceAndLines)
{
    const TransformCase cases[] = {
        {T::removeExtraSpaces, " a  b ", " a b "},
        {T::removeExtraSpaces, "a\t\n b\u00a0\u00a0c", "a b c"},
        {T::trimWhitespace, " \n a b \t\n", "a b"},
        {T::removeLineBreaks, "a\r\nb\nc", "a\r b c"},
        {T::sortLines, "item10\nitem2\nitem1", "item1\nitem2\nitem10"},
        {T::sortLines, "b\r\na", "\na\nb"},
        {T::sortLines, "beta\nAlpha\nalpha\nBeta", "Alpha\nalpha\nbeta\nBeta"},
        {T::reverseText, "ab\u00e9\U0001F44D\U0001F3FD", "\U0001F44D\U0001F3FD\u00e9ba"},
        {T::reverseText, "e\u0301x", "xe\u0301"},
        {T::reverseText, "\U0001F468\u200D\U0001F469\u200D\U0001F467!", "!\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(TextTransformationTest, reformatsJSON)
{
    const TransformCase cases[] = {
        {T::jsonPrettify, R"({"b":[1,{}],"a":"x/y","c":[],"a":null})",
         "{\n  \"a\" : null,\n  \"b\" : [\n    1,\n    {}\n  ],\n  \"c\" : []\n}"},
        {T::jsonMinify, "{ \"b\" : 1,\n \"a\" : [true, false, 2.5, 1.0, -3] }", R"({"b":1,"a":[true,false,2.5,1,-3]})"},
        {T::jsonMinify, R"(["\u0001\"\\ \u00e9"])", "[\"\\u0001\\\"\\\\ \u00e9\"]"},
        {T::jsonMinify, "[12345678901234567890, 0.1, 1e300]", "[12345678901234567890,0.1,1e+300]"},
        {T::jsonPrettify, "42", nullptr},
        {T::jsonMinify, "\"text\"", nullptr},
        {T::jsonMinify, "[1,]", nullptr},
        {T::jsonMinify, "[1] [2]", nullptr},
        {T::jsonMinify, "[NaN]", nullptr},
        {T::jsonMinify, "{'a': 1}", nullptr},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(TextTransformationTest, refusesJSONNestedTooDeeply)
{
    const int depth = 100000;
    const QString deep = QString(u'[').repeated(depth) + QString(u']').repeated(depth);
    EXPECT_EQ(T(T::jsonMinify).apply(deep), std::nullopt);
    const QString shallow = QString(u'[').repeated(100) + QString(u']').repeated(100);
    EXPECT_EQ(T(T::jsonMinify).apply(shallow), shallow);
}

TEST(TextTransformationTest, reformatsXML)
{
    const TransformCase cases[] = {
        {T::xmlMinify, "<a>\n  <b x=\"1\">t &amp; u</b>\n  <c/>\n</a>", "<a><b x=\"1\">t &amp; u</b><c/></a>"},
        {T::xmlMinify, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a> <b/> </a>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b/></a>"},
        {T::xmlPrettify, "<a><b>t</b><c/></a>", "<a>\n    <b>t</b>\n    <c/>\n</a>"},
        {T::xmlPrettify, "<?xml version=\"1.0\"?><a><b/></a>", "<?xml version=\"1.0\"?>\n<a>\n    <b/>\n</a>"},
        {T::xmlMinify, "<a xmlns:x=\"urn:x\"><x:b><![CDATA[<raw>]]></x:b><!-- c --><?pi data?></a>",
         "<a xmlns:x=\"urn:x\"><x:b><![CDATA[<raw>]]></x:b><!-- c --><?pi data?></a>"},
        {T::xmlMinify, "<!DOCTYPE html><html><body>x</body></html>", "<!DOCTYPE html><html><body>x</body></html>"},
        {T::xmlMinify, "  <p>mixed <b>bold</b> text</p>\n", "<p>mixed <b>bold</b> text</p>"},
        {T::xmlMinify, "<a><b></a>", nullptr},
        {T::xmlMinify, "<a/><b/>", nullptr},
        {T::xmlMinify, "text <a/>", nullptr},
        {T::xmlPrettify, "<a>&undeclared;</a>", nullptr},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(TextTransformationTest, neverLoadsOrExpandsEntities)
{
    const char* documents[] = {
        // External entity pointing at a local file.
        "<!DOCTYPE foo [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><foo>&xxe;</foo>",
        // External DTD that would declare the entity.
        "<!DOCTYPE foo SYSTEM \"file:///etc/passwd\"><foo>&xxe;</foo>",
        // Parameter entity pulling in a remote DTD.
        "<!DOCTYPE foo [<!ENTITY % remote SYSTEM \"http://127.0.0.1:1/x.dtd\"> %remote;]><foo/>",
        // Exponential expansion.
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
        "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
        "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
        "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
        "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
        "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
        "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">"
        "]><lolz>&lol9;</lolz>",
        // A harmless internal entity is refused too: declarations are not expanded.
        "<!DOCTYPE a [<!ENTITY name \"value\">]><a>&name;</a>",
    };
    for (const char* document : documents) {
        const QString text = QString::fromUtf8(document);
        EXPECT_EQ(formatXML(text, XMLWriterOptions::prettyPrint), std::nullopt) << document;
        EXPECT_EQ(formatXML(text, XMLWriterOptions::none), std::nullopt) << document;
        EXPECT_FALSE(titles(TextTransformationGroup::groups(text)).contains(QStringLiteral("XML"))) << document;
    }
}

TEST(TextTransformationTest, everyCaseHasItsTitleAndIcon)
{
    ASSERT_EQ(T::allCases().size(), 19);
    EXPECT_EQ(T::allCases().front(), T::uppercase);
    EXPECT_EQ(T::allCases().back(), T::reverseText);
    EXPECT_EQ(T(T::snakeCase).title(), QStringLiteral("snake_case"));
    EXPECT_EQ(T(T::jsonPrettify).title(), QStringLiteral("Prettify JSON"));
    EXPECT_EQ(T(T::xmlMinify).icon(), QStringLiteral("arrow.right.to.line.compact"));
    EXPECT_EQ(T(T::removeLineBreaks).icon(), QStringLiteral("arrow.down.to.line"));
    QSet<QString> titlesSeen;
    for (const T transformation : T::allCases()) {
        EXPECT_FALSE(transformation.icon().isEmpty());
        titlesSeen.insert(transformation.title());
    }
    EXPECT_EQ(titlesSeen.size(), 19);
}

TEST(TextTransformationTest, offersGroupsThatSuitTheText)
{
    using Group = TextTransformationGroup;
    const QList<T> caseAll{T::uppercase, T::lowercase, T::titleCase, T::camelCase, T::snakeCase, T::kebabCase};
    const QList<T> caseSome{T::uppercase, T::lowercase, T::titleCase};
    const Group encoding{QStringLiteral("Encoding"), {T::base64Encode, T::urlEncode}};
    const Group utilities{QStringLiteral("Utilities"), {T::reverseText}};
    const struct {
        const char* text;
        QList<Group> expected;
    } cases[] = {
        {" \n\t ", {}},
        {"[1,2]", {{QStringLiteral("JSON"), {T::jsonPrettify, T::jsonMinify}}, encoding, utilities}},
        {"<a>1</a>",
         {{QStringLiteral("XML"), {T::xmlPrettify, T::xmlMinify}},
          {QStringLiteral("Case"), caseAll},
          encoding,
          utilities}},
        {"quick_brown", {{QStringLiteral("Case"), caseAll}, encoding, utilities}},
        {"quick brown", {{QStringLiteral("Case"), caseSome}, encoding, utilities}},
        {"12345", {encoding, utilities}},
        {"aGVsbG8gd29ybGQ=",
         {{QStringLiteral("Case"), caseAll},
          {QStringLiteral("Encoding"), {T::base64Decode, T::base64Encode, T::urlEncode}},
          utilities}},
        {"aGk=", {{QStringLiteral("Case"), caseAll}, encoding, utilities}},
        {"a%20b",
         {{QStringLiteral("Case"), caseAll},
          {QStringLiteral("Encoding"), {T::urlDecode, T::base64Encode, T::urlEncode}},
          utilities}},
        {"50%", {encoding, utilities}},
        {"a  b\nc\n",
         {{QStringLiteral("Case"), caseSome},
          encoding,
          {QStringLiteral("Formatting"), {T::removeExtraSpaces, T::trimWhitespace, T::removeLineBreaks, T::sortLines}},
          utilities}},
        {"word\n",
         {{QStringLiteral("Case"), caseAll}, encoding, {QStringLiteral("Formatting"), {T::trimWhitespace}}, utilities}},
    };
    for (const auto& c : cases) {
        const auto groups = TextTransformationGroup::groups(QString::fromUtf8(c.text));
        EXPECT_EQ(groups, c.expected) << c.text << " gave " << described(groups);
    }
}
