/*
 * Builds the shared pieces of sheet and form screens: surface colours, small widgets that paint
 * themselves, and helpers that assemble layouts and labels. A form comes together from the inside
 * out: settingLabel makes a label, formRow pairs it with a control, and FormSection::addRow moves
 * that row into the section's card. The card keeps no list of rows; it walks its own layout at
 * paint time to place the dividers. Widgets painted here resolve their colours on each paint, and
 * everything built belongs to its Qt parent.
 */
#include "paste/views/PasteViewParts.h"

#include "ui/DSLabels.h"
#include "ui/Painting.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QPainter>
#include <QVBoxLayout>

namespace pindra::paste_views {

Color sheetSurface()
{
    return Color(Qt::white, QColor::fromRgbF(0.094f, 0.094f, 0.106f));
}

Color sidebarSurface()
{
    return Color(QColor::fromRgbF(0.976f, 0.976f, 0.976f), QColor::fromRgbF(0.078f, 0.078f, 0.078f));
}

Hairline::Hairline(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    // Only the thickness is fixed; the length comes from the layout that holds the line.
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::dsBorder().resolved(this));
}

Surface::Surface(const Color& fill, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
{
}

void Surface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill.resolved(this));
}

// The card's fill and outline, and the lines between its rows.
class FormSection::Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide straddles its path, so the half-pixel inset keeps the outline inside the
        // widget: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(frame, 10);
        painter.fillPath(shape, Color(Qt::white, QColor::fromRgbF(0.13f, 0.13f, 0.145f)).resolved(this));
        painter.setPen(QPen(Color::dsBorder().resolved(this), 1));
        painter.drawPath(shape);
        const auto* rows = layout();
        // Starts at 1 because a divider belongs to the row below it, so the first row has none.
        for (int i = 1; rows && i < rows->count(); ++i) {
            const QWidget* row = rows->itemAt(i)->widget();
            // A layout item without a widget, such as a spacer, gives null here, and a hidden row
            // must not leave a stray line.
            if (!row || !row->isVisible())
                continue;
            // Rows touch, so the line takes the last pixel row of the row above: with a top of 40,
            // y is 39.5 and the stroke covers 39 to 40. Rows paint after the card, so one with an
            // opaque background would hide it.
            const qreal y = row->geometry().top() - 0.5;
            // The inset of 14 matches the side margins of formRow, so dividers line up with the
            // row contents.
            painter.drawLine(QPointF(14, y), QPointF(width() - 14, y));
        }
    }
};

FormSection::FormSection(const QString& header, QWidget* parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    if (!header.isEmpty()) {
        auto* title = new DSText(header, systemFont(12, QFont::DemiBold), Color::secondaryLabelColor(), this);
        title->setContentsMargins(4, 0, 0, 0);
        m_column->addWidget(title);
    }
    m_card = new Card(this);
    // This becomes the card's layout(), which its paintEvent reads to find the rows.
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 2, 0, 2);
    m_rows->setSpacing(0);
    m_column->addWidget(m_card);
}

void FormSection::addRow(QWidget* row)
{
    row->setParent(m_card);
    m_rows->addWidget(row);
}

void FormSection::setFooter(const QString& text)
{
    // The footer is created on the first call, below the card, and reused afterwards. An empty
    // text hides it, so it takes no space in the column.
    if (!m_footer) {
        m_footer = wrappedText(text, systemFont(11), Color::secondaryLabelColor(), this);
        m_footer->setContentsMargins(4, 0, 4, 0);
        m_column->addWidget(m_footer);
    }
    m_footer->setText(text);
    m_footer->setVisible(!text.isEmpty());
}

QVBoxLayout* columnLayout(QWidget* widget, int spacing, const QMargins& margins)
{
    // Passing the widget installs the layout on it, so the widget must not have one already.
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* rowLayout(QWidget* widget, int spacing, const QMargins& margins)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QScrollArea* scrollingColumn(QWidget* parent, int spacing, const QMargins& margins, QVBoxLayout** column)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which lets wrapped texts reflow when the area is
    // resized.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its controls take the focus (and scroll into view), not the area.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    styleScrollBars(scroll);
    // Needs no parent, as setWidget hands it to the scroll area. Its layout goes in before that
    // call, which QScrollArea relies on to size the content.
    auto* content = new QWidget();
    *column = columnLayout(content, spacing, margins);
    scroll->setWidget(content);
    // Set after setWidget, which turns it on: the surface below shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

void styleScrollBars(QAbstractScrollArea* area)
{
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.45); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

DSText* wrappedText(const QString& text, const QFont& font, const Color& color, QWidget* parent)
{
    auto* label = new DSText(text, font, color, parent);
    label->setWraps(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* settingLabel(const QString& symbol, const Color& tint, const QString& title, const QString& subtitle,
                      QWidget* parent)
{
    auto* label = new QWidget(parent);
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new SymbolView(symbol, 14, tint, label);
    // The fixed box starts the texts at the same x in each label, 20 + 10 = 30, whatever the
    // symbol's shape.
    icon->setFixedSize(20, 20);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(label);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* titleText = new DSText(title, systemFont(13), Color::labelColor(), texts);
    column->addWidget(titleText);
    if (!subtitle.isEmpty()) {
        column->addWidget(wrappedText(subtitle, systemFont(11), Color::secondaryLabelColor(), texts));
    }
    row->addWidget(texts, 1);
    // The texts sit in child widgets, so the container itself carries the name and description for
    // assistive tools.
    label->setAccessibleName(title);
    label->setAccessibleDescription(subtitle);
    return label;
}

QWidget* formRow(QWidget* label, QWidget* trailing, QWidget* parent)
{
    auto* rowWidget = new QWidget(parent);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(12);
    if (label) {
        label->setParent(rowWidget);
        // A fixed-width label keeps to the leading edge; others take the row.
        if (label->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed)
            row->addWidget(label, 1, Qt::AlignLeft | Qt::AlignVCenter);
        else
            row->addWidget(label, 1);
    }
    if (trailing) {
        trailing->setParent(rowWidget);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return rowWidget;
}

} // namespace pindra::paste_views
