#include "content/Graphemes.h"
#include "core/ClipText.h"
#include "core/ClipboardItem.h"

#include <gtest/gtest.h>

using namespace pindra;

namespace {

struct ClipTextCase {
    const char* name;
    QString text;
    bool utf16; // the form it is kept in
};

QString loneSurrogate(char16_t unit)
{
    return QStringLiteral("before ") + QChar(unit) + QStringLiteral(" after");
}

const QList<ClipTextCase>& cases()
{
    static const QList<ClipTextCase> all{
        {"empty", QString(), false},
        {"ASCII", QStringLiteral("deploy cluster --force"), false},
        {"Latin-1", QStringLiteral("café naïve Straße ±½"), false},
        {"mostly Japanese", QStringLiteral("日本語のテキストです"), true},
        {"Japanese in English", QStringLiteral("the word 日本 in a sentence"), false},
        {"outside the BMP", QStringLiteral("party 🎉 and 𝄞"), false},
        {"only outside the BMP", QStringLiteral("🎉🎉🎉"), false},
        {"control characters", QString::fromUtf8("a\x01\tb\r\nc\x1f\x7f", 9) + QChar(0) + QStringLiteral("end"), false},
        {"lone high surrogate", loneSurrogate(0xD83C), true},
        {"lone low surrogate", loneSurrogate(0xDF89), true},
        {"high surrogate last", QStringLiteral("ends with ") + QChar(0xD83C), true},
    };
    return all;
}

// Every prefix length of every kind of text: what a view reads of a long
// text is the same beginning the whole text has, without half a pair.
TEST(ClipTextTest, TheBeginningOfATextIsItsOwnFirstUnits)
{
    for (const ClipTextCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const ClipText text(c.text);
        for (qsizetype units = 0; units <= c.text.size() + 1; ++units) {
            SCOPED_TRACE(units);
            const QString leading = text.leading(units);
            EXPECT_EQ(c.text.first(leading.size()), leading);
            // Only a pair that would be split is left out.
            const bool splitsPair = units > 0 && units < c.text.size() && c.text[units - 1].isHighSurrogate()
                                    && c.text[units].isLowSurrogate();
            EXPECT_EQ(leading.size(), std::min(units, c.text.size()) - (splitsPair ? 1 : 0));
        }
    }
}

TEST(ClipTextTest, AnExcerptSkipsLeadingWhiteSpaceAndIsTheTrimmedTextWhenItFits)
{
    const QString spaces(5000, u' ');
    const struct {
        const char* name;
        QString text;
        qsizetype units;
        QString excerpt;
    } table[] = {
        {"fits", QStringLiteral("  short text \n"), 100, QStringLiteral("short text")},
        {"cut", QStringLiteral("abcdefghij"), 4, QStringLiteral("abcd")},
        {"cut before a trailing space", QStringLiteral("abc defgh"), 4, QStringLiteral("abc")},
        {"far more white space than units", spaces + QStringLiteral("word and more"), 4, QStringLiteral("word")},
        {"only white space", spaces, 10, QString()},
        {"a pair at the cut", QStringLiteral("ab🎉"), 3, QStringLiteral("ab")},
        {"Japanese after white space", spaces + QStringLiteral("日本語のテキスト"), 3, QStringLiteral("日本語")},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClipText(row.text).excerpt(row.units), row.excerpt);
    }
}

// A long text's first clusters are read from its beginning alone, and are
// the whole text's, also where a cluster runs on for thousands of units.
TEST(ClipTextTest, TheFirstGraphemesOfALongTextAreThoseOfTheWholeText)
{
    const QString filler(ClipText::kLongTextBytes, u'x');
    const auto repeated = [](const QString& piece, qsizetype times) { return piece.repeated(times); };
    const struct {
        const char* name;
        QString text;
    } table[] = {
        {"ASCII", QStringLiteral("first line\n") + filler},
        {"combining accents", repeated(QStringLiteral("e\u0301"), 3000) + filler},
        {"family emoji", repeated(QStringLiteral("👨\u200D👩\u200D👧"), 2000) + filler},
        {"flags", repeated(QStringLiteral("🇩🇪🇫🇷"), 2000) + filler},
        {"one cluster of thousands of marks", QStringLiteral("a") + QString(20000, QChar(0x0301)) + filler},
        {"kept in UTF-16", QString(40000, QChar(0x65E5)) + QStringLiteral("\n") + filler},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const ClipText text(row.text);
        ASSERT_TRUE(text.isLong());
        for (const qsizetype count : {1, 300, 4000})
            EXPECT_EQ(leadingGraphemes(text, count), leadingGraphemes(row.text, count)) << count;
    }
}

TEST(ClipTextTest, EveryKindOfTextReadsBackAsItWasWritten)
{
    for (const ClipTextCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const ClipText text(c.text);
        EXPECT_EQ(text.toString(), c.text);
        EXPECT_EQ(QString(text).size(), c.text.size());
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_EQ(text.isEmpty(), c.text.isEmpty());
        EXPECT_EQ(text.isUtf16(), c.utf16);
        EXPECT_EQ(text.toUtf8(), c.text.toUtf8());
        EXPECT_TRUE(text == c.text);
        EXPECT_TRUE(text == ClipText(c.text));
        // Never larger than the QString it stands for.
        EXPECT_LE(text.storedSize(), c.text.size() * 2);
        if (!c.utf16) {
            EXPECT_EQ(text.storedBytes(), c.text.toUtf8());
            EXPECT_EQ(ClipText::fromUtf8(text.storedBytes().toStdString()), text);
        }
    }
}

TEST(ClipTextTest, UnequalTextsCompareUnequal)
{
    const ClipText text(QStringLiteral("café"));
    EXPECT_FALSE(text == QStringLiteral("cafe"));
    EXPECT_FALSE(text == QStringLiteral("café "));
    EXPECT_FALSE(text == QString());
    EXPECT_FALSE(ClipText(loneSurrogate(0xD83C)) == loneSurrogate(0xD83D));
    EXPECT_FALSE(ClipText(QStringLiteral("日本語のテキストです")) == QStringLiteral("日本語のテキストでず"));
}

// Read from UTF-8 (as the history loads), a text is held in the same form as
// when it is made from the text Qt reads from those bytes.
TEST(ClipTextTest, ReadFromUtf8IsHeldAsTheTextItself)
{
    QList<QByteArray> table;
    for (const ClipTextCase& c : cases())
        table.append(c.text.toUtf8());
    table += {QByteArray("ok \xff\xfe bad"),
              QByteArray("cut \xe6\x97"),
              QByteArray("\xed\xa0\x80"),
              QByteArray("over\xc0\xaflong"),
              QByteArray("\xed\xb0\x80 encoded low surrogate"),
              QStringLiteral("日本").toUtf8(),
              QStringLiteral("日本 ab").toUtf8(),
              QStringLiteral("日本 abc").toUtf8()};
    for (const QByteArray& bytes : table) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const ClipText read = ClipText::fromUtf8(bytes.toStdString());
        const ClipText made(QString::fromUtf8(bytes));
        EXPECT_EQ(read.isUtf16(), made.isUtf16());
        EXPECT_EQ(read.storedBytes(), made.storedBytes());
    }
}

TEST(ClipTextTest, MalformedUtf8ReadsAsQtReadsIt)
{
    for (const QByteArray& bytes : {QByteArray("ok \xff\xfe bad"), QByteArray("cut \xe6\x97"),
                                    QByteArray("\xed\xa0\x80"), QByteArray("over\xc0\xaflong")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const ClipText text = ClipText::fromUtf8(bytes.toStdString());
        EXPECT_EQ(text.toString(), QString::fromUtf8(bytes));
    }
}

// The history file is written from the compact form: it must hold exactly
// the bytes the text itself writes, and read back to the same clip.
TEST(ClipTextTest, HistoryFileIsTheSameAsFromTheTextItself)
{
    for (const ClipTextCase& c : cases()) {
        SCOPED_TRACE(c.name);
        ClipboardItem item;
        item.id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
        item.content = c.text;
        item.timestamp = Date::fromReferenceSeconds(700000000.5);
        const QByteArray encoded = encodeClipboardItems({item});

        rapidjson::StringBuffer buffer;
        JsonWriter writer(buffer);
        json::writeText(writer, c.text);
        const QByteArray expected = "\"content\":" + json::toByteArray(buffer);
        EXPECT_TRUE(encoded.contains(expected)) << encoded.toStdString();

        const Result<QList<ClipboardItem>> decoded = decodeClipboardItems(encoded);
        ASSERT_TRUE(decoded.ok());
        ASSERT_EQ(decoded->size(), 1);
        EXPECT_EQ(encodeClipboardItems(*decoded), encoded);
        // A lone surrogate is written as a replacement character.
        if (!c.text.contains(QChar(0xD83C)) && !c.text.contains(QChar(0xDF89))) {
            EXPECT_EQ(decoded->first(), item);
        }
    }
}

} // namespace
