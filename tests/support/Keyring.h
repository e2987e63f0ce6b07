#pragma once

// Looks at and locks the private keyring that scripts/with-keyring.sh
// starts, through libsecret itself.

#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include <libsecret/secret.h>

namespace pindra::test {

// Every item of the service and account, locked or not, by object path,
// with its modification time.
inline QMap<QString, guint64> keyringItems(const QString& service, const QString& account)
{
    // A connection of its own: the shared one may hold stale item objects.
    SecretService* secrets = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr,
                                                      nullptr);
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    const QByteArray serviceUtf8 = service.toUtf8();
    g_hash_table_insert(attributes, gpointer("service"), gpointer(serviceUtf8.constData()));
    const QByteArray accountUtf8 = account.toUtf8();
    g_hash_table_insert(attributes, gpointer("account"), gpointer(accountUtf8.constData()));
    GList* items = secrets
                       ? secret_service_search_sync(secrets, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr)
                       : nullptr;
    QMap<QString, guint64> found;
    for (GList* node = items; node; node = node->next) {
        auto* item = SECRET_ITEM(node->data);
        found.insert(QString::fromUtf8(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item))),
                     secret_item_get_modified(item));
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    if (secrets)
        g_object_unref(secrets);
    return found;
}

inline void lockDefaultCollection()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_NE(service, nullptr) << error->message;
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(collection, nullptr) << (error ? error->message : "no default collection");
    GList* objects = g_list_append(nullptr, collection);
    const gint locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
    g_list_free(objects);
    ASSERT_EQ(locked, 1) << (error ? error->message : "not locked");
    g_object_unref(collection);
    g_object_unref(service);
}

} // namespace pindra::test
