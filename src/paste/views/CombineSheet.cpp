/*
 * Builds the dialog in which clips are put in order and then pasted as a stack or joined into one
 * text. The model holds the state: buttons, keys, the row menu and drags call it, its changed
 * signal runs refresh, and refresh rewrites the widgets from it, rebuilding the list of rows. A
 * click on a painted minus and the end of a drag post their change to the event loop, because the
 * list view is still handling its own event then. animateNextChange has to come before the model
 * call it belongs to, since the next refresh uses up the flag. One real leave-out button lies over
 * the current row's minus, so placeLeaveOut has to run after whatever moves that row.
 */
#include "paste/views/CombineSheet.h"

#include "paste/views/PasteViewParts.h"
#include "ui/AppIcon.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DSSelection.h"
#include "ui/FocusRing.h"
#include "ui/IconRegistry.h"
#include "ui/ListNavigator.h"
#include "ui/Painting.h"
#include "ui/RadioGroup.h"
#include "ui/SensitiveMask.h"
#include "ui/Transitions.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace pindra {

namespace {

using paste_views::columnLayout;
using paste_views::Hairline;

constexpr int kRowHeight = 34;
// Holds the clip's QUuid. The delegate's click and refreshList find a clip by it, since a row
// number holds only until the next rebuild.
constexpr int kIdRole = Qt::UserRole + 1;
// Shared by the painted minus and the real button, so that a row looks the same whichever of them
// shows there.
constexpr qreal kDisabledMinus = 0.35;
// Leaves 3 points on each side of the 16-point minus: (22 - 16) / 2.
constexpr int kLeaveOutSide = 22;

// The order column's own grey, darker than the sheet in the dark appearance.
Color orderSurface()
{
    return Color(QColor::fromRgbF(0.965f, 0.965f, 0.97f), QColor::fromRgbF(0.07f, 0.07f, 0.078f));
}

// One wording for the row's tooltip, the button's tooltip and the menu entry.
QString leaveOutHelp()
{
    return QStringLiteral("Leave this clip out");
}

// One clip of the order: its position in a blue circle, its title and the
// leave-out button; drawn, so long histories of choices stay cheap.
class OrderRowDelegate : public QStyledItemDelegate {
public:
    OrderRowDelegate(CombineSheetModel& model, CombineSheet* sheet, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
        , m_sheet(sheet)
    {
    }

    // The drawing, the tooltip, the click and placeLeaveOut all take the minus from here, so they
    // stay aligned. For a row at (0, 0) of 200 by 34, QRect::right() is 199 and the centre's y is
    // 16, which gives an 18-point square at (173, 7).
    static QRectF minusRect(const QRect& row) { return QRectF(row.right() - 26, row.center().y() - 9, 18, 18); }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, kRowHeight}; }

    // Draws the row without calling the base class, so only what is painted here appears. Colours
    // are resolved at each paint, against the list's window.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The list's own style sheet would mislead the appearance; its window tells.
        const QWidget* view = option.widget ? option.widget->window() : nullptr;
        // The view uses one painter for its rows: a font, pen or opacity left behind would show in
        // the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // For a row of 200 by 34 at (0, 0) the highlight is 188 by 30 at (6, 2). The circle then
        // runs from x 12 to 30 and the title from 38 to 167, which ends 6 points before the minus
        // at 173.
        const QRect row = option.rect.adjusted(6, 2, -6, -2);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            const Color fill = option.state & QStyle::State_Selected ? Color::dsAccentTint() : Color::dsSubtleFill();
            painter->fillPath(continuousRoundedRect(row, 7), fill.resolved(view));
        }
        const QRectF circle(row.left() + 6, row.center().y() - 9, 18, 18);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Color::dsAccent().resolved(view));
        painter->drawEllipse(circle);
        painter->setFont(systemFont(10, QFont::Bold));
        painter->setPen(Qt::white);
        painter->drawText(circle, Qt::AlignCenter, QString::number(index.row() + 1));

        // Taken from the full option.rect, not from the inset row, because the hit tests and
        // placeLeaveOut pass the full rectangle too.
        const QRectF minus = minusRect(option.rect);
        const QRectF text(circle.right() + 8, row.top(), minus.left() - circle.right() - 14, row.height());
        painter->setFont(systemFont(12));
        painter->setPen(Color::labelColor().resolved(view));
        const QString title = index.data(Qt::DisplayRole).toString();
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(title, Qt::ElideRight, int(text.width())));
        // The row under the leave-out button leaves the minus to it.
        if (!m_sheet || m_sheet->leaveOutRow() != index.row()) {
            if (!m_model.canLeaveOut())
                painter->setOpacity(kDisabledMinus);
            // Shrinks the 18-point square to the 16-point symbol that LeaveOutButton also paints.
            IconRegistry::paint(*painter, minus.adjusted(1, 1, -1, -1), QStringLiteral("minus.circle"),
                                Color::tertiaryLabelColor().resolved(view));
            // Back to full opacity, or the focus ring below would be dimmed along with a disabled
            // minus.
            painter->setOpacity(1);
        }
        if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus())
            paintFocusRing(*painter, FocusRingShape::rounded(row, 7), appearanceName(view));
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // Widens the 18-point square to 24, the same area editorEvent accepts for a click.
        // Elsewhere on the row the base class shows the item's own tooltip, the title.
        if (event->type() == QEvent::ToolTip && minusRect(option.rect).adjusted(-3, -3, 3, 3).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), leaveOutHelp(), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    // Turns a mouse release on a painted minus into leaving that clip out. Presses on the real
    // button go to the button and don't come here. Returning false lets the view carry on with the
    // event as usual.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!minusRect(option.rect).adjusted(-3, -3, 3, 3).contains(mouse->position()) || !m_model.canLeaveOut())
            return false;
        // The id is read now and captured by value: by the time the timer fires, the index may
        // belong to a rebuilt list.
        const QUuid id = index.data(kIdRole).toUuid();
        // The list is rebuilt by the change; not while the view is in its handler.
        QTimer::singleShot(0, &m_model, [model = &m_model, sheet = m_sheet, id] {
            if (sheet)
                sheet->animateNextChange();
            // The model is the timer's context, so the call is dropped if the model is gone first.
            // The fade is asked for just before, as leaveOut triggers the refresh that uses the
            // flag.
            model->leaveOut(id);
        });
        return true;
    }

private:
    CombineSheetModel& m_model;
    QPointer<CombineSheet> m_sheet;
};

// The leave-out button of the current row: the row's minus as a real
// button, with the hover fill of an icon button and the keyboard's ring.
class LeaveOutButton : public QAbstractButton {
public:
    explicit LeaveOutButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(kLeaveOutSide, kLeaveOutSide);
        setToolTip(leaveOutHelp());
        // Makes Qt repaint the button when the pointer enters or leaves; paintEvent reads
        // underMouse() for the hover fill.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // Focus by Tab or by a setFocus call with another reason shows the ring; a mouse click
        // doesn't.
        m_ring = event->reason() != Qt::MouseFocusReason;
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        m_ring = false;
        QAbstractButton::focusOutEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on a button that already has the focus brings no focusInEvent, so a ring left
        // from the keyboard is cleared here.
        m_ring = false;
        QAbstractButton::mousePressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        if (isEnabled() && (underMouse() || isDown()))
            painter.fillPath(continuousRoundedRect(frame, 6),
                             (isDown() ? Color::dsHoverFill() : Color::dsSubtleFill()).resolved(this));
        if (!isEnabled())
            painter.setOpacity(kDisabledMinus);
        // The same minus, at the same size, as the rows paint.
        const QRectF minus(frame.center() - QPointF(8, 8), QSizeF(16, 16));
        IconRegistry::paint(painter, minus, QStringLiteral("minus.circle"), Color::tertiaryLabelColor().resolved(this));
        painter.setOpacity(1);
        if (m_ring && hasFocus())
            paintFocusRing(painter, FocusRingShape::rounded(frame, 6), appearanceName(this));
    }

private:
    bool m_ring = false;
};

// A stack separator choice: a radio mark, the title over its explanation.
class SeparatorRow : public QAbstractButton {
public:
    SeparatorRow(const QString& title, const QString& subtitle, QWidget* parent)
        : QAbstractButton(parent)
        , m_subtitle(subtitle)
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The height goes with the fixed text places in paintEvent: the title takes y 7 to 25 and the
    // subtitle 26 to 42. A change here needs a change there.
    QSize sizeHint() const override { return {300, 50}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(continuousRoundedRect(frame, 8),
                         (isChecked() ? Color::dsAccentTint() : Color::dsSubtleFill()).resolved(this));
        const QRectF mark(12, height() / 2.0 - 8, 16, 16);
        IconRegistry::paint(painter, mark,
                            isChecked() ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                            (isChecked() ? Color::dsAccent() : Color::tertiaryLabelColor()).resolved(this));
        // The mark ends at x 28, so both texts start at 38 and stop 10 points before the right
        // edge. Only the subtitle is elided when it is too long.
        const qreal left = mark.right() + 10;
        painter.setFont(systemFont(13, QFont::Medium));
        painter.setPen(Color::labelColor().resolved(this));
        painter.drawText(QRectF(left, 7, width() - left - 10, 18), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setFont(systemFont(11));
        painter.setPen(Color::tertiaryLabelColor().resolved(this));
        const QRectF sub(left, 26, width() - left - 10, 16);
        painter.drawText(sub, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(m_subtitle, Qt::ElideRight, int(sub.width())));
        if (hasKeyboardFocus(this))
            paintFocusRing(painter, FocusRingShape::rounded(QRectF(rect()), 8), appearanceName(this));
    }

private:
    QString m_subtitle;
};

// A merge choice: a chip with its symbol and label.
class MergeChip : public QAbstractButton {
public:
    MergeChip(const QString& title, const QString& symbol, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        setFixedHeight(28);
        // Three chips and the two 6-point gaps of the grid need at least 3 × 104 + 2 × 6 = 324
        // points.
        setMinimumWidth(104);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a point so that the 1-point outline, centred on the path, isn't cut off at
        // the widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(frame, 8);
        painter.fillPath(shape, (isChecked() ? Color::dsAccentTint() : Color::dsSubtleFill()).resolved(this));
        if (isChecked()) {
            QColor outline = Color::dsAccent().resolved(this);
            outline.setAlphaF(0.4f);
            painter.setPen(QPen(outline, 1));
            painter.drawPath(shape);
        }
        const QFont font = systemFont(12, isChecked() ? QFont::DemiBold : QFont::Medium);
        const QFontMetricsF metrics(font);
        const qreal iconSide = 12;
        // Icon, gap and label are centred as one group. In a chip 104 wide with a label of 50 the
        // group is 12 + 6 + 50 = 68, so the icon starts at 18 and the label at 36. A label too
        // long to centre starts from 8 instead. The width is measured with the font in use, as the
        // checked state is bolder and wider.
        const qreal total = iconSide + 6 + metrics.horizontalAdvance(text());
        const qreal x = std::max<qreal>(8, (width() - total) / 2);
        const QColor ink = (isChecked() ? Color::labelColor() : Color::secondaryLabelColor()).resolved(this);
        IconRegistry::paint(painter, QRectF(x, height() / 2.0 - iconSide / 2, iconSide, iconSide), m_symbol, ink);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(x + iconSide + 6, 0, width() - x - iconSide - 6, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasKeyboardFocus(this))
            paintFocusRing(painter, FocusRingShape::rounded(QRectF(rect()), 8), appearanceName(this));
    }

private:
    QString m_symbol;
};

// The rounded box behind the preview.
class PreviewBox : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), Color::dsSubtleFill().resolved(this));
    }
};

// The order by keyboard: Delete leaves the focused clip out, Alt+Up and
// Alt+Down move it; the row's menu (Menu key, Shift+F10) names both. The
// focus stays with the clip moved, or goes to the one after the clip left
// out.
class OrderKeys : public QObject {
public:
    OrderKeys(CombineSheetModel& model, CombineSheet& sheet, QListWidget* list)
        : QObject(list)
        , m_model(model)
        , m_sheet(sheet)
        , m_list(list)
    {
        // The filter sees a key before the list does, so Delete and Alt with an arrow can be taken
        // here while plain arrows still move the current row.
        list->installEventFilter(this);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, &OrderKeys::showMenu);
        openRowMenuOnShiftF10(list);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = m_list->currentRow();
        // Arrow keys carry the keypad modifier on macOS, and so do the keypad's own keys; left in,
        // it would make the exact comparisons below fail.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && modifiers == Qt::NoModifier) {
            // The key is consumed even when nothing can be left out: leaveOutAt checks the row and
            // the model, and then simply returns.
            leaveOut(row);
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && modifiers == Qt::AltModifier) {
            move(row, key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        return false;
    }

private:
    void leaveOut(int row) { m_sheet.leaveOutAt(row); }

    // Moves a shown row one place. Rows count only the clips still there, while moveItems takes
    // positions in the model's full order, so both ends are looked up by id. A row of -1 (no
    // current row) or a step past either end does nothing.
    void move(int row, int step)
    {
        const QList<ClipboardItem> shown = m_model.orderedItems();
        const int to = row + step;
        if (row < 0 || row >= shown.size() || to < 0 || to >= shown.size())
            return;
        // Before the clip it passes going up, after it going down.
        const qsizetype source = m_model.order().indexOf(shown[row].id);
        const qsizetype passed = m_model.order().indexOf(shown[to].id);
        // The destination is counted before the moved clip is taken out. With the order A, B, C,
        // moving A down passes B at 1 and gives 2; moving C up passes B at 1 and gives 1. With a
        // clip X that is gone in A, X, B, moving A down gives 3, past B and not just past X.
        m_model.moveItems({source}, step < 0 ? passed : passed + 1);
        // The refresh has rebuilt the list by now. Setting the row also brings the focus to a clip
        // moved from the menu that wasn't the current one.
        m_list->setCurrentRow(to);
    }

    void showMenu(const QPoint& position)
    {
        const QModelIndex index = m_list->indexAt(position);
        if (!index.isValid())
            return;
        // The menu opens without blocking, so its actions keep the row number and check it again
        // when chosen: leaveOutAt and move both test it against the clips then shown.
        const int row = index.row();
        auto* menu = new QMenu(m_list);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(leaveOutHelp(), this, [this, row] { leaveOut(row); })->setEnabled(m_model.canLeaveOut());
        menu->addSeparator();
        menu->addAction(QStringLiteral("Move Up"), this, [this, row] { move(row, -1); })->setEnabled(row > 0);
        menu->addAction(QStringLiteral("Move Down"), this, [this, row] { move(row, 1); })
            ->setEnabled(row + 1 < m_list->count());
        // For a scroll area the requested position is in the viewport's coordinates, as indexAt
        // above also expects, so it is mapped from the viewport and not from the list.
        menu->popup(m_list->viewport()->mapToGlobal(position));
    }

    CombineSheetModel& m_model;
    CombineSheet& m_sheet;
    QListWidget* m_list;
};

} // namespace

CombineSheet::CombineSheet(CombineSheetModel::Dependencies deps, QList<QUuid> itemIDs, CombineSheetModel::Mode mode,
                           QWidget* parent)
    : QDialog(parent)
    , m_model(deps, std::move(itemIDs), mode)
{
    AppIcon::useSmallWindowIcon(*this);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Combine Clips"));
    setAccessibleName(QStringLiteral("Combine clips"));
    // Once shown, the sheet closes through accept(), which also sends the dialog's signals. If it
    // isn't visible there is nothing to close, and only the result is recorded for whoever reads
    // it.
    m_model.setOnDone([this] {
        if (isVisible())
            accept();
        else
            setResult(QDialog::Accepted);
    });

    auto* root = columnLayout(this, 0);
    root->addWidget(buildHeader());
    root->addWidget(new Hairline(Qt::Horizontal, this));
    auto* body = new QWidget(this);
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    bodyRow->addWidget(buildOrderColumn());
    bodyRow->addWidget(new Hairline(Qt::Vertical, body));
    bodyRow->addWidget(buildSeparatorColumn(), 1);
    root->addWidget(body, 1);
    root->addWidget(new Hairline(Qt::Horizontal, this));
    root->addWidget(buildFooter());

    // What an animated change settles: the order, the preview and Copy.
    m_settle = new AnimatedValue(1, this);
    // The three build calls above have to come first, as each of these widgets is made in one of
    // them. An effect belongs to its widget after setGraphicsEffect, so m_fades only refers to it.
    for (QWidget* part : std::initializer_list<QWidget*>{m_list, m_leaveOut, m_previewStack, m_copy}) {
        auto* fade = new QGraphicsOpacityEffect(part);
        fade->setOpacity(1);
        fade->setEnabled(false);
        part->setGraphicsEffect(fade);
        m_fades.append(fade);
    }
    connect(m_settle, &AnimatedValue::stepped, this, [this](qreal value) {
        for (QGraphicsOpacityEffect* fade : m_fades) {
            // An enabled effect draws its widget through an offscreen image, so it is on only
            // during the fade. The clamp covers an animation that steps past its end: 1.02
            // switches the effect off and sets 1.
            fade->setEnabled(value < 1);
            fade->setOpacity(std::clamp<qreal>(value, 0, 1));
        }
    });

    connect(&m_model, &CombineSheetModel::changed, this, &CombineSheet::refresh);
    // Fills the widgets for the first time. It needs all columns and m_settle in place, because
    // refresh touches them without checking for null.
    refresh();
}

void CombineSheet::animateNextChange()
{
    // Only sets a flag, which stays until the next refresh starts the fade and clears it.
    m_animateNext = true;
}

bool CombineSheet::isSettling() const
{
    return m_settle->isRunning();
}

QWidget* CombineSheet::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 14);
    row->setSpacing(12);
    auto* texts = new QWidget(header);
    auto* textColumn = columnLayout(texts, 3);
    m_title = new DSText(QString(), systemFont(15, QFont::Bold), Color::labelColor(), texts);
    m_subtitle = new DSText(QString(), systemFont(12), Color::secondaryLabelColor(), texts);
    textColumn->addWidget(m_title);
    textColumn->addWidget(m_subtitle);
    row->addWidget(texts, 1);
    QList<DSSegmentOption> options;
    for (auto mode : {CombineSheetModel::Mode::stack, CombineSheetModel::Mode::merge})
        options.append({int(mode), label(mode), symbol(mode)});
    // The options carry the mode as an int. The same number comes back in selectionChanged, and
    // refresh uses it to select the segment.
    m_mode = new DSSegmented(options, int(m_model.mode()), false, header);
    m_mode->setAccessibleName(QStringLiteral("Mode"));
    connect(m_mode, &DSSegmented::selectionChanged, this,
            [this](const QVariant& value) { m_model.setMode(CombineSheetModel::Mode(value.toInt())); });
    row->addWidget(m_mode, 0, Qt::AlignVCenter);
    return header;
}

QWidget* CombineSheet::buildOrderColumn()
{
    auto* pane = new paste_views::Surface(orderSurface(), this);
    pane->setFixedWidth(kOrderWidth);
    auto* layout = columnLayout(pane, 6, {10, 12, 10, 8});
    auto* headerRow = new QHBoxLayout();
    headerRow->setContentsMargins(6, 0, 0, 0);
    headerRow->addWidget(new DSGroupLabel(QStringLiteral("Order \u00B7 drag to rearrange"), pane), 1);
    m_reverse = new DSButton(QString(), DSButtonStyle::icon(22), pane);
    m_reverse->setSymbol(QStringLiteral("arrow.up.arrow.down"));
    m_reverse->setToolTip(QStringLiteral("Reverse the order"));
    m_reverse->setAccessibleName(QStringLiteral("Reverse the order"));
    connect(m_reverse, &QAbstractButton::clicked, this, [this] {
        // Set before the model changes, since reverseOrder leads to the refresh that reads the
        // flag.
        animateNextChange();
        m_model.reverseOrder();
    });
    headerRow->addWidget(m_reverse);
    layout->addLayout(headerRow);

    m_list = new QListWidget(pane);
    m_list->setAccessibleName(QStringLiteral("Clips in order"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_list->setItemDelegate(new OrderRowDelegate(m_model, this, m_list));
    m_list->setMouseTracking(true);
    // A drag moves rows within the list itself; the model learns of it afterwards through
    // rowsMoved.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Holds because the delegate's sizeHint gives one size for all rows, so the view needn't
    // measure each of them.
    m_list->setUniformItemSizes(true);
    paste_views::styleScrollBars(m_list);
    new OrderKeys(m_model, *this, m_list);
    // One real button rides on the current row (else the first) over its
    // painted minus: a Tab stop after the list for the keyboard and a
    // button for screen readers, without a widget per row. It lies on the
    // column, not in the list, whose rows alone reach the accessibility tree.
    m_leaveOut = new LeaveOutButton(pane);
    // The row is worked out at the click, not when the button is placed, so it is the one current
    // at that moment.
    connect(m_leaveOut, &QAbstractButton::clicked, this, [this] { leaveOutAt(leaveOutRow()); });
    connect(m_list, &QListWidget::currentRowChanged, this, &CombineSheet::placeLeaveOut);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &CombineSheet::placeLeaveOut);
    // Installed after m_leaveOut exists, because the filter calls placeLeaveOut, which uses the
    // button. This filter goes on after the one of OrderKeys, so it sees the list's events first
    // and must let keys through.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Qt reports the destination as the row before which the moved one lands, counted before the
    // move. One row is dragged at a time, so the end of the range isn't needed.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) { rowsMoved(start, row); });
    layout->addWidget(m_list, 1);
    return pane;
}

QWidget* CombineSheet::buildSeparatorColumn()
{
    auto* pane = new QWidget(this);
    auto* layout = columnLayout(pane, 0, {16, 16, 16, 16});

    // Both panes are built once and share the column; refresh shows the one for the current mode
    // and hides the other.
    m_stackPane = new QWidget(pane);
    auto* stack = columnLayout(m_stackPane, 8);
    stack->addWidget(new DSGroupLabel(QStringLiteral("Between clips, press"), m_stackPane));
    for (StackSeparator separator : allStackSeparators) {
        auto* row = new SeparatorRow(label(separator), stackSeparatorSubtitle(separator), m_stackPane);
        connect(row, &QAbstractButton::clicked, this, [this, separator] { m_model.setStackSeparator(separator); });
        // Kept in the order of allStackSeparators, as refresh matches rows and separators by
        // index; the chips below do the same with allMergeSeparators.
        m_stackRows.append(row);
        stack->addWidget(row);
    }
    auto* tip = paste_views::wrappedText(QStringLiteral("Tip: click into the first field of a form, then paste with "
                                                        "Tab to fill every field in one go."),
                                         systemFont(11), Color::tertiaryLabelColor(), m_stackPane);
    stack->addSpacing(4);
    stack->addWidget(tip);
    stack->addStretch(1);
    layout->addWidget(m_stackPane, 1);

    m_mergePane = new QWidget(pane);
    auto* merge = columnLayout(m_mergePane, 8);
    merge->addWidget(new DSGroupLabel(QStringLiteral("Join with"), m_mergePane));
    auto* grid = new QGridLayout();
    grid->setSpacing(6);
    // Fills the grid row by row, three to a row: the chip with index 4 goes to row 1, column 1.
    int index = 0;
    for (MergeSeparator separator : allMergeSeparators) {
        auto* chip = new MergeChip(label(separator), systemImage(separator), m_mergePane);
        connect(chip, &QAbstractButton::clicked, this, [this, separator] {
            animateNextChange();
            m_model.setMergeSeparator(separator);
        });
        m_chips.append(chip);
        // Three columns of at least 104 points fit the column's width.
        grid->addWidget(chip, index / 3, index % 3);
        ++index;
    }
    merge->addLayout(grid);
    // Each set of separators is one choice: one Tab stop, arrows inside.
    makeRadioGroup(QList<QAbstractButton*>(m_stackRows.begin(), m_stackRows.end()));
    makeRadioGroup(QList<QAbstractButton*>(m_chips.begin(), m_chips.end()));
    merge->addSpacing(6);
    merge->addWidget(new DSGroupLabel(QStringLiteral("Preview"), m_mergePane));
    m_previewStack = new PreviewBox(m_mergePane);
    m_preview = new QPlainTextEdit(m_previewStack);
    m_preview->setReadOnly(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->setFont(monospacedSystemFont(12));
    m_preview->setAccessibleName(QStringLiteral("Preview"));
    // The text edit stays transparent so that the rounded fill of PreviewBox behind it shows
    // through.
    m_preview->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_preview->viewport()->setAutoFillBackground(false);
    m_preview->document()->setDocumentMargin(10);
    m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_preview->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    paste_views::styleScrollBars(m_preview);
    // The order of the pages matters: the text is page 0 and the masked page, added below, is page
    // 1. refresh and previewIsMasked use these numbers.
    m_previewStack->addWidget(m_preview);

    auto* masked = new QWidget(m_previewStack);
    auto* maskedColumn = columnLayout(masked, 8, {10, 10, 10, 10});
    maskedColumn->addStretch(1);
    auto* dots = new DSText(sensitiveDots, systemFont(14, QFont::Bold), Color::secondaryLabelColor(), masked);
    dots->setAccessibleName(sensitiveDots);
    maskedColumn->addWidget(dots, 0, Qt::AlignHCenter);
    auto* show = new SensitiveShowButton(masked);
    show->setAccessibleName(QStringLiteral("Show"));
    connect(show, &QAbstractButton::clicked, &m_model, &CombineSheetModel::revealAll);
    maskedColumn->addWidget(show, 0, Qt::AlignHCenter);
    maskedColumn->addStretch(1);
    m_previewStack->addWidget(masked);
    merge->addWidget(m_previewStack, 1);
    layout->addWidget(m_mergePane, 1);
    return pane;
}

QWidget* CombineSheet::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    m_cancel = new DSButton(QStringLiteral("Cancel"), DSButtonStyle::ghost(DSButtonSize::regular), footer);
    connect(m_cancel, &QAbstractButton::clicked, &m_model, &CombineSheetModel::cancel);
    row->addWidget(m_cancel);
    row->addStretch(1);
    m_save = new DSButton(QStringLiteral("Save as Clip"), DSButtonStyle::secondary(false, DSButtonSize::regular),
                          footer);
    m_save->setSymbol(QStringLiteral("plus.square.on.square"));
    connect(m_save, &QAbstractButton::clicked, &m_model, &CombineSheetModel::saveAsClip);
    m_copy = new DSButton(QStringLiteral("Copy"), DSButtonStyle::secondary(false, DSButtonSize::regular), footer);
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // The copy changes the button's label and symbol through didCopy, and the button is among
        // the widgets that fade.
        animateNextChange();
        m_model.copyMerged();
    });
    m_paste = new DSButton(QString(), DSButtonStyle::primary(false, DSButtonSize::regular), footer);
    m_paste->setSymbol(QStringLiteral("arrow.turn.down.left"));
    connect(m_paste, &QAbstractButton::clicked, this, [this] {
        // The mode is read at the click, so one button and one shortcut serve both modes.
        if (m_model.mode() == CombineSheetModel::Mode::stack)
            m_model.pasteStack();
        else
            m_model.pasteMerged();
    });
    row->addWidget(m_save);
    row->addWidget(m_copy);
    row->addWidget(m_paste);

    // Escape cancels and Return pastes, wherever the focus is in the sheet.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // As a shortcut, Escape goes to the model's cancel ahead of QDialog's own handling of the key,
    // which would reject the dialog without telling the model.
    connect(escape, &QShortcut::activated, &m_model, &CombineSheetModel::cancel);
    // Return and the keypad's Enter are separate keys in Qt, so each gets its own shortcut.
    // click() does nothing while the button is disabled, so the keys follow the button's state.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, m_paste, &QAbstractButton::click);
    }
    return footer;
}

bool CombineSheet::previewIsMasked() const
{
    return m_previewStack->currentIndex() == 1;
}

// Rewrites the widgets from the model after each change, whatever it was, so a handler need only
// call the model and not touch widgets itself.
void CombineSheet::refresh()
{
    const bool stack = m_model.mode() == CombineSheetModel::Mode::stack;
    m_title->setText(m_model.title());
    m_subtitle->setText(m_model.subtitle());
    m_mode->setSelection(int(m_model.mode()));
    m_stackPane->setVisible(stack);
    m_mergePane->setVisible(!stack);
    // setChecked doesn't emit clicked, so marking the choice here doesn't call back into the
    // model.
    for (qsizetype i = 0; i < m_stackRows.size(); ++i)
        m_stackRows[i]->setChecked(allStackSeparators[size_t(i)] == m_model.stackSeparator());
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(allMergeSeparators[size_t(i)] == m_model.mergeSeparator());

    const bool masked = m_model.isPreviewMasked();
    // While masked the preview holds nothing that could be read or selected.
    m_preview->setPlainText(masked ? QString() : m_model.mergedText());
    m_previewStack->setCurrentIndex(masked ? 1 : 0);
    // The text edit takes its text colour from the palette, so the colour is resolved again here
    // for the sheet's present appearance.
    QPalette palette = m_preview->palette();
    palette.setColor(QPalette::Text, Color::labelColor().resolved(this));
    m_preview->setPalette(palette);

    m_save->setVisible(!stack);
    m_copy->setVisible(!stack);
    m_copy->setText(m_model.didCopy() ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    m_copy->setSymbol(m_model.didCopy() ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    m_paste->setText(stack ? m_model.pasteStackTitle() : QStringLiteral("Paste"));
    m_paste->setAccessibleName(m_paste->text());
    refreshList();
    // Comes last, so that the fade runs over the new content: it starts at 0.35 and goes up to 1.
    // The flag is cleared first, and a refresh nobody asked to animate changes the widgets at
    // once.
    if (m_animateNext) {
        m_animateNext = false;
        m_settle->jumpTo(0.35);
        m_settle->moveTo(1, Animation::dsResponsive());
    }
}

void CombineSheet::refreshList()
{
    // The signal blocker below silences the list but not its model, whose rowsMoved is connected
    // as well; this flag makes that handler ignore changes made by the rebuild.
    m_refreshingList = true;
    // The current clip stays current (else its place does) through the rebuild.
    const int currentRow = m_list->currentRow();
    const QUuid currentID = m_list->currentItem() ? m_list->currentItem()->data(kIdRole).toUuid() : QUuid();
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const ClipboardItem& item : m_model.orderedItems()) {
        // The item's text is what the row paints and what a screen reader gets, so a masked clip's
        // title is replaced here and not just when drawing. Its tooltip stays empty for the same
        // reason.
        const QString title = m_model.isMasked(item) ? sensitiveDots : CombineSheetModel::rowTitle(item);
        auto* row = new QListWidgetItem(title, m_list);
        row->setData(kIdRole, item.id);
        row->setToolTip(m_model.isMasked(item) ? QString() : title);
        row->setData(Qt::AccessibleDescriptionRole,
                     QStringLiteral("Delete leaves this clip out; Alt+Up and Alt+Down move it"));
        // Without ItemIsDropEnabled a dragged row can land between rows but not on one.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        if (!currentID.isNull() && item.id == currentID)
            m_list->setCurrentItem(row);
    }
    // The current clip is gone: its place is kept, or the last row if it was at the end. With row
    // 3 current and three clips left this gives min(3, 2) = 2. A list that had no current row
    // keeps none.
    if (currentRow >= 0 && !m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(std::min(currentRow, m_list->count() - 1));
    m_refreshingList = false;
    // Called by hand because currentRowChanged was blocked during the rebuild.
    placeLeaveOut();
}

// The row that the real button stands for: the current one, or the first if none is current, or -1
// for an empty list. The delegate asks here too, to know which minus not to paint.
int CombineSheet::leaveOutRow() const
{
    if (m_list->count() == 0)
        return -1;
    return std::max(m_list->currentRow(), 0);
}

// The common path for the key, the menu and the real button. The row is checked before the fade is
// asked for, so a refused call leaves no flag behind for an unrelated refresh.
void CombineSheet::leaveOutAt(int row)
{
    const QList<ClipboardItem> shown = m_model.orderedItems();
    if (row < 0 || row >= shown.size() || !m_model.canLeaveOut())
        return;
    // Read before the change: the refresh may disable the button, and a disabled widget loses the
    // focus.
    const bool fromButton = m_leaveOut->hasFocus();
    animateNextChange();
    m_model.leaveOut(shown[row].id);
    // The list is rebuilt by now; the clip after the one left out takes its place.
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    // With one clip left the button is off; the focus goes back to the list.
    if (fromButton && !m_leaveOut->isEnabled())
        m_list->setFocus(Qt::OtherFocusReason);
}

// Puts the real button over its row's minus and updates its state and name. It runs after a
// rebuild, a change of row, a scroll, or a resize or move of the list.
void CombineSheet::placeLeaveOut()
{
    const int row = leaveOutRow();
    const QList<ClipboardItem> shown = m_model.orderedItems();
    if (row < 0 || row >= shown.size()) {
        m_leaveOut->hide();
        return;
    }
    m_leaveOut->setEnabled(m_model.canLeaveOut());
    QRect rect = m_list->visualItemRect(m_list->item(row));
    // Rows are laid out lazily; the button needs its row's place now.
    if (!rect.isValid()) {
        m_list->doItemsLayout();
        rect = m_list->visualItemRect(m_list->item(row));
    }
    QWidget* viewport = m_list->viewport();
    // For a row at (0, 0) of 200 by 34 the minus has its centre at (182, 16), so the button gets
    // (171, 5) and 22 by 22. Its symbol, 3 points in, then starts at (174, 8), just where the row
    // paints it.
    QRect place(OrderRowDelegate::minusRect(rect).center().toPoint() - QPoint(kLeaveOutSide / 2, kLeaveOutSide / 2),
                QSize(kLeaveOutSide, kLeaveOutSide));
    // A row scrolled out of view takes its button along, unless the
    // button has the focus: then it waits at the edge.
    const bool inView = viewport->rect().contains(place);
    // In a viewport 300 high the top stays between 0 and 278. The inner max keeps the upper bound
    // from going below 0 when the viewport is lower than the button, as std::clamp needs ordered
    // bounds.
    place.moveTop(std::clamp(place.top(), 0, std::max(0, viewport->height() - kLeaveOutSide)));
    // The button is a child of the column, not of the viewport, so its place is mapped into the
    // column's coordinates.
    m_leaveOut->setGeometry(QRect(viewport->mapTo(m_leaveOut->parentWidget(), place.topLeft()), place.size()));
    // Hiding a focused button would send the focus elsewhere in the middle of keyboard use.
    m_leaveOut->setVisible(inView || m_leaveOut->hasFocus());
    m_leaveOut->raise();
    // A masked clip is named by its place only.
    const ClipboardItem& item = shown.at(row);
    const QString byPlace = QStringLiteral("Leave out clip %1").arg(row + 1);
    m_leaveOut->setAccessibleName(
        m_model.isMasked(item) ? byPlace : byPlace + QStringLiteral(", ") + CombineSheetModel::rowTitle(item));
    // Which row leaves out its painted minus may have changed, so the rows are drawn again.
    m_list->viewport()->update();
}

// Carries a finished drag over to the model. The list has already moved its row, but the model
// still has the old order, so both row numbers are looked up in the old one.
void CombineSheet::rowsMoved(int from, int to)
{
    if (m_refreshingList)
        return;
    // The list shows only the clips still there: map its rows to the order.
    const QList<ClipboardItem> shown = m_model.orderedItems();
    if (from < 0 || from >= shown.size())
        return;
    const qsizetype source = m_model.order().indexOf(shown[from].id);
    // A drop below the last row has no clip to stand before. With three clips shown, dragging the
    // first to the end gives from 0 and to 3, and the destination becomes the end of the full
    // order.
    const qsizetype destination = to >= shown.size() ? m_model.order().size() : m_model.order().indexOf(shown[to].id);
    // Waits until the view is done with the drop, since moveItems leads to a rebuild that clears
    // the list. The model is a member of the sheet, so as context it also drops the call once the
    // sheet is gone.
    QTimer::singleShot(0, &m_model, [this, source, destination] { m_model.moveItems({source}, destination); });
}

bool CombineSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The rows span the viewport: the button follows it.
    const QEvent::Type type = event->type();
    // The list is watched for moves and the viewport for resizes, as the minus keeps its distance
    // from the right edge. The event is only observed and goes on to its widget.
    if ((watched == m_list->viewport() || watched == m_list) && (type == QEvent::Resize || type == QEvent::Move))
        placeLeaveOut();
    return QDialog::eventFilter(watched, event);
}

void CombineSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paste_views::sheetSurface().resolved(this));
}

} // namespace pindra
