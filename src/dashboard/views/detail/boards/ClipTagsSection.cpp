/*
 * Shows a clip's tags as removable chips and runs the popover that adds another one. A
 * TagEditorModel owned by the section sits in the middle: the buttons call it, and its changed
 * signal drives the popover window, the swatches and the Add button. The chips take another path:
 * they are rebuilt when the manager reports changed items and the stored tags differ from those
 * shown. The popover's flag and its window follow each other both ways, as the flag opens and
 * closes the window and hiding the window clears the flag. On destruction the window must be
 * detached from the editor before it is deleted.
 */
#include "dashboard/views/detail/boards/ClipTagsSection.h"

#include "boards/views/BoardEditorControls.h"
#include "content/views/TagFlowLayout.h"
#include "core/ClipboardManager.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/detail/boards/BoardPickerModel.h"
#include "dashboard/views/detail/boards/ClipBoardBlock.h"
#include "dashboard/views/detail/boards/TagEditorModel.h"
#include "platform/Compositor.h"
#include "ui/AccessibleRole.h"
#include "ui/AppearancePalette.h"
#include "ui/ClipImage.h"
#include "ui/DSButtons.h"
#include "ui/IconRegistry.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"
#include "ui/PopupPlacement.h"
#include "ui/RadioGroup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHash>
#include <QVariantAnimation>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

// Scales the colour's own alpha instead of replacing it: a tint at alpha 0.5 faded by 0.12 ends at
// 0.06.
QColor fadedBy(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// How a chip is drawn: a capsule in the tag's colour (fill and stroke at
// these strengths), a dot and the name.
struct ChipLook {
    qreal dot;
    // The gap after the dot; the clip's own chips use it a second time, between the name and the
    // close button.
    int spacing;
    int paddingX;
    int paddingY;
    // Factors on the tag colour's alpha, applied through fadedBy.
    qreal fill;
    qreal stroke;
};
// The clip's own tags, and the smaller ones the popover offers.
constexpr ChipLook kClipChip{7, 5, 8, 4, 0.12, 0.28};
constexpr ChipLook kOfferedChip{6, 4, 7, 3, 0.12, 0.25};

// Draws the chip over `rect`; the name ends at `textRight`.
void paintChip(QPainter& painter, const QWidget& widget, const ClipTag& tag, const ChipLook& look, qreal textRight)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The chip fills the whole widget. The end of the text is left to the caller because the right
    // side differs: a close button on the clip's chips, plain padding on the offered ones.
    const QRectF rect(widget.rect());
    const QColor tint = hexColorOrSystemBlue(tag.colorHex).resolved(&widget);
    painter.fillPath(capsulePath(rect), fadedBy(tint, look.fill));
    // Half of the 0.8 pen, so the outline is not clipped at the widget's edge.
    const qreal inset = 0.4;
    painter.strokePath(capsulePath(rect.adjusted(inset, inset, -inset, -inset)), QPen(fadedBy(tint, look.stroke), 0.8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(look.paddingX, rect.height() / 2 - look.dot / 2, look.dot, look.dot));
    const QFont font = systemFont(11, QFont::Medium);
    painter.setFont(font);
    painter.setPen(Color::labelColor().resolved(&widget));
    // For the clip's own chips the name starts at 8 + 7 + 5 = 20, for the offered ones at 7 + 6 +
    // 4 = 17.
    const qreal left = look.paddingX + look.dot + look.spacing;
    painter.drawText(QRectF(left, 0, textRight - left, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(tag.name, Qt::ElideRight, textRight - left));
}

DSText* popoverCaption(const QString& text, QWidget* parent)
{
    auto* label = new DSText(text, systemFont(10, QFont::Bold), Color::tertiaryLabelColor(), parent);
    label->setAccessibleName(text);
    return label;
}

// A hairline across the popover.
class PopoverDivider : public QWidget {
public:
    explicit PopoverDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::dsBorder().resolved(this));
    }
};

constexpr int kArrowHeight = 8;
constexpr int kArrowHalfWidth = 9;
constexpr qreal kPopoverRadius = 10;

// The window of the popover: the content on a rounded panel with an arrow
// on its top edge pointing at the button it hangs from.
class AddTagPopoverWindow : public QWidget {
public:
    // Being a Qt::Popup is what closes the window on a click outside. The anchor is its parent, so
    // the window cannot outlive the button it points at.
    AddTagPopoverWindow(TagEditorModel& editor, const ClipboardItem& clip, QWidget* anchor)
        : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_editor(&editor)
        , m_opaque(!Compositor::sharedIsCompositing())
    {
        // close() is therefore enough to end the window, and the section's QPointer to it turns
        // null by itself.
        setAttribute(Qt::WA_DeleteOnClose);
        if (!m_opaque)
            setAttribute(Qt::WA_TranslucentBackground);
        // A dialog of the application's while it shows.
        setAccessibleRole(this, QAccessible::Dialog);
        setAccessibleName(u"Add Tag"_s);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, kArrowHeight, 0, 0);
        m_content = new AddTagPopoverContent(editor, clip, this);
        layout->addWidget(m_content);
        // The size has to be settled first: place() reads it both to find room on the screen and
        // to limit where the arrow may stand.
        adjustSize();
        place(anchor);
    }

    AddTagPopoverContent* content() const { return m_content; }
    // Closing from now on leaves the dashboard's state alone (it may be gone).
    void detach() { m_editor = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = outline();
        painter.fillPath(shape, pageCardFill().resolved(this));
        // No shadow sets it apart from what lies below: a firmer line does.
        painter.strokePath(shape, QPen(Color::dsInkFaint().resolved(this), 1));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        // The outline depends on `m_above` and `m_arrowX`. Both are set by the time this first
        // runs, because Qt holds back the resize event of a hidden window until it is shown, after
        // the constructor has called place().
        QWidget::resizeEvent(event);
        // Without a compositor see-through pixels would be black: the window
        // is cut to its outline instead.
        if (m_opaque)
            setMask(QRegion(outline(0).toFillPolygon().toPolygon()));
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        // A click outside, Escape or the close button: the flag follows.
        if (m_editor)
            m_editor->closeAddTagPopover();
    }

private:
    // The panel and its arrow; the line is drawn half a pixel inside the
    // window's edge, the mask has none.
    QPainterPath outline(qreal inset = 0.5) const
    {
        // The arrow's 8 are left free on one side: at the top when the window hangs below the
        // button, at the bottom when it stands above.
        const QRectF body = QRectF(rect()).adjusted(inset, (m_above ? 0 : kArrowHeight) + inset, -inset,
                                                    -(m_above ? kArrowHeight : 0) - inset);
        QPainterPath path = continuousRoundedRect(body, kPopoverRadius);
        QPainterPath arrow;
        // The base lies 1 inside the body so that the two shapes overlap and united() merges them
        // into one contour, with no line across the foot of the arrow.
        const qreal base = m_above ? body.bottom() - 1 : body.top() + 1;
        arrow.moveTo(m_arrowX - kArrowHalfWidth, base);
        arrow.lineTo(m_arrowX, m_above ? height() - inset : inset);
        arrow.lineTo(m_arrowX + kArrowHalfWidth, base);
        arrow.closeSubpath();
        return path.united(arrow);
    }
    // Below the button, or above it (the arrow on the bottom edge) where the
    // screen has no room below; kept 4 inside the screen's sides.
    void place(QWidget* anchor)
    {
        const QRect button(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        // The fallback without a screen: a room of the window's own size, starting at the button.
        QRect room = QRect(button.topLeft(), size());
        if (const QScreen* screen = anchor->screen())
            room = screen->availableGeometry().adjusted(4, 0, -4, 0);
        const PopupFrame placed = popupFrame(button, size(), room, 2);
        if (placed.above != m_above) {
            m_above = placed.above;
            // The content moves away from the arrow's new side. The margins still add up to 8, so
            // the size used for the placement stays right.
            layout()->setContentsMargins(0, m_above ? 0 : kArrowHeight, 0, m_above ? kArrowHeight : 0);
        }
        // The button's middle in window coordinates, kept 10 + 9 = 19 from both sides so that the
        // arrow's foot stays clear of the rounded corners. A middle at 5 puts the arrow at 19. The
        // window must be at least 38 wide, or the bounds given to std::clamp would be reversed.
        m_arrowX = std::clamp<qreal>(button.x() + button.width() / 2 - placed.frame.left(),
                                     kPopoverRadius + kArrowHalfWidth, width() - kPopoverRadius - kArrowHalfWidth);
        move(placed.frame.topLeft());
    }

    // Not owned; null once detach() was called, which hideEvent checks.
    TagEditorModel* m_editor;
    // Read once at construction; it decides between a translucent window and one cut to its
    // outline by a mask.
    bool m_opaque;
    // True when the window stands above its button, with the arrow on the bottom edge.
    bool m_above = false;
    AddTagPopoverContent* m_content = nullptr;
    qreal m_arrowX = AddTagPopoverContent::kWidth / 2.0;
};

} // namespace

// CloseGlyphButton.

CloseGlyphButton::CloseGlyphButton(const QString& help, QWidget* parent)
    : QAbstractButton(parent)
{
    // The name is the same wherever the button is used; `help` tells what a press does there, such
    // as removing a certain tag.
    setAccessibleName(u"Close"_s);
    setAccessibleDescription(help);
    setToolTip(help);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CloseGlyphButton::sizeHint() const
{
    const int side = int(std::ceil(IconRegistry::sideForPointSize(10))) + 2;
    return {side, side};
}

void CloseGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Color ink = underMouse() || hasFocus() ? Color::secondaryLabelColor() : Color::tertiaryLabelColor();
    const qreal side = IconRegistry::sideForPointSize(10);
    IconRegistry::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), u"xmark"_s,
                        ink.resolved(this));
    if (hasFocus())
        painter.strokePath(capsulePath(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)),
                           QPen(Color::dsAccent().resolved(this), 1.5));
}

// TagChip.

TagChip::TagChip(const ClipTag& tag, QWidget* parent)
    : QWidget(parent)
    , m_tag(tag)
{
    setAccessibleName(tag.name);
    setAccessibleDescription(u"Tag"_s);
    setToolTip(tag.name);
    // Made before the size is asked for below, since the button's width and height are part of the
    // chip's.
    m_remove = new CloseGlyphButton(u"Remove the tag “%1”"_s.arg(tag.name), this);
    // The chip does not remove itself: it reports its tag, the section passes that to the editor,
    // and the chip goes when the row is rebuilt from the store.
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_tag); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is placed by hand, once, against the size hint and not the actual size. The fixed
    // size policy asks the layout to keep to that hint.
    const QSize own = sizeHint();
    const QSize button = m_remove->sizeHint();
    m_remove->setGeometry(own.width() - kClipChip.paddingX - button.width(), (own.height() - button.height()) / 2,
                          button.width(), button.height());
}

QSize TagChip::sizeHint() const
{
    const QFontMetricsF metrics(systemFont(11, QFont::Medium));
    // Until the button exists, 12 by 12 stands in for it.
    const QSize button = m_remove ? m_remove->sizeHint() : QSize(12, 12);
    // A long name is cut so that one chip never outgrows the pane.
    const qreal name = std::min<qreal>(metrics.horizontalAdvance(m_tag.name), 220);
    // From the left: padding 8, dot 7, gap 5, name, gap 5, button, padding 8. A name 40 wide and a
    // button of 14 give 65 + 14 + 8 = 87; with the name held to 220 the same chip stops at 267.
    const int width = int(std::ceil(kClipChip.paddingX + kClipChip.dot + kClipChip.spacing + name + kClipChip.spacing))
                      + button.width() + kClipChip.paddingX;
    const int height = int(std::ceil(std::max<qreal>(metrics.height(), button.height()))) + 2 * kClipChip.paddingY;
    return {width, height};
}

void TagChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The name ends one gap before the button, the second gap that sizeHint counted.
    paintChip(painter, *this, m_tag, kClipChip, m_remove->geometry().left() - kClipChip.spacing);
}

// ExistingTagChip.

ExistingTagChip::ExistingTagChip(const ClipTag& tag, QWidget* parent)
    : QAbstractButton(parent)
    , m_tag(tag)
{
    setText(tag.name);
    setAccessibleName(tag.name);
    setAccessibleDescription(u"Add this tag"_s);
    setToolTip(tag.name);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ExistingTagChip::sizeHint() const
{
    const QFontMetricsF metrics(systemFont(11, QFont::Medium));
    // Without a close button the fixed part is 2 × 7 + 6 + 4 = 24, so with names held to 180 an
    // offered chip is at most 204 wide.
    const qreal name = std::min<qreal>(metrics.horizontalAdvance(m_tag.name), 180);
    return {int(std::ceil(2 * kOfferedChip.paddingX + kOfferedChip.dot + kOfferedChip.spacing + name)),
            int(std::ceil(metrics.height())) + 2 * kOfferedChip.paddingY};
}

void ExistingTagChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pressed wins over hovered. The value at rest equals the fill of kOfferedChip, and the stroke
    // stays the same in all three states.
    const qreal fill = isDown() ? 0.24 : underMouse() ? 0.18 : 0.12;
    ChipLook look = kOfferedChip;
    look.fill = fill;
    // One point more than the padding leaves, as slack against eliding a name that just fits.
    paintChip(painter, *this, m_tag, look, width() - kOfferedChip.paddingX + 1);
    if (hasFocus())
        painter.strokePath(capsulePath(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)),
                           QPen(Color::dsAccent().resolved(this), 1.5));
}

// TagColorSwatch.

namespace {
// The diameter of the circle. The widget is 2 larger on each side, 22 by 22, and the focus ring
// takes the outer 1.5 of that without touching the colour.
constexpr int kSwatchSide = 18;
}

TagColorSwatch::TagColorSwatch(const QString& hex, QWidget* parent)
    : QAbstractButton(parent)
    , m_hex(hex)
{
    setCheckable(true);
    // The colour's name appears nowhere in the painting; it reaches the user through the tooltip
    // and the accessible name.
    const QString name = TagEditorModel::colorName(hex);
    setText(name);
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSwatchSide + 4, kSwatchSide + 4);
}

QSize TagColorSwatch::sizeHint() const
{
    return {kSwatchSide + 4, kSwatchSide + 4};
}

void TagColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle((width() - kSwatchSide) / 2.0, (height() - kSwatchSide) / 2.0, kSwatchSide, kSwatchSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hexColorOrSystemBlue(m_hex).resolved(this));
    painter.drawEllipse(circle);
    if (isChecked()) {
        painter.setBrush(Qt::NoBrush);
        // A pen of 2 centred 1 inside the edge covers the outer 2 of the circle, so the swatch
        // keeps its size when it is chosen.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        const qreal side = IconRegistry::sideForPointSize(10);
        IconRegistry::paint(painter, QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
                            u"checkmark"_s, Qt::white);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Color::dsAccent().resolved(this), 1.5));
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

// AddTagPopoverContent.

AddTagPopoverContent::AddTagPopoverContent(TagEditorModel& editor, const ClipboardItem& clip, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_clipID(clip.id)
{
    setAccessibleName(u"Add Tag"_s);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* title = new DSText(u"Add Tag"_s, systemFont(12, QFont::Bold), Color::labelColor(), this);
    title->setAccessibleName(u"Add Tag"_s);
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    m_close = new CloseGlyphButton(u"Close without adding a tag"_s, this);
    titleRow->addWidget(m_close, 0, Qt::AlignVCenter);
    layout->addLayout(titleRow);
    // Lowers the flag instead of closing the window; the section hears the change and closes the
    // window in followPopoverState.
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_editor.closeAddTagPopover(); });

    // Read once, while the popover is built. With nothing to offer, the caption, the chips and the
    // divider are left out together and the name field moves up.
    const QList<ClipTag> offered = editor.offeredTags(clip);
    if (!offered.isEmpty()) {
        auto* block = new QVBoxLayout;
        block->setSpacing(6);
        block->addWidget(popoverCaption(u"EXISTING TAGS"_s, this));
        auto* flowHolder = new QWidget(this);
        flowHolder->setAccessibleName(u"Existing tags"_s);
        auto* flow = new TagFlowLayout(5, flowHolder);
        for (const ClipTag& tag : offered) {
            auto* chip = new ExistingTagChip(tag, flowHolder);
            flow->addWidget(chip);
            m_offered << chip;
            // Captured by value, since `tag` refers to an element of a list local to this
            // constructor.
            connect(chip, &QAbstractButton::clicked, this, [this, tag] { m_editor.applyExistingTag(tag, m_clipID); });
        }
        block->addWidget(flowHolder);
        layout->addLayout(block);
        layout->addWidget(new PopoverDivider(this));
    }

    auto* nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(6);
    nameBlock->addWidget(popoverCaption(u"TAG NAME"_s, this));
    auto* field = new InputField(InputField::Chrome::bordered, systemFont(12), Color::labelColor(), this);
    field->setPlaceholderText(u"Tag name"_s);
    field->setAccessibleName(u"Tag name"_s);
    field->setText(editor.newTagName());
    m_name = field;
    nameBlock->addWidget(field);
    layout->addLayout(nameBlock);
    // textEdited reports the user's typing and not setText, so filling the field above does not
    // write back to the editor.
    connect(m_name, &QLineEdit::textEdited, &m_editor, &TagEditorModel::setNewTagName);

    auto* colorBlock = new QVBoxLayout;
    colorBlock->setSpacing(6);
    colorBlock->addWidget(popoverCaption(u"COLOR"_s, this));
    auto* swatchRow = new QHBoxLayout;
    // The swatches' own margin of 2 keeps their centres 7 points apart
    // from edge to edge, as the circles are drawn.
    swatchRow->setSpacing(7 - 4);
    // A button group is exclusive by default, so checking one swatch unchecks the one before it.
    auto* group = new QButtonGroup(this);
    for (const QString& hex : TagEditorModel::tagAvailableColors()) {
        auto* swatch = new TagColorSwatch(hex, this);
        group->addButton(swatch);
        swatchRow->addWidget(swatch);
        m_swatches << swatch;
        // clicked and not toggled: refresh also checks swatches from code, and that must not
        // choose a colour again.
        connect(swatch, &QAbstractButton::clicked, this, [this, hex] { m_editor.chooseTagColor(hex); });
    }
    swatchRow->addStretch(1);
    makeRadioGroup(group->buttons());
    colorBlock->addLayout(swatchRow);
    layout->addLayout(colorBlock);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_add = new DSButton(u"Add"_s, DSButtonStyle::primary(false, DSButtonSize::small), this);
    m_add->setAccessibleName(u"Add"_s);
    buttonRow->addWidget(m_add);
    layout->addLayout(buttonRow);
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_editor.addNewTag(m_clipID); });

    connect(&m_editor, &TagEditorModel::changed, this, &AddTagPopoverContent::refresh);
    // Sets the swatches and the Add button from the editor's present state, before any change has
    // been signalled.
    refresh();
    // The popover opens with the cursor in the name, its first field.
    m_name->setFocus(Qt::PopupFocusReason);
}

// Brings the swatches and the Add button in line with the editor. The name field is left out on
// purpose: it is where the name comes from, and setText would move the cursor to the end while the
// user types.
void AddTagPopoverContent::refresh()
{
    // The order of the swatches does not matter. Qt ignores unchecking the checked button of an
    // exclusive group, so the old one clears when the new one is checked.
    for (TagColorSwatch* swatch : std::as_const(m_swatches))
        swatch->setChecked(m_editor.isSwatchSelected(swatch->hex()));
    m_add->setEnabled(m_editor.canAddNewTag());
}

void AddTagPopoverContent::paintEvent(QPaintEvent*)
{
    // Drawn on the popover's panel; alone (in pictures) on the same fill.
    if (parentWidget() && parentWidget()->isWindow() && parentWidget()->windowFlags().testFlag(Qt::Popup))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPopoverRadius);
    painter.fillPath(shape, pageCardFill().resolved(this));
    painter.strokePath(shape, QPen(Color::dsInkFaint().resolved(this), 1));
}

// ClipTagsSection.

ClipTagsSection::ClipTagsSection(MainDashboardModel& model, const QUuid& clipID, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_clipID(clipID)
    , m_editor(new TagEditorModel(model, this))
{
    setAccessibleName(u"Tags"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_addTag = new SectionAddButton(u"Add Tag"_s, this);
    layout->addLayout(sectionHeader(u"Tags"_s, m_addTag, this));

    // The button just asks the editor for the popover; the window itself is made in
    // followPopoverState when the change is signalled.
    connect(m_addTag, &QAbstractButton::clicked, m_editor, &TagEditorModel::openAddTagPopover);
    connect(m_editor, &TagEditorModel::changed, this, &ClipTagsSection::followPopoverState);
    connect(&m_model.manager(), &ClipboardManager::itemsChanged, this, &ClipTagsSection::refreshTags);
    refreshTags();
}

ClipTagsSection::~ClipTagsSection()
{
    // The popover is a child window: it goes with the section, and its
    // closing must not reach the editor that goes first.
    if (m_popover) {
        static_cast<AddTagPopoverWindow*>(m_popover.data())->detach();
        delete m_popover;
    }
}

QList<TagChip*> ClipTagsSection::chips() const
{
    // There is no body until the clip has been found in the store once. Searching the current body
    // alone leaves out the chips of an old one that still waits for its deletion.
    return m_body ? m_body->findChildren<TagChip*>() : QList<TagChip*>();
}

AddTagPopoverContent* ClipTagsSection::popoverContent() const
{
    // The cast holds because followPopoverState is the one place that fills `m_popover`, always
    // with this type.
    return m_popover ? static_cast<AddTagPopoverWindow*>(m_popover.data())->content() : nullptr;
}

void ClipTagsSection::refreshTags()
{
    const std::optional<ClipboardItem> clip = m_model.manager().storedItem(m_clipID);
    // The signal also comes for changes that leave these tags alone, and a rebuild would drop the
    // chips and any running slide. The test of `m_body` lets the first call through: an empty tag
    // list equals the initial `m_shownTags`, and “No tags yet.” would otherwise not be built.
    if (!clip || (m_body && clip->tags == m_shownTags))
        return;
    m_shownTags = clip->tags;
    // Noted by tag id before the old body goes: the new chips are new widgets, and the id is what
    // links them to the old ones.
    QHash<QUuid, QPoint> placesBefore;
    for (const TagChip* chip : chips())
        placesBefore.insert(chip->tag().id, chip->pos());
    if (m_body) {
        // Later: the chip whose button removed a tag is still in its click.
        layout()->removeWidget(m_body);
        // Hidden at once, since the body lives on until the event loop deletes it and would show
        // together with the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setAccessibleName(u"Tags of this clip"_s);
    if (m_shownTags.isEmpty()) {
        auto* box = new QVBoxLayout(m_body);
        box->setContentsMargins(0, 2, 0, 2);
        auto* none = new DSText(u"No tags yet."_s, systemFont(11), Color::tertiaryLabelColor(), m_body);
        none->setAccessibleName(u"No tags yet."_s);
        box->addWidget(none);
    } else {
        auto* flow = new TagFlowLayout(6, m_body);
        for (const ClipTag& tag : std::as_const(m_shownTags)) {
            auto* chip = new TagChip(tag, m_body);
            flow->addWidget(chip);
            connect(chip, &TagChip::removeRequested, this,
                    [this](const ClipTag& removed) { m_editor->removeTag(removed, m_clipID); });
        }
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
    // The first fill has no earlier places to slide from, and a hidden section needs no motion.
    if (isVisible() && !placesBefore.isEmpty())
        moveChipsFrom(placesBefore);
}

void ClipTagsSection::moveChipsFrom(const QHash<QUuid, QPoint>& placesBefore)
{
    // The chips that stay slide from where they stood to their new places,
    // in a spring (the quick ease-out under Reduce Motion).
    layout()->activate();
    // Both layouts run now instead of on the next pass of the event loop, because the new
    // positions are read below as the ends of the slide. The outer one goes first: it gives the
    // body the width in which the chips wrap.
    m_body->layout()->activate();
    struct Move {
        // Weak, as a rebuild during the slide deletes the chips.
        QPointer<TagChip> chip;
        QPoint from;
        QPoint to;
    };
    QList<Move> moves;
    for (TagChip* chip : chips()) {
        const auto before = placesBefore.constFind(chip->tag().id);
        // A new tag has no earlier place, and a chip that stays put has no way to go; both are
        // skipped. When the second of three chips in a row is removed, just the third one moves.
        if (before != placesBefore.cend() && *before != chip->pos())
            moves.append({chip, *before, chip->pos()});
    }
    if (moves.isEmpty())
        return;
    const Animation timing = Animation::springOrQuick(0.25, 0.8, reduceMotionNow());
    // Captures by value because the animation calls it long after this method has returned. A chip
    // going from x = 100 to 40 stands at 70 when the eased value is 0.5.
    const auto place = [moves, timing](qreal progress) {
        const qreal eased = timing.valueForProgress(progress);
        for (const Move& move : moves) {
            if (move.chip)
                move.chip->move(move.from + (move.to - move.from) * eased);
        }
    };
    // Puts the chips back where they stood before anything is painted; they would otherwise flash
    // at their new places first.
    place(0);
    // A child of the body whose chips it moves, so a rebuild ends the run along with them. It
    // counts evenly from 0 to 1; the curve comes from `timing` inside `place`.
    auto* run = new QVariantAnimation(m_body);
    run->setStartValue(0.0);
    run->setEndValue(1.0);
    // Keeps a timing of 0 from starting a run without any duration.
    run->setDuration(std::max(1, timing.durationMs));
    connect(run, &QVariantAnimation::valueChanged, m_body, [place](const QVariant& value) { place(value.toReal()); });
    run->start(QAbstractAnimation::DeleteWhenStopped);
}

void ClipTagsSection::followPopoverState()
{
    // The editor's changed signal also serves the swatches and the Add button, so this runs when
    // the popover is not concerned; nothing happens while flag and window agree.
    if (m_editor->isPopoverShown() && !m_popover) {
        const std::optional<ClipboardItem> clip = m_model.manager().storedItem(m_clipID);
        if (!clip)
            return;
        auto* window = new AddTagPopoverWindow(*m_editor, *clip, m_addTag);
        // The popover is a window of its own, so it is given the section's appearance explicitly,
        // before it is shown.
        setWidgetAppearance(*window, appearanceName(this));
        // Stored before show(), so that a change signalled in the meantime finds the window and
        // does not open a second one.
        m_popover = window;
        window->show();
        // The content asked for the focus while its window was still hidden; it is asked for again
        // now that the window shows.
        window->content()->nameField()->setFocus();
    } else if (!m_editor->isPopoverShown() && m_popover) {
        QWidget* window = m_popover;
        // Cleared before closing: close() hides the window, hideEvent calls the editor, and a
        // change signalled there can lead back here. With the pointer null, that second pass finds
        // nothing to do.
        m_popover.clear();
        window->close();
    }
}

QWidget* makeClipTagsSection(const ClipboardItem& clip, MainDashboardModel& dashboard)
{
    // Made without a parent, so the caller has to take it into its own widget tree or delete it.
    return new ClipTagsSection(dashboard, clip.id);
}

} // namespace pindra
