#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pindra {

class NotificationCenter;
class Pasteboard;

// What other applications can do with a text the user selected in them:
// keep it as a clip, open the cursor popup over it, or clean a link. The
// caller hands in the selected text and puts back what it gets; a desktop
// key that runs a service hands in no text, and the service reads the
// selection itself.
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

    // `selection`: where the selected text is read when none is handed in;
    // none: such calls find no text.
    explicit PindraServices(NotificationCenter& notifications, Pasteboard* selection = nullptr);

    // Hands the text to the history, which ignores a blank one; the
    // clipboard is not touched. Nothing without a history. An empty text:
    // the selected text, read first. `done` runs once it was handed on, or
    // there was none.
    void saveToPindra(const QString& text, std::function<void()> done = {});
    // Opens the cursor popup, as its hot key does.
    void pasteFromPindra();
    // The link without its tracking parameters; any other text unchanged.
    static QString removeLinkTracking(const QString& text);
    // The same for the selected text, which the cleaned link then replaces:
    // it goes to the clipboard and the paste key goes to the window in
    // front (where no key can be sent, it stays on the clipboard and the
    // user is told to paste). Nothing is pasted when there was nothing to
    // remove. `done` gets the result, or an empty text when nothing with a
    // text is selected.
    void removeLinkTrackingInSelection(std::function<void(const QString& result)> done = {});

private:
    void readSelection(std::function<void(const std::optional<QString>& text, bool tooLarge)> then);

    NotificationCenter& m_notifications;
    Pasteboard* m_selection;
    // Gone with this object: a read that answers later does nothing then.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pindra
