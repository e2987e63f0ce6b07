#pragma once

#include <QAbstractButton>

namespace pindra {

// An on-off switch drawn as a capsule with a knob; checkable, so screen
// readers hear its state.
class DSSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit DSSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pindra
