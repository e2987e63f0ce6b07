#pragma once

#include "ui/DesignTokens.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QScrollArea;

namespace pindra {

class Transition;

// One segment of a DSSegmented: its value, a text and an optional symbol.
struct DSSegmentOption {
    QVariant value;
    QString label;
    std::optional<QString> icon;
};

// What a segment shows: its text when not empty, else its symbol (named
// `symbol`, which is also its accessible name), else the empty text.
struct DSSegmentContent {
    QString text;
    std::optional<QString> symbol;

    bool operator==(const DSSegmentContent&) const = default;
};

DSSegmentContent segmentContent(const DSSegmentOption& option);
// The first segment whose value equals `selection`; none when no option carries it.
std::optional<int> selectedSegment(const QList<DSSegmentOption>& options, const QVariant& selection);

// A segmented picker over a few options. It keeps its ideal size and never
// stretches; `compact` picks the small control size.
class DSSegmented : public QWidget {
    Q_OBJECT

public:
    DSSegmented(const QList<DSSegmentOption>& options, const QVariant& selection, bool compact,
                QWidget* parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& selection);
    bool isCompact() const { return m_compact; }
    int count() const { return int(m_options.size()); }
    // What assistive technology calls each segment, in option order; a
    // segment without a name is called by its text, else by its symbol.
    void setSegmentNames(const QStringList& names);
    QString segmentName(int index) const;
    // Picks a segment as a click on it does.
    void pick(int index);
    std::optional<int> selectedIndex() const { return selectedSegment(m_options, m_selection); }
    // Segment frames in widget coordinates, in option order.
    QList<QRectF> segmentRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user picked a segment; selection() already holds its value.
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Left and Right pick the segment beside the selected one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont segmentFont() const;
    qreal segmentWidth(int index) const;

    QList<DSSegmentOption> m_options;
    QStringList m_names;
    QVariant m_selection;
    bool m_compact;
};

// A 16-point check box that only shows its state; the row or button around
// it toggles it.
class DSCheckbox : public QWidget {
    Q_OBJECT

public:
    explicit DSCheckbox(bool isOn, QWidget* parent = nullptr);

    bool isOn() const { return m_isOn; }
    void setOn(bool isOn);

    struct Look {
        Color fill;
        Color stroke;
        bool checkmark = false;
    };
    static Look look(bool isOn);
    // The 16-point box at `origin`, for views that paint their own rows.
    static void paint(QPainter& painter, QPointF origin, bool isOn, const QString& appearance);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isOn;
};

// Look of one filter chip.
struct DSChipLook {
    QFont font;
    Color text;
    Color fill;
};
DSChipLook chipLook(bool selected);

// A horizontally scrolling row of text chips of which one is selected. The
// texts are the chips' identities and values.
class DSFilterChips : public QWidget {
    Q_OBJECT

public:
    DSFilterChips(const QStringList& options, const QString& selection, std::function<void()> onChange = {},
                  QWidget* parent = nullptr);

    QStringList options() const { return m_options; }
    QString selection() const { return m_selection; }
    // From the caller: no signal, no onChange.
    void setSelection(const QString& selection);
    // A tap on the chip of `option`: writes the selection, then calls onChange.
    void tap(const QString& option);
    // Chip frames in the scrolled row's coordinates, in option order.
    QList<QRectF> chipRects() const;
    QScrollArea* scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void selectionChanged(const QString& selection);

private:
    class Row;

    QStringList m_options;
    QString m_selection;
    QString m_previous;
    std::function<void()> m_onChange;
    QScrollArea* m_scroll;
    Row* m_row;
    Transition* m_transition;
};

// Background of a list row: the accent tint when selected or checked, the
// subtle fill while hovered, else clear.
Color listRowFill(bool isSelected, bool isChecked, bool hovering);

// A container that gives row content a rounded selection and hover
// background. The content is built by `content` with the hover state and
// built again whenever it changes.
class DSListRow : public QWidget {
    Q_OBJECT

public:
    using ContentBuilder = std::function<QWidget*(bool hovering)>;

    DSListRow(bool isSelected, bool isChecked, qreal radius, ContentBuilder content, QWidget* parent = nullptr);

    void setSelected(bool isSelected);
    void setChecked(bool isChecked);
    bool isSelected() const { return m_isSelected; }
    bool isChecked() const { return m_isChecked; }
    bool isHovering() const { return m_hovering; }
    QWidget* content() const { return m_content; }

Q_SIGNALS:
    // Anywhere on the row, between the content's parts included.
    void clicked();
    void doubleClicked();
    void hoveringChanged(bool hovering);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setHovering(bool hovering);
    void rebuild();

    bool m_isSelected;
    bool m_isChecked;
    qreal m_radius;
    ContentBuilder m_builder;
    QWidget* m_content = nullptr;
    bool m_hovering = false;
    Color m_fromFill;
    Transition* m_transition;
};

} // namespace pindra
