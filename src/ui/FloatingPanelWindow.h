#pragma once

#include <QWidget>

namespace pindra {

// A borderless panel that floats over other applications' windows on every
// desktop, above normal and full-screen windows, and still takes keyboard
// input. Used by the quick-access panels and the approval card.
class FloatingPanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit FloatingPanelWindow(const QRect& contentRect, QWidget* parent = nullptr);

    // The hosted view; the panel keeps its own fixed size and the view fills it.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_content; }

Q_SIGNALS:
    // The panel lost keyboard focus to another window (of any application).
    void resignedKey();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* m_content = nullptr;
};

} // namespace pindra
