#pragma once

#include <QList>
#include <QString>

namespace pindra {

class NotificationCenter;

// What other applications can do with a text the user selected in them:
// keep it as a clip, open the cursor popup over it, or clean a link. The
// caller hands in the selected text and puts back what it gets.
class PindraServices {
public:
    // One service as the settings list it.
    struct Entry {
        QString title;
        QString message; // the method name; also its identity
        QString detail;

        const QString& id() const { return message; }
        bool operator==(const Entry&) const = default;
    };
    static const QList<Entry>& entries();

    explicit PindraServices(NotificationCenter& notifications);

    // Hands the text to the history, which ignores a blank one; the
    // clipboard is not touched. Nothing without a history.
    void saveToPindra(const QString& text);
    // Opens the cursor popup, as its hot key does.
    void pasteFromPindra();
    // The link without its tracking parameters; any other text unchanged.
    static QString removeLinkTracking(const QString& text);

private:
    NotificationCenter& m_notifications;
};

} // namespace pindra
