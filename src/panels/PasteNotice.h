#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

namespace pindra {

// A short notice over the desktop for a paste Pindra could not finish
// itself ("Press Ctrl+V to paste"): shown without taking the keyboard focus
// from the application the user pastes into, on the screen under the
// pointer, and gone after a few seconds.
class PasteNotice final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownMs = 3500;

    explicit PasteNotice(QWidget* parent = nullptr);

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
