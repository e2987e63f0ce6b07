/*
 * Hands each event to QMainWindow first and signals afterwards, so willClose is not sent for a
 * close that was refused.
 */
#include "app/ShellWindow.h"

#include <QCloseEvent>

namespace pindra {

void ShellWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT willClose();
}

void ShellWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    Q_EMIT frameChanged();
}

void ShellWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Q_EMIT frameChanged();
}

} // namespace pindra
