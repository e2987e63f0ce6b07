/*
 * Builds the small labelled parts of a page: headings, captions, a centred placeholder and a lone
 * symbol. The composite widgets do their work in the constructor, where they fill a layout whose
 * widgets Qt then places and deletes along with them. A pointer is kept only to an optional text,
 * and it stays null when none was given. The widgets that paint here resolve their colours at
 * paint time, so a repaint picks up the current appearance.
 */
#include "ui/DSLabels.h"

#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace pindra {

DSSectionHeader::DSSectionHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
{
    // Takes the full width but no more than its natural height, so spare height goes elsewhere.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(2, 0, 0, 0);
    stack->setSpacing(2);
    stack->addWidget(new DSText(title, systemFont(13, QFont::DemiBold), Color::labelColor()), 0, Qt::AlignLeft);
    if (subtitle) {
        m_subtitle = new DSText(*subtitle, systemFont(11), Color::tertiaryLabelColor());
        stack->addWidget(m_subtitle, 0, Qt::AlignLeft);
    }
}

DSGroupLabel::DSGroupLabel(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Drawn this small the tertiary ink falls under 4.5:1; the secondary
    // keeps it.
    row->addWidget(new DSText(title, systemFont(11, QFont::Medium), Color::secondaryLabelColor()), 0, Qt::AlignLeft);
    row->addStretch();
}

namespace {

// The symbol in its 44-point well.
class IconWell : public QWidget {
public:
    explicit IconWell(const QString& symbol)
        : m_symbol(symbol)
    {
        setFixedSize(44, 44);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), Color::dsSubtleFill().resolved(appearance));
        const qreal side = IconRegistry::sideForPointSize(18);
        // 22 is the middle of the 44-point well: a side of 24 would give a box from 10 to 34.
        const QRectF box(QPointF(22 - side / 2, 22 - side / 2), QSizeF(side, side));
        IconRegistry::paint(painter, box, m_symbol, Color::secondaryLabelColor().resolved(appearance));
    }

private:
    QString m_symbol;
};

} // namespace

DSEmptyState::DSEmptyState(const QString& icon, const QString& title, const std::optional<QString>& message,
                           QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(8);
    // This stretch and the one at the end share the spare height evenly, which centres the block.
    stack->addStretch();
    // The well carries 4 points of padding below it, on top of the spacing.
    auto* padded = new QWidget;
    auto* padding = new QVBoxLayout(padded);
    padding->setContentsMargins(0, 0, 0, 4);
    padding->addWidget(new IconWell(icon));
    stack->addWidget(padded, 0, Qt::AlignHCenter);
    stack->addWidget(new DSText(title, systemFont(14, QFont::DemiBold), Color::labelColor()), 0, Qt::AlignHCenter);
    if (message) {
        m_message = new DSText(*message, systemFont(12), Color::secondaryLabelColor());
        m_message->setWraps(true);
        // Added without an alignment, so it gets the whole column width to wrap in, while the
        // title keeps to its own width.
        stack->addWidget(m_message);
    }
    stack->addStretch();
}

SymbolView::SymbolView(const QString& symbol, qreal pointSize, const Color& tint, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_tint(tint)
{
    // Rounded up so that a fractional side is not cut short: 17.2 gives a square of 18.
    const int side = int(std::ceil(IconRegistry::sideForPointSize(pointSize)));
    setFixedSize(side, side);
}

// The size depends on the point size alone, so a new symbol needs a repaint but no new layout.
void SymbolView::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    IconRegistry::paint(painter, QRectF(rect()), m_symbol, m_tint.resolved(this));
}

} // namespace pindra
