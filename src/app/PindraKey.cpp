/*
 * Turns key presses on a widget into calls of a handler table: the installed filter sees each
 * event before the widget does, and a press its handler accepts is swallowed.
 */
#include "app/PindraKey.h"

#include <QKeyEvent>
#include <QWidget>

namespace pindra {

bool PindraKeyHandling::handle(const QKeyEvent& event) const
{
    const std::optional<PindraKey> key = pindraKeyFromQtKey(event.key());
    if (!key)
        return false;
    const auto handler = m_handlers.constFind(*key);
    // An entry holding an empty function counts as no entry, since calling it would throw.
    if (handler == m_handlers.constEnd() || !*handler)
        return false;
    return (*handler)();
}

bool PindraKeyHandling::eventFilter(QObject* watched, QEvent* event)
{
    // Key-down and its repeats; releases never reach the table.
    if (event->type() == QEvent::KeyPress && handle(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

PindraKeyHandling* keyHandling(QWidget* widget, PindraKeyHandlers handlers)
{
    // Parented to the widget, so it is deleted along with it.
    auto* filter = new PindraKeyHandling(widget);
    filter->setHandlers(std::move(handlers));
    widget->installEventFilter(filter);
    return filter;
}

} // namespace pindra
