// Every control character, in texts long enough for the writer's vector scan,
// goes through every stored JSON file and comes back unchanged; the files
// hold it escaped, so any JSON reader takes them.

#include "backup/BackupPayload.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "mcp/MCPApprovalCenter.h"
#include "mcp/MCPLogEntry.h"
#include "mcp/MCPToolCall.h"
#include "platform/linux/FileSecretStore.h"
#include "platform/linux/JsonPreferences.h"
#include "snippets/Snippet.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace pindra {
namespace {

// A text with the character at every position modulo 4, 48 characters long.
QString textWith(char16_t control)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("ab") + QChar(control) + QChar(u'0' + i % 10);
    return text;
}

// Whether a stored file holds a raw control byte other than the pretty
// writers' line breaks.
bool holdsRawControl(const QByteArray& bytes)
{
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) < 0x20 && byte != '\n')
            return true;
    }
    return false;
}

struct Store {
    const char* name;
    // Stores the text, returns the file's bytes and what reading them gives.
    std::function<std::pair<QByteArray, QString>(const QString& text)> roundTrip;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<Store> stores()
{
    return {
        {"history",
         [](const QString& text) -> std::pair<QByteArray, QString> {
             ClipboardItem item;
             item.content = text;
             item.sourceAppName = text;
             const QByteArray bytes = encodeClipboardItems({item});
             auto back = decodeClipboardItems(bytes);
             if (!back.ok() || back->size() != 1 || back->first().sourceAppName != text)
                 return {bytes, QString()};
             return {bytes, back->first().content};
         }},
        {"collections",
         [](const QString& text) -> std::pair<QByteArray, QString> {
             ClipboardCollection board;
             board.name = QStringLiteral("Board");
             board.note = text;
             BoardRules rules;
             rules.rules = {BoardRule{QUuid::createUuid(), BoardRule::Field::content, BoardRule::Op::contains, text}};
             board.rules = rules;
             const QByteArray bytes = encodeClipboardCollections({board});
             auto back = decodeClipboardCollections(bytes);
             if (!back.ok() || back->size() != 1 || !back->first().rules
                 || back->first().rules->rules.value(0).value != text)
                 return {bytes, QString()};
             return {bytes, back->first().note};
         }},
        {"snippets",
         [](const QString& text) -> std::pair<QByteArray, QString> {
             Snippet snippet;
             snippet.name = QStringLiteral("Name");
             snippet.abbreviation = QStringLiteral(";x");
             snippet.content = text;
             const QByteArray bytes = encodeSnippets({snippet});
             auto back = decodeSnippets(bytes);
             return {bytes, back.ok() && back->size() == 1 ? back->first().content : QString()};
         }},
        {"AI activity log",
         [](const QString& text) -> std::pair<QByteArray, QString> {
             MCPLogEntry entry;
             entry.client = MCPCaller::grantKeyOf(text, QStringLiteral("app.desktop"));
             entry.request = text;
             const QByteArray bytes = encodeMCPLogEntries({entry});
             auto back = decodeMCPLogEntries(bytes);
             if (!back.ok() || back->size() != 1 || back->first().client != entry.client)
                 return {bytes, QString()};
             return {bytes, back->first().request};
         }},
        {"backup payload",
         [](const QString& text) -> std::pair<QByteArray, QString> {
             ClipboardItem item;
             item.content = text;
             BackupPayload payload;
             payload.history = encodeClipboardItems({item});
             payload.collections = "[]";
             payload.snippets = "[]";
             payload.appRules = "[]";
             payload.excludedBundleIDs = {text};
             const QByteArray bytes = payload.encode();
             auto back = BackupPayload::decode(bytes);
             if (!back.ok() || back->excludedBundleIDs != QStringList{text})
                 return {bytes, QString()};
             auto history = decodeClipboardItems(back->history);
             return {bytes, history.ok() && history->size() == 1 ? history->first().content.toString() : QString()};
         }},
        {"preferences and AI grants",
         [](const QString& text) -> std::pair<QByteArray, QString> {
             QTemporaryDir dir;
             const QString path = dir.filePath(QStringLiteral("defaults.json"));
             const QString grant = MCPCaller::grantKeyOf(text, QStringLiteral("app.desktop"));
             {
                 JsonPreferences preferences(path);
                 preferences.setValue(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey), QStringList{grant});
                 preferences.setValue(QStringLiteral("nested"), QVariantMap{{text, text}});
                 preferences.setValue(QStringLiteral("text"), text);
             }
             JsonPreferences reopened(path);
             if (reopened.textArray(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey)) != QStringList{grant}
                 || reopened.value(QStringLiteral("nested")).toMap().value(text) != text)
                 return {fileBytes(path), QString()};
             return {fileBytes(path), reopened.value(QStringLiteral("text")).toString()};
         }},
        {"secrets file",
         [](const QString& text) -> std::pair<QByteArray, QString> {
             QTemporaryDir dir;
             if (!FileSecretStore(dir.path()).store(text, text, text.toUtf8()))
                 return {{}, QString()};
             FileSecretStore reopened(dir.path());
             const auto back = reopened.read(text, text);
             const QString value = back.status == SecretStore::LookupStatus::Found ? QString::fromUtf8(back.secret)
                                                                                   : QString();
             return {fileBytes(reopened.path()), value};
         }},
    };
}

TEST(ControlCharacters, EveryStoreKeepsEveryControlCharacterEscaped)
{
    for (const Store& store : stores()) {
        for (char16_t control = 0; control < 0x20; ++control) {
            const QString text = textWith(control);
            const auto [bytes, back] = store.roundTrip(text);
            EXPECT_EQ(back, text) << store.name << " U+" << std::hex << int(control);
            EXPECT_FALSE(holdsRawControl(bytes)) << store.name << " U+" << std::hex << int(control);
        }
    }
}

TEST(ControlCharacters, GrantKeyKeepsItsSeparatorInTheStoredForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    const QString grant = MCPCaller::grantKeyOf(QStringLiteral("Claude Desktop"), QStringLiteral("claude.desktop"));
    JsonPreferences(path).setValue(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey), QStringList{grant});
    EXPECT_TRUE(fileBytes(path).contains("\"Claude Desktop\\u001Fclaude.desktop\"")) << fileBytes(path).toStdString();
    // A file written before keeps its grants.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"mcpAlwaysAllowed\": [\"Claude Desktop\\u001fclaude.desktop\"]}\n");
    file.close();
    EXPECT_EQ(JsonPreferences(path).textArray(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey)), QStringList{grant});

    // A file an older writer left with the separator raw keeps every setting.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\n  \"historyLimit\": 0,\n  \"mcpAlwaysAllowed\": [\n    \"Claude Desktop\x1F"
               "claude.desktop\"\n  ],\n  \"note\": \"a \\\"quoted\\\" \x1A word\"\n}\n");
    file.close();
    const JsonPreferences older(path);
    EXPECT_EQ(older.textArray(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey)), QStringList{grant});
    EXPECT_EQ(older.integer(QStringLiteral("historyLimit")), 0);
    EXPECT_EQ(older.text(QStringLiteral("note")), QStringLiteral("a \"quoted\" \x1A word"));
}

} // namespace
} // namespace pindra
