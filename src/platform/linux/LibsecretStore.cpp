#include "platform/linux/LibsecretStore.h"

#include <libsecret/secret.h>

#include <memory>

namespace pindra {

namespace {

const SecretSchema& pindraSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema value{};
        value.name = "com.pindra.app.Secret";
        value.flags = SECRET_SCHEMA_NONE;
        value.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        value.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return value;
    }();
    return schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

QString messageOf(const GError* error)
{
    return QString::fromUtf8(error->message);
}

Error keyringError(const QString& what, const GError* error)
{
    return Error{QStringLiteral("com.pindra.keyring"), error ? error->code : 0,
                 error ? QStringLiteral("%1: %2").arg(what, messageOf(error)) : what};
}

} // namespace

SecretStore::Lookup LibsecretStore::read(const QString& service, const QString& account)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();

    // A search lists locked items too (a plain lookup would report a locked
    // secret as absent); UNLOCK asks the keyring to unlock them, which may
    // prompt. ALL: every match, not only the first.
    const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    GError* rawError = nullptr;
    ItemListPtr items(secret_password_search_sync(&pindraSchema(), flags, nullptr, &rawError,
                                                  "service", serviceUtf8.constData(),
                                                  "account", accountUtf8.constData(), nullptr));
    ErrorPtr error(rawError);
    if (error)
        return {LookupStatus::Failed, {}, keyringError(QStringLiteral("Could not search the keyring"), error.get()).description};
    if (!items)
        return {LookupStatus::NotFound, {}, {}};

    // Several matches can only come from several collections; the first one
    // that gives its secret wins.
    QString lastFailure = QStringLiteral("The keyring gave no secret");
    for (GList* node = items.get(); node; node = node->next) {
        rawError = nullptr;
        ValuePtr value(secret_retrievable_retrieve_secret_sync(SECRET_RETRIEVABLE(node->data), nullptr, &rawError));
        ErrorPtr retrieveError(rawError);
        if (retrieveError) {
            lastFailure = keyringError(QStringLiteral("Could not read the secret from the keyring"), retrieveError.get()).description;
            continue;
        }
        if (!value)
            continue;
        gsize length = 0;
        const gchar* data = secret_value_get(value.get(), &length);
        return {LookupStatus::Found, QByteArray(data, qsizetype(length)), {}};
    }
    return {LookupStatus::Failed, {}, lastFailure};
}

Status LibsecretStore::store(const QString& service, const QString& account, const QByteArray& secret)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    const QByteArray label = QStringLiteral("Pindra: %1").arg(service).toUtf8();

    ValuePtr value(secret_value_new(secret.constData(), gssize(secret.size()), "application/octet-stream"));
    GError* rawError = nullptr;
    const gboolean stored = secret_password_store_binary_sync(&pindraSchema(), SECRET_COLLECTION_DEFAULT,
                                                              label.constData(), value.get(), nullptr, &rawError,
                                                              "service", serviceUtf8.constData(),
                                                              "account", accountUtf8.constData(), nullptr);
    ErrorPtr error(rawError);
    if (!stored)
        return keyringError(QStringLiteral("Could not store the secret in the keyring"), error.get());
    return {};
}

Status LibsecretStore::remove(const QString& service, const QString& account)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();

    GError* rawError = nullptr;
    secret_password_clear_sync(&pindraSchema(), nullptr, &rawError,
                               "service", serviceUtf8.constData(),
                               "account", accountUtf8.constData(), nullptr);
    // FALSE without an error means there was nothing to remove.
    ErrorPtr error(rawError);
    if (error)
        return keyringError(QStringLiteral("Could not remove the secret from the keyring"), error.get());
    return {};
}

} // namespace pindra
