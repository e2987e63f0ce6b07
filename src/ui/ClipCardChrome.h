#pragma once

#include "ui/DesignTokens.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace pindra {

class Transition;

struct ClipCardLook {
    Color fill;
    Color border;
    qreal borderWidth = 1;
    Color shadowColor;
    qreal shadowRadius = 4;
    qreal shadowY = 1;
    qreal lift = 0; // negative: up
};
ClipCardLook clipCardLook(bool isSelected, bool isPinned, bool hovering);

// The rounded card one clip is shown in. Selection and pinning come from the
// caller; the card keeps only its hover flag and hands it to the content
// through `hoveringChanged`. Only the rounded shape takes the pointer: a click
// in a corner outside it goes to whatever lies beneath.
class ClipCardChrome : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 14;

    ClipCardChrome(bool isSelected, bool isPinned, QWidget* content = nullptr, QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setPinned(bool pinned);
    bool isSelected() const { return m_selected; }
    bool isPinned() const { return m_pinned; }
    bool hovering() const { return m_hovering; }

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // The card's shape in its own coordinates.
    QPainterPath shape() const;
    // The look drawn now (mid-transition while hover changes animate).
    ClipCardLook displayedLook() const;
    std::optional<Animation> runningAnimation() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void hoveringChanged(bool hovering);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovering(bool hovering);
    void refresh();

    bool m_selected;
    bool m_pinned;
    bool m_hovering = false;
    QPointer<QWidget> m_content;
    ClipCardLook m_from;
    Transition* m_transition;
    std::optional<Animation> m_timing;
    QWidget* m_border;
};

} // namespace pindra
