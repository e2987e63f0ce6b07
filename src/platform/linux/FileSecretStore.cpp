/*
 * Keeps secrets as Base64 text in one JSON file, grouped by service and account. Every operation
 * reads the file afresh; store and remove change the table in memory and write all of it back, so
 * nothing is cached between calls. A file that cannot be read or has an unexpected shape ends the
 * operation with an error before anything is written, because saving an incomplete table would
 * lose the entries left out.
 */
#include "platform/linux/FileSecretStore.h"

#include "platform/AtomicFile.h"
#include "platform/JsonParsing.h"
#include "platform/JsonWriting.h"

#include <QMap>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cerrno>

namespace pindra {

namespace {

// service -> account -> secret as the file holds it (Base64). Entries are
// kept as text so that a store or remove rewrites the others unchanged.
using SecretTable = QMap<QString, QMap<QString, QString>>;

using json::textOf;

// Messages name the file and the service at fault but not the secret itself.
Error formatError(const QString& path, const QString& reason)
{
    return Error{QStringLiteral("com.pindra.secrets"), 1,
                 QStringLiteral("The secrets file \"%1\" cannot be used: %2").arg(path, reason)};
}

// The table in the file; an empty one when there is no file.
Result<SecretTable> loadTable(const QString& path)
{
    const Result<QByteArray> contents = readFileContents(path);
    if (!contents) {
        // Only a missing file counts as empty. If another error, such as a denied permission, did
        // too, the next store would replace the existing entries with a single new one.
        if (contents.error().code == ENOENT)
            return SecretTable();
        return contents.error();
    }

    rapidjson::Document document;
    // The bytes are checked as UTF-8 before parsing; a result of readDocument that tests true
    // means that it failed.
    if (!QByteArrayView(*contents).isValidUtf8() || json::readDocument(document, *contents))
        return formatError(path, QStringLiteral("it is not valid JSON"));
    if (!document.IsObject())
        return formatError(path, QStringLiteral("it is not a JSON object"));

    SecretTable table;
    for (auto service = document.MemberBegin(); service != document.MemberEnd(); ++service) {
        if (!service->value.IsObject())
            return formatError(path, QStringLiteral("the entry of \"%1\" is not an object").arg(textOf(service->name)));
        // Creates the service even when its object is empty, so it survives a rewrite. A service
        // that occurs twice is merged, and of two equal accounts the later one wins.
        QMap<QString, QString>& accounts = table[textOf(service->name)];
        for (auto account = service->value.MemberBegin(); account != service->value.MemberEnd(); ++account) {
            if (!account->value.IsString())
                return formatError(path,
                                   QStringLiteral("the secret of \"%1\" is not a text").arg(textOf(service->name)));
            accounts.insert(textOf(account->name), textOf(account->value));
        }
    }
    return table;
}

// Writes the whole table. QMap iterates in key order, so equal tables give the same bytes whatever
// the order of the changes was.
Status saveTable(const QString& folder, const QString& path, const SecretTable& table)
{
    rapidjson::StringBuffer buffer;
    json::PrettyWriter writer(buffer);
    writer.SetIndent(' ', 2);
    // Passes the length along, so a text with a zero character in it is not cut short. The last
    // argument asks the writer to copy, as utf8 ends with this call.
    const auto writeText = [&writer](const QString& text, bool key) {
        const QByteArray utf8 = text.toUtf8();
        return key ? writer.Key(utf8.constData(), rapidjson::SizeType(utf8.size()), true)
                   : writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()), true);
    };
    writer.StartObject();
    for (auto service = table.cbegin(); service != table.cend(); ++service) {
        writeText(service.key(), true);
        writer.StartObject();
        for (auto account = service->cbegin(); account != service->cend(); ++account) {
            writeText(account.key(), true);
            writeText(account.value(), false);
        }
        writer.EndObject();
    }
    writer.EndObject();
    QByteArray json(buffer.GetString(), qsizetype(buffer.GetSize()));
    json.append('\n');

    // The first store may find no folder yet, and the file cannot be written without one.
    if (Status created = createFolder(folder); !created)
        return created;
    // Mode 0600 lets only the owner read and write the file.
    return writeFileAtomically(path, json, 0600);
}

} // namespace

FileSecretStore::FileSecretStore(const QString& storeFolder)
    : m_folder(storeFolder)
    , m_path(storeFolder + QStringLiteral("/secrets.json"))
{
}

SecretStore::Lookup FileSecretStore::read(const QString& service, const QString& account)
{
    const Result<SecretTable> table = loadTable(m_path);
    // An unusable file is reported as Failed, not NotFound, so callers can tell it from a secret
    // that was not stored.
    if (!table)
        return {LookupStatus::Failed, {}, table.error().description};

    // constFind adds nothing to the table, unlike operator[].
    const auto accounts = table->constFind(service);
    if (accounts == table->cend())
        return {LookupStatus::NotFound, {}, {}};
    const auto encoded = accounts->constFind(account);
    if (encoded == accounts->cend())
        return {LookupStatus::NotFound, {}, {}};

    // Without the abort option, characters outside the alphabet would be skipped and a damaged
    // value would decode to wrong bytes.
    auto decoded = QByteArray::fromBase64Encoding(encoded->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 would turn a stray non-Latin-1 character into '?', which is
    // no Base64 character either, so such a value fails here too.
    if (!decoded)
        return {LookupStatus::Failed,
                {},
                formatError(m_path, QStringLiteral("the secret is not valid Base64")).description};
    return {LookupStatus::Found, *decoded, {}};
}

Status FileSecretStore::store(const QString& service, const QString& account, const QByteArray& secret)
{
    Result<SecretTable> table = loadTable(m_path);
    if (!table)
        return table.error();
    SecretTable& entries = table.value();
    // Creates the service when it is new and replaces an existing secret of the account. Base64
    // lets any bytes stand in JSON text: "abc" is kept as "YWJj".
    entries[service].insert(account, QString::fromLatin1(secret.toBase64()));
    return saveTable(m_folder, m_path, entries);
}

Status FileSecretStore::remove(const QString& service, const QString& account)
{
    Result<SecretTable> table = loadTable(m_path);
    if (!table)
        return table.error();
    SecretTable& entries = table.value();
    const auto accounts = entries.find(service);
    // Removing what is not there succeeds without a write, so it creates neither the folder nor
    // the file.
    if (accounts == entries.end() || !accounts->contains(account))
        return {};
    accounts->remove(account);
    // A service that lost its last account is dropped, so no empty object stays behind in the
    // file.
    if (accounts->isEmpty())
        entries.erase(accounts);
    return saveTable(m_folder, m_path, entries);
}

} // namespace pindra
