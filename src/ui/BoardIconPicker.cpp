/*
 * Lets the user choose a board's colour and icon, writing each pick straight into two string
 * bindings. Clicks, typed searches and colour changes all end in the picker's refresh, which reads
 * the bindings back and brings the buttons, labels and grid in line, so a binding must be assigned
 * before refresh runs. The icon grid is one widget that paints its cells and works out hits,
 * keyboard moves and focus from cell indexes. Custom colours come from one colour dialog shared by
 * the process, which serves one owner at a time and is released when the picker is destroyed.
 */
#include "ui/BoardIconPicker.h"

#include "content/ColorParsing.h"
#include "ui/BoardGlyph.h"
#include "ui/ColorHelpers.h"
#include "ui/DSTextField.h"
#include "ui/FocusRing.h"
#include "ui/IconGridAccessible.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/RadioGroup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QConicalGradient>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace pindra {

namespace {

constexpr int kAreaHeight = 112;
constexpr int kSwatchCell = 24;
constexpr int kSwatchSpacing = 10;

// Fixed-size cells in rows, as many per row as the width holds.
class SwatchFlow : public QWidget {
public:
    explicit SwatchFlow(QWidget* parent)
        : QWidget(parent)
    {
        // Without the height-for-width flag the layout would not ask heightForWidth, and wrapped
        // rows would get no room.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void add(QWidget* cell)
    {
        // Takes the cell as a child but does not place it; that happens in resizeEvent, so cells
        // must be added before the flow gets its size.
        cell->setParent(this);
        m_cells.append(cell);
    }

    // The last cell in a row needs no gap after it, hence the spacing added to the width. Width
    // 432 gives 442 / 34 = 13 columns, 431 gives 12. At least one column is kept, which also
    // prevents a division by zero below.
    int columnsFor(int width) const { return qMax(1, (width + kSwatchSpacing) / (kSwatchCell + kSwatchSpacing)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rows are rounded up: 13 cells at width 200 make 6 columns and 3 rows, so the height is 3
        // * 24 + 2 * 10 = 92.
        const int rows = (int(m_cells.size()) + columnsFor(width) - 1) / columnsFor(width);
        return rows * kSwatchCell + qMax(0, rows - 1) * kSwatchSpacing;
    }
    QSize sizeHint() const override
    {
        // Asks for a single row; heightForWidth gives the real height once the width is known.
        const int width = int(m_cells.size()) * (kSwatchCell + kSwatchSpacing) - kSwatchSpacing;
        return {width, kSwatchCell};
    }
    QSize minimumSizeHint() const override { return {kSwatchCell, heightForWidth(kSwatchCell)}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Uses the same column count as heightForWidth, so the cells fill the height that was
        // asked for.
        const int columns = columnsFor(width());
        for (int i = 0; i < m_cells.size(); ++i) {
            const int row = i / columns;
            const int column = i % columns;
            m_cells[i]->setGeometry(column * (kSwatchCell + kSwatchSpacing), row * (kSwatchCell + kSwatchSpacing),
                                    kSwatchCell, kSwatchCell);
        }
    }

private:
    QList<QWidget*> m_cells;
};

QColor swatchColor(const QString& hex)
{
    if (const std::optional<ColorValue> parsed = parseColor(hex))
        return parsed->toQColor();
    return Color::gray().light();
}

} // namespace

// Colour panel.

SystemColorPanel& SystemColorPanel::shared()
{
    // Made on first use, kept for the life of the process.
    static SystemColorPanel* panel = new SystemColorPanel();
    return *panel;
}

void SystemColorPanel::open(const QColor& color, QObject* owner, std::function<void(const QColor&)> onChange)
{
    // A new owner simply replaces the earlier one, whose handler gets no more colours even though
    // the dialog stays open.
    m_owner = owner;
    m_onChange = std::move(onChange);
    if (!m_dialog) {
        m_dialog = new QColorDialog();
        m_dialog->setOption(QColorDialog::DontUseNativeDialog);
        // There is no button to confirm with: each change of the current colour is passed on at
        // once through changed().
        m_dialog->setOption(QColorDialog::NoButtons);
        m_dialog->setWindowTitle(QStringLiteral("Colors"));
        connect(m_dialog, &QColorDialog::currentColorChanged, this, &SystemColorPanel::changed);
    }
    m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    {
        // Showing the opening colour is no pick.
        const QSignalBlocker quiet(m_dialog);
        m_dialog->setCurrentColor(color);
    }
    // Shown without blocking, so the caller goes on and the board can be seen changing. raise()
    // brings forward a dialog that was already open behind other windows.
    m_dialog->show();
    m_dialog->raise();
}

void SystemColorPanel::release(const QObject* owner)
{
    // Only the current owner can let go. A picker destroyed after another one has opened the panel
    // must not cut off the other's handler.
    if (m_owner == owner) {
        m_owner = nullptr;
        m_onChange = {};
    }
}

void SystemColorPanel::changed(const QColor& color)
{
    if (!m_owner) {
        // Its owner is gone: the binding it wrote into may be too.
        m_onChange = {};
        return;
    }
    if (m_onChange)
        m_onChange(color);
}

// Colour buttons.

ColorSwatchButton::ColorSwatchButton(const QString& hex, QWidget* parent)
    : QAbstractButton(parent)
    , m_hex(hex)
{
    setCheckable(true);
    // Reached with Tab but not by clicking, so a click on a colour leaves the keyboard focus where
    // it was.
    setFocusPolicy(Qt::TabFocus);
    if (isCustom()) {
        setToolTip(QStringLiteral("Custom color\u2026"));
        setAccessibleName(QStringLiteral("Custom color"));
    } else {
        setAccessibleName(colorName(hex));
        setToolTip(colorName(hex));
    }
}

void ColorSwatchButton::setState(bool selected, const QColor& boardColor)
{
    m_selected = selected;
    m_boardColor = boardColor;
    // The button's own checked state, which a click can toggle, is set again here. Painting goes
    // by m_selected.
    setChecked(selected);
    update();
}

void ColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a margin of 1 inside the 24 pixel cell, so smoothed edges are not cut off.
    const QRectF circle(1, 1, 22, 22);
    if (isCustom()) {
        QConicalGradient wheel(circle.center(), 0);
        // The desktop's red has no token; the other hues are the named colours.
        const QColor red = Color::rgb(255, 59, 48);
        // Red stands at both ends because the gradient closes on itself; different ends would show
        // a seam. Seven colours give six steps, so the stops lie at 0, 1/6, 2/6 and so on up to 1.
        const QList<QColor> stops{red,
                                  Color::yellow().resolved(this),
                                  Color::green().resolved(this),
                                  Color::cyan().resolved(this),
                                  Color::blue().resolved(this),
                                  Color::purple().resolved(this),
                                  red};
        for (int i = 0; i < stops.size(); ++i)
            wheel.setColorAt(qreal(i) / (stops.size() - 1), stops[i]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wheel);
        painter.drawEllipse(circle);
        // When selected, the middle of the wheel shows the board's colour. The transparent brush
        // draws nothing, so otherwise the wheel stays whole.
        painter.setBrush(m_selected ? m_boardColor : QColor(Qt::transparent));
        painter.drawEllipse(circle.adjusted(5, 5, -5, -5));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(swatchColor(m_hex));
        painter.drawEllipse(circle);
        if (m_selected) {
            const qreal side = IconRegistry::sideForPointSize(10);
            IconRegistry::paint(painter, QRectF(circle.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                                QStringLiteral("checkmark"), Qt::white);
        }
    }
    QColor ring = Color::labelColor().resolved(this);
    // This replaces the label colour's own alpha and does not multiply it, unlike the tile colours
    // of a board icon.
    ring.setAlphaF(0.12f);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 1));
    // Half the pen width inwards, so the line lies inside the circle.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasKeyboardFocus(this)) {
        // A white line keeps the accent ring apart from a swatch of its hue.
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(circle.adjusted(2.5, 2.5, -2.5, -2.5));
        // Drawn after the white line because the two overlap: this pen covers 0 to 2 inside the
        // edge and the white one 1.75 to 3.25, so about 1.25 of white remains visible.
        painter.setPen(QPen(focusRingLook(FocusRingGround::surface).color.resolved(this), 2));
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

// Icon grid.

IconGrid::IconGrid(QWidget* parent)
    : QWidget(parent)
{
    // A static, so the factory is installed once, by the first grid, and not again for each one.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&IconGridAccessible::factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The grid as a whole is one Tab stop; the cells are not widgets, and arrow keys move among
    // them.
    setFocusPolicy(Qt::StrongFocus);
}

void IconGrid::pick(int index)
{
    // An index outside the list does nothing, so callers can pass on the -1 that indexAt gives for
    // a miss.
    if (index >= 0 && index < m_items.size())
        Q_EMIT picked(m_items.at(index));
}

int IconGrid::currentIndex() const
{
    // m_current is -1 until a key, a click or keyboard focus sets it. Until then the selected item
    // is the starting point, or the first cell when the selection is not in this list. An empty
    // list gives -1.
    if (m_current >= 0 && m_current < m_items.size())
        return m_current;
    return m_items.isEmpty() ? -1 : std::max(0, int(m_items.indexOf(m_selected)));
}

void IconGrid::moveCurrent(int index)
{
    if (m_items.isEmpty())
        return;
    // Callers may pass an index past either end; Page Down near the end lands on the last cell.
    m_current = std::clamp(index, 0, int(m_items.size()) - 1);
    m_ring = true;
    update();
    // The scroll area around the grid brings the cell into view.
    const QRect cell = cellRect(m_current);
    // The direct parent is the scroll area's viewport, so the search goes up to the area itself.
    // The cell's coordinates can be used as they are, because the grid is the area's content
    // widget.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            // The margins are half a cell plus the gap, measured from the cell's centre, so the
            // whole cell and some space around it come into view.
            area->ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2 + kSpacing,
                                cell.height() / 2 + kSpacing);
            break;
        }
    }
    // For the system the focus stays on the grid while the cell changes, so the move has to be
    // announced as focus on a child.
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(m_current);
        QAccessible::updateAccessibility(&focus);
    }
}

void IconGrid::keyPressEvent(QKeyEvent* event)
{
    const int at = currentIndex();
    const int columns = this->columns();
    // Two rows show at a time in the picker's area.
    const int page = 2 * columns;
    // Arrows on the number pad carry the keypad modifier and must still work. Other combinations,
    // and all keys in an empty grid, go to the base class, which leaves them to the parent.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || at < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        moveCurrent(at - 1);
        break;
    case Qt::Key_Right:
        moveCurrent(at + 1);
        break;
    case Qt::Key_Up:
        // In the first row Up stays put. Without the test, moveCurrent would clamp the negative
        // index to 0 and jump to the first column.
        moveCurrent(at >= columns ? at - columns : at);
        break;
    case Qt::Key_Down:
        // Stays put when there is no cell below. With 10 items in 8 columns, Down from index 5
        // would be 13, which the clamp would turn into the last cell, in another column.
        moveCurrent(at + columns < m_items.size() ? at + columns : at);
        break;
    case Qt::Key_Home:
        moveCurrent(0);
        break;
    case Qt::Key_End:
        moveCurrent(int(m_items.size()) - 1);
        break;
    case Qt::Key_PageUp:
        // Paging does rely on the clamp: with 8 columns a page is 16, so Page Up from index 5 goes
        // to index 0.
        moveCurrent(at - page);
        break;
    case Qt::Key_PageDown:
        moveCurrent(at + page);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key picks once. Its repeats are still accepted below, so they do not travel on to
        // the parent.
        if (!event->isAutoRepeat())
            pick(at);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void IconGrid::focusInEvent(QFocusEvent* event)
{
    // Focus gained by Tab or from code shows the ring; a mouse click does not.
    m_ring = event->reason() != Qt::MouseFocusReason;
    // Moving to the current index makes it explicit, scrolls it into view and announces it; in an
    // empty grid this does nothing.
    if (m_ring)
        moveCurrent(currentIndex());
    QWidget::focusInEvent(event);
}

void IconGrid::focusOutEvent(QFocusEvent* event)
{
    m_ring = false;
    update();
    QWidget::focusOutEvent(event);
}

void IconGrid::setItems(const QStringList& items, BoardIconKind kind, const QString& selected, const QColor& boardColor)
{
    // Must be worked out before m_items is replaced. Only the number of items affects the height,
    // so an equally long list needs no new layout.
    const bool resized = items.size() != m_items.size();
    // Picking an icon brings the same list back through refresh, and the keyboard position is then
    // kept.
    if (items != m_items) {
        // Cells assistive technology knows of may now name other items.
        if (auto* accessible = dynamic_cast<IconGridAccessible*>(QAccessible::queryAccessibleInterface(this)))
            accessible->forgetCells();
        // Another list starts the keyboard again at its selected item.
        m_current = -1;
    }
    m_items = items;
    m_kind = kind;
    m_selected = selected;
    m_boardColor = boardColor;
    if (resized)
        updateGeometry();
    update();
}

int IconGrid::columnsFor(int width) const
{
    // The padding is taken off both sides, and one gap is added because the last column has none
    // after it. A very narrow grid still has one column, so the divisions by the column count
    // hold.
    return qMax(1, (width - 2 * kPadding + kSpacing) / (kCell + kSpacing));
}

int IconGrid::columns() const
{
    return columnsFor(width());
}

int IconGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Rounded up so a partly filled last row gets its full height; an empty list gives no rows and
    // leaves just the padding.
    const int rows = (int(m_items.size()) + columns - 1) / columns;
    return 2 * kPadding + rows * kCell + qMax(0, rows - 1) * kSpacing;
}

QSize IconGrid::sizeHint() const
{
    // The preferred width is that of eight columns with their seven gaps.
    const int width = 2 * kPadding + 8 * kCell + 7 * kSpacing;
    return {width, heightForWidth(width)};
}

QRect IconGrid::cellRect(int index) const
{
    const int columns = this->columns();
    return {kPadding + (index % columns) * (kCell + kSpacing), kPadding + (index / columns) * (kCell + kSpacing), kCell,
            kCell};
}

int IconGrid::indexAt(const QPoint& pos) const
{
    const int columns = this->columns();
    const int column = (pos.x() - kPadding) / (kCell + kSpacing);
    const int row = (pos.y() - kPadding) / (kCell + kSpacing);
    // Integer division rounds towards zero, so a point just inside the left or top padding would
    // count as column or row 0; it has to be ruled out by position. The column test keeps a point
    // to the right of the last column from reaching the next row.
    if (pos.x() < kPadding || pos.y() < kPadding || column >= columns)
        return -1;
    const int index = row * columns + column;
    // The cell itself must hold the point, so the gaps between cells count as misses.
    if (index < 0 || index >= m_items.size() || !cellRect(index).contains(pos))
        return -1;
    return index;
}

void IconGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor subtle = Color::dsSubtleFill().resolved(this);
    const QColor label = Color::labelColor().resolved(this);
    const int columns = this->columns();
    // Only the rows in view are drawn.
    const int firstRow = qMax(0, (event->rect().top() - kPadding) / (kCell + kSpacing));
    const int lastRow = (event->rect().bottom() - kPadding) / (kCell + kSpacing);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            // Cells are filled row by row, so the first index past the end means nothing more is
            // left to draw.
            if (index >= m_items.size())
                return;
            const QString& item = m_items.at(index);
            // Compared by text. When the chosen icon is filtered out or belongs to the other kind,
            // no cell is marked.
            const bool selected = item == m_selected;
            const QRectF cell = cellRect(index);
            painter.fillPath(continuousRoundedRect(cell, 8), selected ? m_boardColor : subtle);
            if (m_kind == BoardIconKind::symbols) {
                const qreal side = IconRegistry::sideForPointSize(15);
                // A selected cell is filled with the board's colour, so its symbol has to be white
                // to stand out; emoji keep their own colours either way.
                IconRegistry::paint(painter, QRectF(cell.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                                    item, selected ? QColor(Qt::white) : m_boardColor);
            } else {
                painter.setFont(boardGlyphFont(19));
                painter.setPen(label);
                painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, item);
            }
            // Besides m_ring the grid must have the focus, so a current cell kept from earlier
            // shows no ring by itself.
            if (m_ring && hasFocus() && index == currentIndex())
                paintFocusRing(painter, FocusRingShape::rounded(cell, 8), appearanceName(this),
                               selected ? FocusRingGround::accent : FocusRingGround::surface);
        }
    }
}

void IconGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = indexAt(event->position().toPoint());
    if (index >= 0) {
        // The keyboard goes on from the clicked cell. Set directly and not through moveCurrent,
        // which would turn on the ring and scroll.
        m_current = index;
        m_ring = false;
    }
    pick(index);
}

bool IconGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Return and Space pick the focused icon before a window's Return
        // (the board editor's Save) takes it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isReturnKey(key) || (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier))
            key->accept();
    }
    if (event->type() == QEvent::ToolTip) {
        // Each cell's tooltip is its item: the symbol's name or the emoji.
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        // Over a gap or the padding any tip still showing is hidden, so it does not seem to belong
        // to no cell.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), m_items.at(index), this, cellRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Picker.

BoardIconPicker::BoardIconPicker(StringBinding icon, StringBinding colorHex, QWidget* parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_colorHex(std::move(colorHex))
    , m_kind(BoardIconCatalog::initialKind(m_icon.value()))
    , m_searchField(new DSTextField(this))
    , m_iconArea(new QStackedWidget(this))
    , m_scroll(new QScrollArea(this))
    , m_grid(new IconGrid(this))
    , m_noMatch(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* swatches = new SwatchFlow(this);
    for (const QString& hex : BoardIconCatalog::swatches()) {
        // Made without a parent; add() below gives it one.
        auto* button = new ColorSwatchButton(hex);
        connect(button, &QAbstractButton::clicked, this, [this, hex] {
            // The binding is written first because refresh reads the colour back from it to decide
            // which button is selected.
            m_colorHex.assign(hex);
            refresh();
        });
        swatches->add(button);
        m_colorButtons.append(button);
    }
    // The named colours are one Tab stop with arrows inside; the custom
    // colour opens a dialog, so it is a stop of its own.
    makeRadioGroup(QList<QAbstractButton*>(m_colorButtons.begin(), m_colorButtons.end()));
    auto* custom = new ColorSwatchButton(QString());
    connect(custom, &QAbstractButton::clicked, this, &BoardIconPicker::openCustomColor);
    swatches->add(custom);
    // Added to the list only after the radio group was made from it, so it stays out of the group,
    // yet refresh still updates its state.
    m_colorButtons.append(custom);
    layout->addWidget(swatches);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    QList<DSSegmentOption> kinds;
    // The kind travels through the control as an int and is cast back in the handler below.
    for (BoardIconKind kind : {BoardIconKind::symbols, BoardIconKind::emoji})
        kinds.append({int(kind), BoardIconCatalog::kindLabel(kind), std::nullopt});
    m_kindPicker = new DSSegmented(kinds, int(m_kind), false, this);
    m_kindPicker->setAccessibleName(QStringLiteral("Icon type"));
    connect(m_kindPicker, &DSSegmented::selectionChanged, this,
            [this](const QVariant& value) { setKind(BoardIconKind(value.toInt())); });
    header->addWidget(m_kindPicker, 0, Qt::AlignVCenter);
    m_searchField->setClearButtonEnabled(false);
    // Also runs when the text is set from code, so setSearch and the clearing in setKind update
    // the grid without a call of their own.
    connect(m_searchField, &QLineEdit::textChanged, this, &BoardIconPicker::refresh);
    header->addWidget(m_searchField, 1);
    layout->addLayout(header);

    m_scroll->setWidget(m_grid);
    // The grid takes the viewport's width and gets its height from heightForWidth, so it only ever
    // scrolls up and down.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The grid takes the focus and scrolls its focused icon into view, not the area.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Must come after setWidget, which turns the background filling on for the widget it is given.
    m_grid->setAutoFillBackground(false);
    connect(m_grid, &IconGrid::picked, this, &BoardIconPicker::pickIcon);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setFont(systemFont(12));
    // The message contains what the user typed; as rich text, a search such as "<b>" would be read
    // as markup.
    m_noMatch->setTextFormat(Qt::PlainText);
    m_iconArea->addWidget(m_scroll);
    m_iconArea->addWidget(m_noMatch);
    // The height is fixed so that the picker does not change size when the grid gives way to the
    // message or the list gets shorter.
    m_iconArea->setFixedHeight(kAreaHeight);
    layout->addWidget(m_iconArea);

    // Sets the first button states, labels and items, which nothing above has done yet.
    refresh();
}

BoardIconPicker::~BoardIconPicker()
{
    // Colours picked after the picker is gone must not reach its bindings.
    SystemColorPanel::shared().release(this);
}

void BoardIconPicker::setKind(BoardIconKind kind)
{
    if (kind != m_kind) {
        // Set before the search is cleared: clearing sends textChanged, and the refresh that
        // follows must already read the new kind.
        m_kind = kind;
        // A new list starts with an empty search.
        m_searchField->clear();
    }
    // Needed even after clear(), which sends no signal when the field was already empty.
    refresh();
}

QString BoardIconPicker::search() const
{
    return m_searchField->text();
}

void BoardIconPicker::setSearch(const QString& text)
{
    m_searchField->setText(text);
}

QColor BoardIconPicker::boardColor() const
{
    // Falls back to the accent when the stored text is no colour, so the grid has a colour to
    // paint with in any case.
    return boardTint(m_colorHex.value());
}

QStringList BoardIconPicker::shownItems() const
{
    return m_kind == BoardIconKind::symbols ? BoardIconCatalog::filterSymbols(search())
                                            : BoardIconCatalog::filterEmoji(search());
}

bool BoardIconPicker::showsNoMatch() const
{
    // Read from the page on show and not from a flag, so it reflects the last refresh.
    return m_iconArea->currentWidget() == m_noMatch;
}

void BoardIconPicker::refresh()
{
    const QString colorHex = m_colorHex.value();
    const QColor color = boardColor();
    for (ColorSwatchButton* button : std::as_const(m_colorButtons)) {
        // The custom button is selected just when no swatch matches, and the swatches all differ,
        // so exactly one button ends up selected.
        const bool selected = button->isCustom() ? BoardIconCatalog::isCustomColor(colorHex)
                                                 : BoardIconCatalog::isSwatchSelected(button->hex(), colorHex);
        button->setState(selected, color);
    }
    m_kindPicker->setSelection(int(m_kind));
    m_grid->setAccessibleName(BoardIconCatalog::kindLabel(m_kind));
    m_searchField->setPlaceholderText(BoardIconCatalog::searchPlaceholder(m_kind));
    m_searchField->setAccessibleName(BoardIconCatalog::searchPlaceholder(m_kind));

    const QStringList items = shownItems();
    // The grid is not given an empty list; it keeps its last items behind the message. If the
    // search then returns to the same list, the keyboard position is still there.
    if (items.isEmpty()) {
        m_noMatch->setText(BoardIconCatalog::noMatchMessage(m_kind, search()));
        QPalette palette = m_noMatch->palette();
        // Resolved to a plain colour here, so the text takes on a changed appearance at the next
        // refresh that shows the message.
        palette.setColor(QPalette::WindowText, Color::tertiaryLabelColor().resolved(this));
        m_noMatch->setPalette(palette);
        m_iconArea->setCurrentWidget(m_noMatch);
    } else {
        m_grid->setItems(items, m_kind, m_icon.value(), color);
        m_iconArea->setCurrentWidget(m_scroll);
    }
}

void BoardIconPicker::pickIcon(const QString& item)
{
    // Assigned before refresh, which hands the binding's value to the grid as the selected item.
    m_icon.assign(item);
    refresh();
}

void BoardIconPicker::openCustomColor()
{
    // The handler is held for this picker only; see the destructor.
    SystemColorPanel::shared().open(boardColor(), this, [this](const QColor& color) {
        // Runs for each change in the dialog, not once at the end. Only the RGB digits are stored,
        // and a colour without an sRGB form leaves the binding as it was.
        if (const std::optional<QString> hex = boardColorHex(color)) {
            m_colorHex.assign(*hex);
            refresh();
        }
    });
}

} // namespace pindra
