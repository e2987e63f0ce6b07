#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace pindra {

// A run of characters: the first one's offset and the count.
struct TextRange {
    qint64 location = 0;
    qint64 length = 0;

    bool operator==(const TextRange&) const = default;
};

// The roles the look-ups tell apart.
enum class AccessibleRole { webArea, other };

class AccessibleElement;
using AccessibleElementPtr = std::shared_ptr<AccessibleElement>;

// One element of another application's accessibility tree: the application
// itself, a window or a control. Every read may fail (no answer within the
// timeout, not supported) and then gives none. Coordinates are the
// desktop's: device pixels, origin at the top-left of the screen that starts
// at (0, 0). Calls are safe from any thread.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    // Of an application: the element with the keyboard focus, its active
    // window and its main window.
    virtual AccessibleElementPtr focusedElement() const = 0;
    virtual AccessibleElementPtr focusedWindow() const = 0;
    virtual AccessibleElementPtr mainWindow() const = 0;

    // Of a text: the selection, or the caret as an empty range.
    virtual std::optional<TextRange> selectedTextRange() const = 0;
    virtual std::optional<QRectF> boundsForRange(const TextRange& range) const = 0;
    // The same relative to the top left of the element's window, for
    // desktops that keep windows' places from their clients (Wayland).
    virtual std::optional<QRectF> boundsForRangeInWindow(const TextRange& range) const
    {
        (void)range;
        return std::nullopt;
    }

    virtual std::optional<QPointF> position() const = 0;
    virtual std::optional<QSizeF> size() const = 0;
    virtual std::optional<QString> title() const = 0;
    // The address of the document shown, as the application gives it.
    virtual std::optional<QString> document() const = 0;
    virtual std::optional<AccessibleRole> role() const = 0;
    // The page address of a web area.
    virtual std::optional<QString> url() const = 0;
    virtual std::optional<QList<AccessibleElementPtr>> children() const = 0;

    // Of an application: asks it to build its fuller tree, in the two ways
    // some applications listen to. False when the request went nowhere.
    virtual bool setManualAccessibility() = 0;
    virtual bool setEnhancedUserInterface() = 0;
};

// The desktop's accessibility service.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // Whether the service answers this process (no prompt is shown).
    virtual bool isTrusted() const = 0;
    // The application element of a process, whose calls (and those of the
    // elements reached from it) wait at most `timeoutSeconds` each; null
    // when the process has none.
    virtual AccessibleElementPtr application(qint64 processID, double timeoutSeconds) = 0;
};

// AT-SPI 2 on the session's accessibility bus.
std::unique_ptr<Accessibility> makeAccessibility();

} // namespace pindra
