#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

namespace pindra {

// A short notice for a paste Pindra could not finish itself ("Press Ctrl+V
// to paste"), gone after a few seconds, or one that stays for a state that
// lasts. A text too wide for the screen wraps, so the notice lies whole on it. On its own, a window over the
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
    // Shows `text` until `withdraw`, for a state that lasts (capture paused
    // with no end). A short notice shown meanwhile goes back to it.
    void showUntilWithdrawn(const QString& text);
    void withdraw();
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void present();
    void shortNoticeEnded();
    // Where the notice lies: the panel, or the screen under the pointer.
    QRect area() const;
    qreal textWidthLimit() const;
    QRectF textRect() const;

    QString m_text;
    QString m_lasting;
    QTimer m_hide;
};

} // namespace pindra
