#pragma once

#include <QMainWindow>

namespace pindra {

// One of the application's large windows (dashboard, onboarding): tells the
// shell when it closes and when its frame changes.
class ShellWindow final : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;

Q_SIGNALS:
    void willClose();
    void frameChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace pindra
