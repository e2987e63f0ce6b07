/*
 * Shows which clips a board would hold and lets its options be changed, both on top of
 * BoardEditorModel. The two sections read the model only in refresh(), which their constructors
 * call once; nothing here listens for model changes, so the owner has to call it again after one.
 * Option toggles by the user go back to the model, while refresh() sets the boxes without sending
 * signals. The preview rows copy what they show when they are built, so a refresh replaces them
 * instead of updating them.
 */
#include "boards/views/BoardLiveCountView.h"

#include "boards/views/BoardEditorControls.h"
#include "search/DateFormatting.h"
#include "search/SearchQuery.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace pindra {

namespace {
constexpr int kRowPadding = 6;
constexpr int kRowHeight = 18;
} // namespace

// Preview row.

MatchPreviewRow::MatchPreviewRow(const ClipboardItem& item, bool addedByHand, const QString& age, bool divider,
                                 QWidget* parent)
    : QWidget(parent)
    , m_symbol(clipboardTypeSymbol(item.type))
    , m_text(live_count::previewText(item))
    , m_addedByHand(addedByHand)
    , m_age(age)
    , m_divider(divider)
{
    // Only the row's own line, never the clip's other texts.
    setAccessibleName(m_text);
    setAccessibleDescription(addedByHand ? QStringLiteral("Added by hand, ") + age : age);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kRowHeight + 2 * kRowPadding);
}

QSize MatchPreviewRow::sizeHint() const
{
    return {400, kRowHeight + 2 * kRowPadding};
}

// Used for both painting and the tooltip, so the hover area follows the symbol. Counted from the
// right: in a row 400 wide and 30 high, an age 40 wide and a side of 16 put it at x 334, y 7.
QRectF MatchPreviewRow::handRect() const
{
    const qreal ageWidth = QFontMetricsF(systemFont(11)).horizontalAdvance(m_age);
    const qreal side = IconRegistry::sideForPointSize(11);
    return {width() - ageWidth - 10 - side, (height() - side) / 2, side, side};
}

bool MatchPreviewRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Three extra units on every side make the small symbol easier to hit.
        if (m_addedByHand && handRect().adjusted(-3, -3, 3, 3).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Added by hand"), this);
        else
            QToolTip::hideText();
        // Handled in both cases, so QWidget does not go on to its own tooltip handling. Away from
        // the symbol, a tooltip still on screen is hidden.
        return true;
    }
    return QWidget::event(event);
}

void MatchPreviewRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tertiary = Color::tertiaryLabelColor().resolved(this);
    const qreal middle = height() / 2.0;
    const qreal symbolSide = IconRegistry::sideForPointSize(12);
    IconRegistry::paint(painter, QRectF(8 - symbolSide / 2, middle - symbolSide / 2, symbolSide, symbolSide), m_symbol,
                        tertiary);

    const QFont ageFont = systemFont(11);
    const qreal ageWidth = QFontMetricsF(ageFont).horizontalAdvance(m_age);
    painter.setFont(ageFont);
    painter.setPen(tertiary);
    // The extra unit keeps rounding from clipping the measured text.
    painter.drawText(QRectF(width() - ageWidth, 0, ageWidth + 1, height()), Qt::AlignRight | Qt::AlignVCenter, m_age);
    // The right limit for the clip's text. It is worked out from the right edge inwards, so the
    // age and the hand symbol must be placed before the text is elided.
    qreal right = width() - ageWidth - 10;
    if (m_addedByHand) {
        const QRectF hand = handRect();
        IconRegistry::paint(painter, hand, QStringLiteral("hand.point.up.left"), tertiary);
        right = hand.left() - 10;
    }
    const QFont textFont = systemFont(13);
    painter.setFont(textFont);
    painter.setPen(Color::labelColor().resolved(this));
    const qreal left = 16 + 10;
    // In a very narrow row the limit can lie left of the text's start, so the width is held at
    // zero or more.
    const QString shown = QFontMetricsF(textFont).elidedText(m_text, Qt::ElideRight, std::max<qreal>(0, right - left));
    painter.drawText(QRectF(left, 0, right - left, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shown);
    if (m_divider) {
        // Without antialiasing the divider stays a sharp line instead of being smeared over
        // neighbouring pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Color::dsBorder().resolved(this));
    }
}

// Options.

BoardOptionsSection::BoardOptionsSection(BoardEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_popup(new CheckRow(QStringLiteral("Show in the Cursor Popup"), QString(), this))
    , m_keep(new CheckRow(QStringLiteral("Keep clips added by hand forever"),
                          QStringLiteral("History limits and auto-delete skip them."), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(boardEditorSectionTitle(QStringLiteral("Options")));
    column->addWidget(m_popup);
    column->addWidget(m_keep);
    connect(m_popup, &QAbstractButton::toggled, this, [this](bool on) { m_model.setShowInPopup(on); });
    connect(m_keep, &QAbstractButton::toggled, this, [this](bool on) { m_model.setKeepsClips(on); });
    // Fills the boxes from the model. The connections already exist, but showChecked blocks
    // signals, so nothing is written back.
    refresh();
}

void BoardOptionsSection::refresh()
{
    m_popup->setHint(m_model.cursorPopupHint());
    m_popup->showChecked(m_model.board().showInPopup);
    m_keep->showChecked(m_model.board().keepsClips);
}

// Live count.

BoardLiveCountSection::BoardLiveCountSection(BoardEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_title(boardEditorSectionTitle(QString()))
    , m_empty(new DSText(QString(), systemFont(12), Color::tertiaryLabelColor(), this))
    , m_rowsBox(new QWidget(this))
    , m_rows(new QVBoxLayout(m_rowsBox))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The title was made without a parent; adding it to this widget's layout gives it one, and
    // with that an owner.
    column->addWidget(m_title);
    column->addWidget(m_empty);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_rowsBox);
    refresh();
}

QList<MatchPreviewRow*> BoardLiveCountSection::rows() const
{
    // Qt keeps children in the order they were added, so the rows come back from top to bottom.
    return m_rowsBox->findChildren<MatchPreviewRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void BoardLiveCountSection::refresh()
{
    const QList<ClipboardItem> preview = m_model.previewClips();
    m_title->setText(m_model.liveCountTitle());
    m_empty->setText(live_count::emptyLine(m_model.isSmart()));
    // The empty line waits until the matches are known. Until then an empty preview does not mean
    // that nothing matches.
    m_empty->setVisible(preview.isEmpty() && m_model.matchesKnown());
    for (MatchPreviewRow* row : rows()) {
        m_rows->removeWidget(row);
        // Deleted at once, not later, so rows() finds only the new rows after a refresh. The loop
        // runs over a separate list, which the deletion does not disturb.
        delete row;
    }
    // Taken once, so all ages in the list are measured from the same moment.
    const SearchContext context = m_model.context();
    for (qsizetype i = 0; i < preview.size(); ++i) {
        const ClipboardItem& item = preview.at(i);
        // A clip whose own collection is this board is marked as added by hand. The divider goes
        // under each row but the last: with three rows, under the first two.
        m_rows->addWidget(new MatchPreviewRow(item, item.collectionID == m_model.board().id,
                                              relativeTimeText(item.timestamp, context.now, context.locale),
                                              i + 1 < preview.size(), m_rowsBox));
    }
    // A hidden box takes no room in the column, so no spacing is left under the empty line.
    m_rowsBox->setVisible(!preview.isEmpty());
}

} // namespace pindra
