#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

namespace pindra {

// A short notice for a paste Pindra could not finish itself ("Press Ctrl+V
// to paste"), gone after a few seconds. On its own, a window over the
// desktop on the screen under the pointer that takes no keyboard focus and
// stands in no task list (X11: an override-redirect tooltip window). Given
// a panel, it is drawn inside that panel, low in its middle: where a window
// of its own would take the keyboard (Wayland) the panel says it before it
// closes.
class PasteNotice final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownMs = 3500;

    PasteNotice();
    explicit PasteNotice(QWidget* panel);

    // Shows `text` (again, for the full time when it is up already).
    void showText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QTimer m_hide;
};

} // namespace pindra
