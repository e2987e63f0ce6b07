#include "platform/linux/LibsecretStore.h"

#include <libsecret/secret.h>

#include <mutex>
#include <thread>
#include <vector>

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
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, ObjectUnref>;
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;

const QString kDomain = QStringLiteral("com.pindra.keyring");
const QString kLockedMessage = QStringLiteral("The keyring is locked; Pindra asked to unlock it.");

Error keyringError(const QString& what, const GError* error)
{
    return Error{kDomain, error ? error->code : 0,
                 error ? QStringLiteral("%1: %2").arg(what, QString::fromUtf8(error->message)) : what};
}

Error lockedError()
{
    return Error{kDomain, -1, kLockedMessage};
}

// The attributes that name an item; without "xdg:schema", which the
// Secret Service does not match on locked items.
TablePtr attributesFor(const QByteArray& service, const QByteArray& account)
{
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(service.constData()));
    g_hash_table_insert(table, g_strdup("account"), g_strdup(account.constData()));
    return TablePtr(table);
}

// A connection of its own, not libsecret's shared one: that one keeps item
// objects whose lock state goes stale unless a main loop runs for it.
Result<ServicePtr> connect(GCancellable* cancellable)
{
    GError* rawError = nullptr;
    ServicePtr service(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, cancellable, &rawError));
    ErrorPtr error(rawError);
    if (!service)
        return keyringError(QStringLiteral("Could not reach the keyring"), error.get());
    return service;
}

// Every item of the service and account, locked or not, in every
// collection; the secrets of the unlocked ones loaded. Never prompts.
} // namespace

struct LibsecretStore::Search {
    ServicePtr service;
    ItemListPtr items;
    std::vector<SecretItem*> unlocked;
    std::vector<SecretItem*> locked;
};

namespace {

using Search = LibsecretStore::Search;

Result<Search> search(const QString& service, const QString& account, GCancellable* cancellable)
{
    auto connected = connect(cancellable);
    if (!connected)
        return connected.error();
    Search found;
    found.service = std::move(*connected);
    const TablePtr attributes = attributesFor(service.toUtf8(), account.toUtf8());
    GError* rawError = nullptr;
    found.items.reset(secret_service_search_sync(found.service.get(), nullptr, attributes.get(),
                                                 SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                                 cancellable, &rawError));
    ErrorPtr error(rawError);
    if (error)
        return keyringError(QStringLiteral("Could not search the keyring"), error.get());
    for (GList* node = found.items.get(); node; node = node->next) {
        auto* item = SECRET_ITEM(node->data);
        (secret_item_get_locked(item) ? found.locked : found.unlocked).push_back(item);
    }
    return found;
}

// The secret of an unlocked item; loaded when the search did not.
Result<QByteArray> secretOf(SecretItem* item)
{
    ValuePtr value(secret_item_get_secret(item));
    if (!value) {
        GError* rawError = nullptr;
        secret_item_load_secret_sync(item, nullptr, &rawError);
        ErrorPtr error(rawError);
        if (error)
            return keyringError(QStringLiteral("Could not read the secret from the keyring"), error.get());
        value.reset(secret_item_get_secret(item));
    }
    if (!value)
        return keyringError(QStringLiteral("The keyring gave no secret"), nullptr);
    gsize length = 0;
    const gchar* data = secret_value_get(value.get(), &length);
    return QByteArray(data, qsizetype(length));
}

// The default collection when it exists and is unlocked, so that an item
// can be made in it without a prompt; none otherwise.
CollectionPtr openDefaultCollection(SecretService* service)
{
    CollectionPtr collection(
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr));
    if (!collection || secret_collection_get_locked(collection.get()))
        return nullptr;
    return collection;
}

bool createItem(const QByteArray& serviceName, const QByteArray& account, const QByteArray& secret,
                GCancellable* cancellable, GError** error)
{
    const QByteArray label = "Pindra: " + serviceName;
    ValuePtr value(secret_value_new(secret.constData(), gssize(secret.size()), "application/octet-stream"));
    return secret_password_store_binary_sync(&pindraSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.get(),
                                             cancellable, error, "service", serviceName.constData(), "account",
                                             account.constData(), nullptr);
}

} // namespace

// The thread that asks the user. One request at a time; a dismissed prompt
// is not shown again.
struct LibsecretStore::Prompter : std::enable_shared_from_this<Prompter> {
    std::mutex mutex;
    bool running = false;
    bool dismissed = false;
    std::mutex handlerMutex;
    std::function<void()> handler;
    GCancellable* cancellable = g_cancellable_new();

    ~Prompter() { g_object_unref(cancellable); }

    // `job` runs on a thread of its own and says whether the user let it
    // through; the handler runs after it either way.
    void ask(std::function<bool(GCancellable*)> job)
    {
        {
            std::lock_guard lock(mutex);
            if (running || dismissed)
                return;
            running = true;
        }
        // Detached: a prompt may stay up for as long as the user likes, and
        // quitting must not wait for it. The thread keeps this state alive.
        std::thread([self = shared_from_this(), job = std::move(job)] {
            const bool granted = job(self->cancellable);
            {
                std::lock_guard lock(self->mutex);
                self->running = false;
                if (!granted)
                    self->dismissed = true;
            }
            if (g_cancellable_is_cancelled(self->cancellable))
                return;
            std::lock_guard lock(self->handlerMutex);
            if (self->handler)
                self->handler();
        }).detach();
    }

    void unlock(const QString& service, const QString& account)
    {
        ask([service, account](GCancellable* cancellable) {
            auto found = search(service, account, cancellable);
            if (!found)
                return false;
            if (found->locked.empty())
                return true;
            GList* objects = nullptr;
            for (SecretItem* item : found->locked)
                objects = g_list_append(objects, item);
            GError* rawError = nullptr;
            const gint unlocked = secret_service_unlock_sync(found->service.get(), objects, cancellable, nullptr,
                                                             &rawError);
            g_list_free(objects);
            ErrorPtr error(rawError);
            return !error && unlocked > 0;
        });
    }

    // Makes the item where the default collection first has to be unlocked
    // or created; nothing when an item has appeared meanwhile.
    void create(const QString& service, const QString& account, const QByteArray& secret)
    {
        ask([service, account, secret](GCancellable* cancellable) {
            auto found = search(service, account, cancellable);
            if (!found)
                return false;
            if (!found->unlocked.empty() || !found->locked.empty())
                return true;
            GError* rawError = nullptr;
            const bool stored = createItem(service.toUtf8(), account.toUtf8(), secret, cancellable, &rawError);
            ErrorPtr error(rawError);
            return stored && !error;
        });
    }
};

LibsecretStore::LibsecretStore()
    : m_prompter(std::make_shared<Prompter>())
{
}

LibsecretStore::~LibsecretStore()
{
    // A prompt still up is withdrawn; its thread ends on its own.
    g_cancellable_cancel(m_prompter->cancellable);
    setUnlockHandler({});
}

void LibsecretStore::setUnlockHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_prompter->handlerMutex);
    m_prompter->handler = std::move(handler);
}

bool LibsecretStore::isAskingTheUser() const
{
    std::lock_guard lock(m_prompter->mutex);
    return m_prompter->running;
}

SecretStore::Lookup LibsecretStore::read(const QString& service, const QString& account)
{
    auto found = search(service, account, nullptr);
    if (!found)
        return {LookupStatus::Failed, {}, found.error().description};

    // Several matches can only come from several collections; the first one
    // that gives its secret wins.
    QString lastFailure;
    for (SecretItem* item : found->unlocked) {
        auto secret = secretOf(item);
        if (secret)
            return {LookupStatus::Found, *secret, {}};
        lastFailure = secret.error().description;
    }
    if (!found->locked.empty()) {
        m_prompter->unlock(service, account);
        return {LookupStatus::Failed, {}, kLockedMessage};
    }
    if (!lastFailure.isEmpty())
        return {LookupStatus::Failed, {}, lastFailure};
    return {LookupStatus::NotFound, {}, {}};
}

// The items of the service and account when none of them is locked; a
// locked one is asked to be unlocked, and the call fails for now.
Result<Search> LibsecretStore::searchUnlocked(const QString& service, const QString& account)
{
    auto found = search(service, account, nullptr);
    if (found && !found->locked.empty()) {
        m_prompter->unlock(service, account);
        return lockedError();
    }
    return found;
}

Status LibsecretStore::store(const QString& service, const QString& account, const QByteArray& secret)
{
    return put(service, account, secret, true);
}

Status LibsecretStore::add(const QString& service, const QString& account, const QByteArray& secret)
{
    return put(service, account, secret, false);
}

Status LibsecretStore::put(const QString& service, const QString& account, const QByteArray& secret, bool replace)
{
    auto found = searchUnlocked(service, account);
    if (!found)
        return found.error();
    if (!found->unlocked.empty()) {
        bool same = true;
        for (SecretItem* item : found->unlocked) {
            auto existing = secretOf(item);
            if (!existing)
                return existing.error();
            same = same && *existing == secret;
        }
        if (same)
            return {};
        if (!replace)
            return Error{kDomain, -2,
                         QStringLiteral("The keyring already holds a different secret for %1.").arg(service)};
        ValuePtr value(secret_value_new(secret.constData(), gssize(secret.size()), "application/octet-stream"));
        for (SecretItem* item : found->unlocked) {
            GError* rawError = nullptr;
            secret_item_set_secret_sync(item, value.get(), nullptr, &rawError);
            ErrorPtr error(rawError);
            if (error)
                return keyringError(QStringLiteral("Could not store the secret in the keyring"), error.get());
        }
        return {};
    }

    // A new item. Without an unlocked default collection that would need a
    // prompt: the user is asked in the background, and the item is made
    // there once they agree.
    if (!openDefaultCollection(found->service.get())) {
        m_prompter->create(service, account, secret);
        return lockedError();
    }
    // Made here with the schema's name, as libsecret's own look-ups expect.
    GError* rawError = nullptr;
    const CollectionPtr collection = openDefaultCollection(found->service.get());
    const TablePtr attributes = attributesFor(service.toUtf8(), account.toUtf8());
    const QByteArray label = "Pindra: " + service.toUtf8();
    ValuePtr value(secret_value_new(secret.constData(), gssize(secret.size()), "application/octet-stream"));
    std::unique_ptr<SecretItem, ObjectUnref> item(
        secret_item_create_sync(collection.get(), &pindraSchema(), attributes.get(), label.constData(), value.get(),
                                SECRET_ITEM_CREATE_NONE, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (!item || error)
        return keyringError(QStringLiteral("Could not store the secret in the keyring"), error.get());
    return {};
}

Status LibsecretStore::remove(const QString& service, const QString& account)
{
    auto found = searchUnlocked(service, account);
    if (!found)
        return found.error();
    for (SecretItem* item : found->unlocked) {
        GError* rawError = nullptr;
        secret_item_delete_sync(item, nullptr, &rawError);
        ErrorPtr error(rawError);
        if (error)
            return keyringError(QStringLiteral("Could not remove the secret from the keyring"), error.get());
    }
    return {};
}

} // namespace pindra
