#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace pindra {

// Named notifications for components that hold no reference to each other
// (the application's command bus). Main thread only.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {})
    {
        Q_EMIT posted(name, object, userInfo);
    }

    // The process-wide centre the application uses.
    static NotificationCenter& defaultCenter();

Q_SIGNALS:
    void posted(const QString& name, const QVariant& object, const QVariantMap& userInfo);
};

} // namespace pindra
