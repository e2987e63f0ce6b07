/*
 * Covers a widget that shows a sensitive clip, and uncovers it when the user presses a button.
 * PrivacySettings holds the decision: isMasked asks it afresh each time, and its change signals
 * lead to refresh, which swaps content against button and dots. A click runs reveal, which
 * prepares a fade, starts the transition and then records the reveal in the settings. The size
 * hints depend on the masked state too, so refresh tells the parent layout when that state flips.
 * An accessible interface of its own leaves the content out of the tree while it is masked.
 */
#include "ui/SensitiveMask.h"

#include "core/PrivacySettings.h"
#include "ui/IconRegistry.h"
#include "ui/ComponentEffects.h"
#include "ui/Painting.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTimer>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindra {

namespace {

constexpr qreal kButtonHeight = 20;
constexpr qreal kButtonPadding = 8;
constexpr qreal kIconGap = 4;
constexpr int kRowSpacing = 8;

// Used for measuring and for painting alike; the two must agree or the label would not fit its
// capsule.
QFont buttonFont()
{
    return systemFont(10, QFont::DemiBold);
}

} // namespace

SensitiveShowButton::SensitiveShowButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setText(QStringLiteral("Show"));
    setToolTip(QStringLiteral("Show this sensitive clip"));
    setAccessibleName(QStringLiteral("Show sensitive clip"));
    // Never compressed or cut by its container.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

// Padding, icon, gap, label, padding: an icon of 12 and a label of 27.3 give 8 + 12 + 4 + 27.3 + 8
// = 59.3, rounded up to 60 so that the text is not cut.
QSize SensitiveShowButton::sizeHint() const
{
    const QFontMetricsF metrics(buttonFont());
    const qreal icon = IconRegistry::sideForPointSize(10);
    const qreal width = kButtonPadding + icon + kIconGap + metrics.horizontalAdvance(text()) + kButtonPadding;
    return {int(std::ceil(width)), int(kButtonHeight)};
}

// The corners outside the capsule do not count as the button.
bool SensitiveShowButton::hitButton(const QPoint& pos) const
{
    return capsuleContains(QRectF(rect()), QPointF(pos));
}

void SensitiveShowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.fillPath(capsulePath(box), Color::dsSubtleFill().resolved(this));
    painter.setPen(QPen(Color::dsBorder().resolved(this), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path; half a unit inward keeps the whole stroke inside the
    // widget.
    painter.drawPath(capsulePath(box.adjusted(0.5, 0.5, -0.5, -0.5)));

    const QColor foreground = Color::secondaryLabelColor().resolved(this);
    const qreal icon = IconRegistry::sideForPointSize(10);
    const QFontMetricsF metrics(buttonFont());
    const qreal content = icon + kIconGap + metrics.horizontalAdvance(text());
    // Icon and label are centred as one block, so extra width is shared between both sides.
    qreal x = (box.width() - content) / 2;
    IconRegistry::paint(painter, QRectF(x, (box.height() - icon) / 2, icon, icon), QStringLiteral("eye"), foreground);
    x += icon + kIconGap;
    painter.setFont(buttonFont());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

namespace {

// For assistive technology a masked clip has no content at all: a hidden
// element would still carry its text. Revealed, the content is a child
// like any other.
class SensitiveMaskAccessible : public QAccessibleWidget {
public:
    explicit SensitiveMaskAccessible(SensitiveMask* mask)
        : QAccessibleWidget(mask, QAccessible::Grouping)
    {
    }

    // Count, lookup and index all go through exposed(), so they agree with one another at any
    // moment, also just after the mask changes.
    int childCount() const override { return int(exposed().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = exposed();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An object that is no widget casts to null, which is not in the list, and so gives -1 as
        // well.
        return child ? int(exposed().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> exposed() const
    {
        const auto* mask = static_cast<SensitiveMask*>(widget());
        QList<QWidget*> children;
        for (QObject* object : mask->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Child windows are left out, as they are not part of the mask's area. The content
            // drops out only while masked; the dots and the button remain listed.
            if (child && !child->isWindow() && !(child == mask->content() && mask->isMasked()))
                children.append(child);
        }
        return children;
    }
};

QAccessibleInterface* sensitiveMaskAccessible(const QString& className, QObject* object)
{
    // Qt tries the class names from the object's own up to its bases, so a match means the object
    // is a SensitiveMask or derived from one, and the cast holds.
    if (className == QLatin1String(SensitiveMask::staticMetaObject.className()))
        return new SensitiveMaskAccessible(static_cast<SensitiveMask*>(object));
    return nullptr;
}

} // namespace

// Takes over the content as a child, and keeps a reference to the privacy settings, which must
// outlive the mask. A null content is allowed: the mask then has only its button and dots.
SensitiveMask::SensitiveMask(QWidget* content, const ClipboardItem& item, bool compact, PrivacySettings& privacy,
                             QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_item(item)
    , m_compact(compact)
    , m_privacy(privacy)
    , m_dots(new QLabel(sensitiveDots, this))
    , m_button(new SensitiveShowButton(this))
    , m_reveal(new Transition(this))
{
    // A function-local static, so the factory is installed once, with the first mask.
    static const bool accessibleInstalled = (QAccessible::installFactory(sensitiveMaskAccessible), true);
    (void)accessibleInstalled;
    if (m_content) {
        m_content->setParent(this);
        QSizePolicy policy = sizePolicy();
        // Layouts look at the size policy before they ask for heightForWidth, so the content's
        // flag has to be copied to the mask.
        policy.setHeightForWidth(m_content->sizePolicy().hasHeightForWidth());
        setSizePolicy(policy);
    }
    QFont dotsFont = systemFont(13, QFont::DemiBold);
    dotsFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    m_dots->setFont(dotsFont);
    m_dots->setTextInteractionFlags(Qt::NoTextInteraction);
    m_dots->setAccessibleName(QStringLiteral("Sensitive clip, hidden"));
    // A narrow row may cut the dots; the button keeps its size.
    m_dots->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_dots->setMinimumWidth(0);

    // Every mask listens to the settings, so a clip revealed in one place is uncovered in the
    // others. Only the mask that was clicked runs the fade.
    connect(m_button, &QAbstractButton::clicked, this, &SensitiveMask::reveal);
    connect(&m_privacy, &PrivacySettings::revealedClipIDsChanged, this, &SensitiveMask::refresh);
    connect(&m_privacy, &PrivacySettings::hideSensitiveClipsChanged, this, &SensitiveMask::refresh);
    // About 60 steps a second. The timer runs only during a fade.
    m_fadeTimer.setInterval(16);
    connect(&m_fadeTimer, &QTimer::timeout, this, &SensitiveMask::stepFade);
    refresh();
}

void SensitiveMask::setItem(const ClipboardItem& item)
{
    m_item = item;
    refresh();
}

bool SensitiveMask::isMasked() const
{
    return m_privacy.shouldMask(m_item);
}

std::optional<Animation> SensitiveMask::runningReveal() const
{
    // m_revealTiming keeps its value after the reveal ends, so the transition decides whether it
    // still counts.
    return m_reveal->isRunning() ? m_revealTiming : std::nullopt;
}

void SensitiveMask::reveal()
{
    // Read at the moment of the click: the quick ease-out under Reduce Motion.
    m_revealTiming = Animation::dsResponsive();
    // A widget holds one graphics effect, and setting another deletes the first. Content that
    // already has one, be it a fade still running, keeps it.
    if (m_content && !m_content->graphicsEffect()) {
        m_fade = new QGraphicsOpacityEffect(m_content);
        // Starts invisible, before the settings are told below; otherwise the content could show
        // at full strength for a moment when refresh uncovers it.
        m_fade->setOpacity(0);
        m_content->setGraphicsEffect(m_fade);
        m_fadeTimer.start();
    }
    m_reveal->start(*m_revealTiming);
    // Comes last, with effect and transition in place. The content is not shown from here but by
    // refresh, when the settings signal the change.
    m_privacy.revealClip(m_item.id);
}

void SensitiveMask::stepFade()
{
    // The content fades in with the reveal; the effect goes when it is done.
    if (m_fade && m_reveal->isRunning()) {
        m_fade->setOpacity(m_reveal->value());
        return;
    }
    // Reached when the transition has ended or the effect is gone.
    m_fadeTimer.stop();
    // Removes the effect only if it is still the one made by reveal; setGraphicsEffect(nullptr)
    // deletes it, which also clears m_fade.
    if (m_fade && m_content && m_content->graphicsEffect() == m_fade)
        m_content->setGraphicsEffect(nullptr);
}

// Brings all children in line with the current answer of isMasked. It can be called at any time
// and more than once, as it derives everything from that answer.
void SensitiveMask::refresh()
{
    const bool masked = isMasked();
    if (m_content) {
        // Hidden, the content is neither drawn nor read, and takes no input.
        m_content->setVisible(!masked);
        if (masked && m_content->hasFocus())
            m_content->clearFocus();
    }
    m_dots->setVisible(masked && m_compact);
    m_button->setVisible(masked);
    // Uncovered, focus given to the mask goes on to the content. Masked, the proxy is taken away
    // so that focus is not sent to a hidden widget.
    setFocusProxy(masked ? static_cast<QWidget*>(nullptr) : m_content.data());
    // The hints differ between the two states, so the parent layout is asked to measure again, but
    // only on a real change.
    if (masked != m_wasMasked) {
        m_wasMasked = masked;
        updateGeometry();
    }
    layoutChildren();
    update();
}

QSize SensitiveMask::sizeHint() const
{
    // Dots 100 wide and a button of 58 ask for 100 + 8 + 58 = 166.
    if (isMasked() && m_compact) {
        const QSize button = m_button->sizeHint();
        const QSize dots = m_dots->sizeHint();
        return {dots.width() + kRowSpacing + button.width(), qMax(dots.height(), button.height())};
    }
    // No taller or wider than the content may grow, or the mask would leave
    // a gap around a content held to a height.
    return m_content ? m_content->sizeHint().boundedTo(m_content->maximumSize()) : m_button->sizeHint();
}

QSize SensitiveMask::minimumSizeHint() const
{
    if (isMasked() && m_compact)
        return {m_button->sizeHint().width(), m_button->sizeHint().height()};
    return m_content ? m_content->minimumSizeHint() : QSize();
}

bool SensitiveMask::hasHeightForWidth() const
{
    // A masked compact row is a single line of dots, so its height does not depend on its width,
    // even when the content wraps.
    return m_content && m_content->hasHeightForWidth() && !(isMasked() && m_compact);
}

int SensitiveMask::heightForWidth(int width) const
{
    return hasHeightForWidth() ? m_content->heightForWidth(width) : QWidget::heightForWidth(width);
}

void SensitiveMask::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void SensitiveMask::layoutChildren()
{
    // The content keeps its place and size whether it shows or not.
    if (m_content)
        m_content->setGeometry(rect());
    const QSize button = m_button->sizeHint();
    if (m_compact) {
        // The dots get what the button and the gap leave: at width 100 with a button of 58, 34
        // remain, and the button starts at 42. The outer qMax keeps a very narrow row from giving
        // a negative width.
        const int dotsWidth = qMax(0, qMin(m_dots->sizeHint().width(), width() - kRowSpacing - button.width()));
        m_dots->setGeometry(0, 0, dotsWidth, height());
        m_button->setGeometry(dotsWidth + kRowSpacing, (height() - button.height()) / 2, button.width(),
                              button.height());
    } else {
        m_button->setGeometry((width() - button.width()) / 2, (height() - button.height()) / 2, button.width(),
                              button.height());
    }
    // Resolved again with each layout, as a palette holds a fixed colour and not the
    // appearance-dependent one.
    QPalette palette = m_dots->palette();
    palette.setColor(QPalette::WindowText, Color::tertiaryLabelColor().resolved(this));
    m_dots->setPalette(palette);
}

void SensitiveMask::paintEvent(QPaintEvent*)
{
    // The compact form shows dots instead of a picture, and uncovered content paints itself.
    if (m_compact || !m_content || !isMasked())
        return;
    // A blurred picture of the content; the content itself stays hidden.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, with the ratio set on the image so that render still works in
    // logical units: 300 by 100 at ratio 2 is 600 by 200 pixels.
    QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so empty areas stay transparent. The
    // size is the one layoutChildren gave the hidden content. The button is a child of the mask
    // and is painted over the picture.
    m_content->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), blurredImage(picture, kBlurRadius));
}

} // namespace pindra
