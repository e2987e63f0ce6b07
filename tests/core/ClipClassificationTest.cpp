/*
 * Pins down how a copied piece of text is sorted into colour, link, code or plain text, along with
 * the smaller helpers for e-mail addresses, GIF bytes and searchable text. Classification runs in
 * two stages: fixed rules come first, and whatever they leave goes to CodeLanguageDetector, which
 * turns the result into code when it names a language. The first two tests cover either side of
 * that boundary, so moving a rule usually means moving a row between their tables. The remaining
 * tests call the helpers directly and share no state.
 */
#include "core/ClipClassification.h"

#include "content/CodeLanguageDetector.h"
#include "support/RegexWork.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pindra {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DetectedClipType. Failed comparisons then print, for example, "code json", with "-" where no
// language is set.
void PrintTo(const DetectedClipType& detected, std::ostream* out)
{
    *out << rawValue(detected.type).toStdString() << " "
         << detected.language.value_or(QStringLiteral("-")).toStdString();
}
} // namespace pindra

using namespace pindra;

namespace {

struct TypeCase {
    QString text;
    ClipboardType expected;
};

// Rules before the code detector decide these kinds outright.
TEST(ClipClassificationTest, ColoursLinksAndAddresses)
{
    // Whitespace alone counts as text, and outer whitespace does not hide a colour or link. The
    // mailto: prefix is enough to settle on text even when no valid address follows, so those
    // braces never make it code.
    const TypeCase cases[] = {
        {QStringLiteral(" \n\t "), ClipboardType::text},
        {QStringLiteral("  #1a2B3c \n"), ClipboardType::color},
        {QStringLiteral("#aabbccdd"), ClipboardType::color},
        {QStringLiteral("#AbC"), ClipboardType::color},
        {QStringLiteral("RGBA(12, 34, 56, 0.5)"), ClipboardType::color},
        {QStringLiteral("hsl(120 50% 50%)"), ClipboardType::color},
        {QStringLiteral("rgb  (anything at all)"), ClipboardType::color},
        {QStringLiteral("rgb\u00A0(1,2,3)"), ClipboardType::color},
        {QStringLiteral("user@example.com"), ClipboardType::text},
        {QStringLiteral("MailTo:user@example.com"), ClipboardType::text},
        {QStringLiteral("mailto:not an address {}"), ClipboardType::text},
        {QStringLiteral("https://example.com/path?q=1"), ClipboardType::link},
        {QStringLiteral("  HTTP://Example.com/A|b  "), ClipboardType::link},
        {QStringLiteral("https://de.wikipedia.org/wiki/Stra\u00DFe"), ClipboardType::link},
        {QStringLiteral("www.example.com/docs"), ClipboardType::link},
        {QStringLiteral("WWW.Example.org"), ClipboardType::link},
    };
    for (const TypeCase& c : cases) {
        // The expectations below are non-fatal and the loop carries on, so the trace tells which
        // row failed.
        SCOPED_TRACE(c.text.toStdString());
        const DetectedClipType detected = detectClipType(c.text);
        EXPECT_EQ(detected.type, c.expected);
        EXPECT_EQ(detected.language, std::nullopt);
    }
}

// Near misses fall through to the code detector, whatever it then says.
TEST(ClipClassificationTest, NearMissesGoToTheCodeDetector)
{
    // Each row breaks one of the early rules narrowly: "#abcd" has four digits where three, six
    // and eight are accepted, and a line break inside the parentheses stops "rgb(" from being a
    // colour.
    const QString texts[] = {
        QStringLiteral("#abcd"),
        QStringLiteral("#12345g"),
        QStringLiteral("rgb 1 2 3"),
        QStringLiteral("rgb(\n1, 2, 3)"),
        QStringLiteral("rgb(1, 2\r, 3)"),
        QStringLiteral("http://localhost:8080/x"),
        QStringLiteral("http://example.com/a b"),
        QStringLiteral("https://example.com:port"),
        QStringLiteral("https://a.com\nhttps://b.com"),
        QStringLiteral("example.com"),
        QStringLiteral("ftp://example.com"),
        QStringLiteral("hello world"),
        QStringLiteral("{\"name\": \"Pindra\", \"tags\": [1, 2]}"),
        QStringLiteral("  def main():\n    print(\"hi\")\n\n"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The detector gets trimmed text, matching what detectClipType must pass on; the last
        // sample has both leading indentation and trailing newlines.
        const std::optional<QString> language = CodeLanguageDetector::detect(text.trimmed());
        // Deriving the expectation from the detector keeps this test valid when its language rules
        // change.
        const DetectedClipType expected{language ? ClipboardType::code : ClipboardType::text, language};
        EXPECT_EQ(detectClipType(text), expected);
    }
}

TEST(ClipClassificationTest, CodeCarriesTheDetectorsLanguage)
{
    // Unlike the test above, this fixes a concrete answer, so it also fails if the detector stops
    // recognising JSON.
    const DetectedClipType detected = detectClipType(QStringLiteral("\n{\"name\": \"Pindra\", \"tags\": [1, 2]}\n"));
    EXPECT_EQ(detected.type, ClipboardType::code);
    EXPECT_EQ(detected.language, QStringLiteral("json"));
    EXPECT_EQ(detectClipType(QStringLiteral("see you at noon")), DetectedClipType{});
}

TEST(ClipClassificationTest, EmailAddresses)
{
    // Outer whitespace and a mailto: prefix in any case are tolerated, but the whole remainder
    // must be one address: two addresses on separate lines fail.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("first.last+tag@sub.example-mail.co.uk"), true},
        {QStringLiteral("\n  user@example.com \n"), true},
        {QStringLiteral("MAILTO:  user@example.com"), true},
        {QStringLiteral("user @example.com"), false},
        {QStringLiteral("user@example"), false},
        {QStringLiteral("user@example.c"), false},
        {QStringLiteral("user@exa_mple.com"), false},
        {QStringLiteral("us\u00E9r@example.com"), false},
        {QStringLiteral("user@example.com\nother@example.com"), false},
        {QStringLiteral("mailto:"), false},
        {QStringLiteral(""), false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(isEmailAddress(text), expected);
    }
}

TEST(ClipClassificationTest, GifData)
{
    // The explicit length keeps the trailing zero byte, which a plain C string constructor would
    // drop.
    EXPECT_TRUE(isGIFData(QByteArray("GIF89a\x01\x00", 8)));
    EXPECT_TRUE(isGIFData(QByteArray("GIF87a")));
    // Four bytes suffice, so the version digits after "GIF8" are not checked; the match is
    // case-sensitive.
    EXPECT_TRUE(isGIFData(QByteArray("GIF8")));
    EXPECT_FALSE(isGIFData(QByteArray()));
    EXPECT_FALSE(isGIFData(QByteArray("GIF")));
    EXPECT_FALSE(isGIFData(QByteArray("gif89a")));
    EXPECT_FALSE(isGIFData(QByteArray("\x89PNG\r\n")));
    EXPECT_EQ(gifPasteboardType(), QStringLiteral("image/gif"));
}

TEST(ClipClassificationTest, SemanticText)
{
    ClipboardItem item;
    item.content = QStringLiteral("  body\n");
    // With no extras or tags, the content comes back untrimmed and without a trailing separator.
    EXPECT_EQ(semanticText(item), QStringLiteral("  body\n"));

    item.extras.edit().title = QString(); // present though empty
    item.extras.edit().linkTitle = QStringLiteral("Page");
    item.extras.edit().extractedText = QStringLiteral("scanned");
    item.extras.edit().barcodePayload = QStringLiteral("QR");
    item.sourceTitle = QStringLiteral("not indexed");
    item.tags = {ClipTag{QUuid::createUuid(), QStringLiteral("work"), QStringLiteral("FF0000")},
                 ClipTag{QUuid::createUuid(), QStringLiteral("Later"), QStringLiteral("00FF00")}};
    // Parts are joined by single spaces. The empty title still takes its place, which gives two
    // spaces before "Page"; tags add their names in list order but not their colours.
    EXPECT_EQ(semanticText(item), QStringLiteral("  body\n  Page scanned QR work Later"));
}

TEST(ClipClassificationTest, ColourAndAddressPatternsAreLinearOnTheirOwnLiterals)
{
    // Only patterns returned by clipClassificationPatterns() are checked, so a new expression must
    // be listed there to be covered.
    for (const auto& [source, expression] : clipClassificationPatterns())
        EXPECT_TRUE(test::isLinearOnOwnLiterals(source, expression));
}

} // namespace
