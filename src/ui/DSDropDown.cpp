#include "ui/DSDropDown.h"

#include "ui/DropDownAccessible.h"

#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace pindra {

namespace {

constexpr qreal kTextInset = 10;
constexpr qreal kChevronArea = 24;
constexpr int kHeight = 26;

} // namespace

DSDropDown::DSDropDown(const QString& accessibleName, QWidget* parent)
    : QComboBox(parent)
{
    installDropDownAccessible();
    if (!accessibleName.isEmpty())
        setAccessibleName(accessibleName);
    setFont(systemFont(13));
    setFocusPolicy(Qt::StrongFocus);
}

void DSDropDown::wheelEvent(QWheelEvent* event)
{
    // Ignored, it goes on to the page around, which scrolls: one notch over
    // "Keep history for" must not shorten the history.
    event->ignore();
}

void DSDropDown::keyPressEvent(QKeyEvent* event)
{
    if (isEditable()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // The stock box steps its choice here; the menu opens instead.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            showPopup();
            event->accept();
            return;
        }
        break;
    default:
        // Typing finds an item in the open menu rather than choosing it.
        if (const QString text = event->text(); !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()
                                                && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            showPopup();
            view()->keyboardSearch(text);
            event->accept();
            return;
        }
        break;
    }
    QComboBox::keyPressEvent(event);
}

QSize DSDropDown::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    return {int(std::ceil(widest + kTextInset + kChevronArea)), kHeight};
}

QWidget* DSDropDown::popupFrame() const
{
    for (QObject* child : children()) {
        if (child->inherits("QComboBoxPrivateContainer"))
            return static_cast<QWidget*>(child);
    }
    return nullptr;
}

void DSDropDown::changeEvent(QEvent* event)
{
    // A new font makes the combo box build its whole pop-up (a list view in
    // a frame) only to hand it the font; most pickers are never opened, so
    // the list is made when it first opens and given the font then.
    if (event->type() == QEvent::FontChange && !popupFrame() && !isEditable()) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void DSDropDown::showPopup()
{
    QAbstractItemView* list = view();
    if (QWidget* frame = popupFrame(); frame && frame->font() != font()) {
        frame->setFont(font());
        list->doItemsLayout();
    }
    QComboBox::showPopup();
}

void DSDropDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min<qreal>(7, frame.height() / 2);
    const QPainterPath shape = continuousRoundedRect(frame, radius);
    // The secondary button's bezel, so pickers sit beside buttons as one family.
    painter.fillPath(shape, Color::adaptive(Color::white(), Color::dsGray900()).resolved(this));
    const QColor line = hasFocus() ? Color::dsAccent().resolved(this)
                                   : Color::adaptive(Color::dsGray300(), Color::dsGray700()).resolved(this);
    painter.strokePath(shape, QPen(line, hasFocus() ? 1.5 : 1));
    const QColor label = isEnabled() ? Color::labelColor().resolved(this) : Color::tertiaryLabelColor().resolved(this);
    painter.setPen(label);
    painter.setFont(font());
    const QRectF textBox(kTextInset, 0, width() - kTextInset - kChevronArea, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, textBox.width()));
    IconRegistry::paint(painter, QRectF(width() - kChevronArea + 5, height() / 2.0 - 6, 12, 12),
                        QStringLiteral("chevron.up.chevron.down"), Color::secondaryLabelColor().resolved(this));
}

} // namespace pindra
