#pragma once

#include "ui/NavigationKey.h"

#include <QHash>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace pindra {

// Each handler answers whether it handled the key; a handled key goes no
// further. A key without an entry is never handled.
using PindraKeyHandlers = QHash<PindraKey, std::function<bool()>>;

// Runs the handler table for key presses (and their repeats) that reach
// the widget it is attached to.
class PindraKeyHandling final : public QObject {
    Q_OBJECT
public:
    explicit PindraKeyHandling(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // A changed table takes effect at the next key press.
    void setHandlers(PindraKeyHandlers handlers) { m_handlers = std::move(handlers); }

    // True when the press was handled.
    bool handle(const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PindraKeyHandlers m_handlers;
};

// Attaches a handler table to the widget; the returned filter belongs to it.
PindraKeyHandling* keyHandling(QWidget* widget, PindraKeyHandlers handlers);

} // namespace pindra
