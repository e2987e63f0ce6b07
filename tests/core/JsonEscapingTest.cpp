// Texts that mix quotation marks, backslashes and every control character
// come back unchanged from every way a stored file is written and read. A
// writer that left out one escape would make the whole history unreadable,
// or turn a backslash and the letter after it into another character.

#include "core/ClipboardItem.h"
#include "core/Json.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

// Every control character beside a backslash and a quotation mark, then
// sequences that are escapes only once a backslash loses its own escape.
QString mixedText()
{
    QString text;
    for (char16_t c = 0; c < 0x20; ++c)
        text += QStringLiteral("\\") + QChar(c) + QStringLiteral("\"");
    text += QStringLiteral(R"(\n \t \u0041 \" \\ "\" \/ \b\f\r \u00e9 )");
    text += QStringLiteral("\u00e9\u2713 \\");
    return text;
}

std::vector<QString> texts()
{
    const QString mixed = mixedText();
    std::vector<QString> list{mixed,
                              mixed + mixed + mixed,
                              QStringLiteral("\\"),
                              QStringLiteral("\""),
                              QStringLiteral("\\\""),
                              QString(QChar(u'\0'))};
    // Each control character alone, short and past the writer's 16-byte scan.
    for (char16_t c = 0; c < 0x20; ++c) {
        list.push_back(QStringLiteral("\\") + QChar(c));
        list.push_back(QStringLiteral("0123456789abcdef\\\"") + QChar(c) + QStringLiteral("\\"));
    }
    return list;
}

// The escapes "\\" in written JSON, each escape read as a whole.
qsizetype escapedBackslashes(const QByteArray& json)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < json.size(); ++i) {
        if (json[i] != '\\')
            continue;
        if (json[i + 1] == '\\')
            ++count;
        ++i;
    }
    return count;
}

TEST(JsonEscapingTest, TextsWithQuotesBackslashesAndControlsComeBackUnchanged)
{
    for (const QString& text : texts()) {
        SCOPED_TRACE(text.toUtf8().toPercentEncoding().toStdString());

        // One text value, written and read by the shared coder.
        rapidjson::StringBuffer buffer;
        JsonWriter writer(buffer);
        writer.StartArray();
        json::writeText(writer, text);
        writer.EndArray();
        const QByteArray written = json::toByteArray(buffer);
        for (char byte : written)
            EXPECT_GE(static_cast<unsigned char>(byte), 0x20) << "a raw control character";
        EXPECT_EQ(escapedBackslashes(written), qsizetype(text.count(QLatin1Char('\\'))));
        rapidjson::Document document;
        ASSERT_TRUE(json::parse(document, written).ok()) << written.toStdString();
        JsonReader reader;
        EXPECT_EQ(reader.read<QString>(document[0], "text"), text);

        // In a clip: its content (kept as UTF-8 or UTF-16), names and tags.
        for (const bool utf16 : {false, true}) {
            ClipboardItem item;
            item.content = utf16 ? ClipText(text) : ClipText::fromUtf8(text.toStdString());
            item.sourceAppName = text;
            item.extras.edit().title = text;
            item.tags = {ClipTag{QUuid::createUuid(), text, text}};
            const QByteArray history = encodeClipboardItems({item, item});
            auto strict = decodeClipboardItems(history);
            ASSERT_TRUE(strict.ok()) << strict.error().description.toStdString();
            ASSERT_EQ(strict->size(), 2);
            auto read = readClipboardItems(history, Date());
            ASSERT_TRUE(read.ok());
            ASSERT_EQ(read->records.size(), 2);
            EXPECT_TRUE(read->setAside.isEmpty());
            for (ClipboardItem back : {(*strict)[1], read->records[0]}) {
                // The content's stored form may differ; its text may not.
                EXPECT_EQ(back.content.toString(), text);
                back.content = item.content;
                EXPECT_EQ(back, item);
            }
        }
    }
}

} // namespace
} // namespace pindra
