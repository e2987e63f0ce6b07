/*
 * Shows a search query as chips and editable text, and turns what the user does into new queries.
 * Typing, the clear button, a chip's remove button and handled keys all go through edit(), which
 * drops an unchanged query, shows a new one through display() and then emits queryChanged. A query
 * from the host goes straight to display(), so it is not echoed back. display() calls
 * rebuildChips() when the tokens differ, and chips whose token remains are reused. The field and
 * its magnifying glass blend between two looks with one shared focus transition.
 */
#include "search/views/SmartSearchField.h"

#include "search/views/SearchViewWidgets.h"
#include "ui/DSPanel.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace pindra {

// ---- SearchTokenIcon -------------------------------------------------------

SearchTokenIcon::SearchTokenIcon(const SearchToken& token, qreal size, AppIconLookup appIcons, QWidget* parent)
    : QWidget(parent)
    , m_token(token)
    , m_size(size)
{
    // Looked up once, for application tokens alone. An empty lookup leaves a null icon, for which
    // paint() falls back to the missing-app symbol.
    if (token.kind == SearchToken::Kind::app && appIcons)
        m_appIcon = appIcons(token.bundleID, token.text);
    // Rounded up so that a fractional size is not cut off: 13.5 gives a widget 14 wide, with the
    // icon drawn 13.5 wide from its top left.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SearchTokenIcon::paint(QPainter& painter, const QRectF& rect, const SearchToken& token, const QIcon& appIcon,
                            const QString& appearance)
{
    const qreal size = rect.width();
    const SearchTokenIconContent content = searchTokenIconContent(token, size);
    // The painter may belong to another view, so the clip and hints set below must not outlast
    // this call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!content.appIcon) {
        const qreal side = IconRegistry::sideForPointSize(content.symbolPointSize);
        const QRectF symbolRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        IconRegistry::paint(painter, symbolRect, content.symbol, Color::dsAccent().resolved(appearance));
    } else if (!appIcon.isNull()) {
        const QPainterPath shape = continuousRoundedRect(rect, appIconCornerRadius(size));
        // Painted before the clip is set, which would cut away the part of the shadow outside the
        // shape.
        paintShadow(painter, shape, DSShadow{Color::black().opacity(0.12), 1, 0.5}, appearance);
        painter.setClipPath(shape);
        // At a ratio of 2, a 16 by 16 icon is requested with 32 by 32 device pixels, so it stays
        // sharp. The empty source rectangle below means the whole pixmap.
        const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(rect, appIcon.pixmap(rect.size().toSize(), ratio), QRectF());
    } else {
        const qreal side = IconRegistry::sideForPointSize(size * 0.75);
        const QRectF symbolRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        IconRegistry::paint(painter, symbolRect, missingAppSymbol, missingAppIconColor().resolved(appearance));
    }
    painter.restore();
}

void SearchTokenIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_token, m_appIcon, appearanceName(this));
}

// ---- SearchTokenChip -------------------------------------------------------

SearchTokenChip::SearchTokenChip(const SearchToken& token, std::function<void()> onRemove, AppIconLookup appIcons,
                                 QWidget* parent)
    : QWidget(parent)
    , m_token(token)
    , m_appear(new Transition(this))
{
    const SearchTokenChipMetrics metrics = searchTokenChipMetrics(bool(onRemove));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics.leading, 0, metrics.trailing, 0);
    layout->setSpacing(metrics.spacing);
    layout->addWidget(new SearchTokenIcon(token, metrics.iconSize, std::move(appIcons), this));
    layout->addWidget(new DSText(token.label(), systemFont(11, QFont::DemiBold), Color::labelColor(), this));
    if (onRemove) {
        auto* button = new SymbolButton(QStringLiteral("xmark"), 7.5, Color::secondaryLabelColor(), QSize(12, 12),
                                        this);
        // Asked again at each paint, so the circle follows m_hovering without being told of a
        // change.
        button->setBackground([this] { return chipRemoveFill(m_hovering); });
        button->setAccessibleName(removeChipText(token));
        // The callback is moved into the connection, so onRemove must not be used after this.
        // Later code tests m_removeButton instead.
        connect(button, &QAbstractButton::clicked, this, [remove = std::move(onRemove)] { remove(); });
        layout->addWidget(button);
        m_removeButton = button;
    }
    setFixedHeight(metrics.height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_effect = new GrowEffect(m_appear, 0.85, this);
    setGraphicsEffect(m_effect);
    // At rest the chip draws itself: inside a card that casts a shadow, a
    // resting effect kept drawing it where it first stood.
    m_effect->setEnabled(false);
}

// The effect is switched on only for the length of the animation, then the chip goes back to
// drawing itself.
void SearchTokenChip::appear()
{
    const Animation animation = Animation::dsResponsive();
    m_effect->setEnabled(true);
    m_appear->start(animation);
    // If leave() was called while the chip was still growing, this timer fires during the
    // fade-out. Without the m_leaving test it would switch the effect off and the chip would
    // reappear at full size.
    QTimer::singleShot(animation.durationMs, this, [this] {
        if (!m_leaving)
            m_effect->setEnabled(false);
    });
}

void SearchTokenChip::leave()
{
    // This also covers the child widgets. Disabling the button as well makes a click() from code
    // do nothing, so a leaving chip cannot ask for its removal twice.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_removeButton != nullptr)
        m_removeButton->setEnabled(false);
    const Animation animation = Animation::dsResponsive();
    m_leaving = true;
    m_effect->setEnabled(true);
    m_effect->setLeaving(true);
    m_appear->start(animation);
    // Deletion waits as long as the animation lasts. The destroyed signal that follows is what
    // rebuildChips() counts on to hide an empty row.
    QTimer::singleShot(animation.durationMs, this, &QObject::deleteLater);
}

QSize SearchTokenChip::sizeHint() const
{
    return QSize(layout()->sizeHint().width(), searchTokenChipMetrics(m_removeButton != nullptr).height);
}

void SearchTokenChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF box(rect());
    painter.fillPath(capsulePath(box), Color::dsAccentTint().resolved(appearance));
    const qreal width = 0.8;
    // A pen straddles its path, so the path moves in by half the width, 0.4 on each side, and the
    // whole line stays inside the widget.
    painter.strokePath(capsulePath(box.adjusted(width / 2, width / 2, -width / 2, -width / 2)),
                       QPen(Color::dsAccent().opacity(0.22).resolved(appearance), width));
}

void SearchTokenChip::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    // Repaints the remove button too, as it lies within the chip's area, and with it the circle
    // that depends on m_hovering.
    update();
    QWidget::enterEvent(event);
}

void SearchTokenChip::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- SmartSearchField ------------------------------------------------------

// The magnifying glass, in the field's current glyph colour.
class SmartSearchField::Glyph : public QWidget {
public:
    explicit Glyph(SmartSearchField* field)
        : QWidget(field)
        , m_field(field)
    {
        const int side = int(std::ceil(IconRegistry::sideForPointSize(11)));
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        // The same two looks and the same progress as in the field's own paintEvent(), so the
        // glass and the border change colour together.
        const QColor to = searchFieldLook(m_field->m_focused).glyph.resolved(appearance);
        const QColor from = m_field->m_fromLook.glyph.resolved(appearance);
        IconRegistry::paint(painter, QRectF(rect()), QStringLiteral("magnifyingglass"),
                            mixColors(from, to, m_field->m_focusTransition->value()));
    }

private:
    SmartSearchField* m_field;
};

// The row of chips, each at its full width. It may be squeezed below that
// (the last chips are clipped, never compressed) so the text keeps its
// minimum width.
class SmartSearchField::ChipBox : public QWidget {
public:
    using QWidget::QWidget;

    // The list does not own the chips; they are child widgets of the box. A chip that is fading
    // out is no longer in the list, so place() leaves it where it stands.
    void setChips(const QList<SearchTokenChip*>& chips)
    {
        m_chips = chips;
        updateGeometry();
        // Needed even after updateGeometry(): if the box keeps its size, no resize event comes to
        // place the new chips.
        place();
    }

    QSize sizeHint() const override
    {
        int width = 0;
        for (const SearchTokenChip* chip : m_chips)
            width += chip->sizeHint().width();
        // Spacing goes between chips only: widths of 60, 80 and 50 give 190 + 4 × 2 = 198. Without
        // the test an empty row would come out at -4.
        if (!m_chips.isEmpty())
            width += chipSpacing * int(m_chips.size() - 1);
        return QSize(width, searchTokenChipMetrics(true).height);
    }
    QSize minimumSizeHint() const override { return QSize(0, searchTokenChipMetrics(true).height); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static constexpr int chipSpacing = 4;

    // Chips run on past the right edge when the box is squeezed, and the box clips them as their
    // parent. Chips 60 and 80 wide stand at x 0 and 64, whatever the width of the box.
    void place()
    {
        int x = 0;
        for (SearchTokenChip* chip : std::as_const(m_chips)) {
            const QSize size = chip->sizeHint();
            chip->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            x += size.width() + chipSpacing;
        }
    }

    QList<SearchTokenChip*> m_chips;
};

// The text entry: a plain line edit whose colours follow the appearance.
class SmartSearchField::TextEdit : public QLineEdit {
public:
    explicit TextEdit(QWidget* parent)
        : QLineEdit(parent)
    {
        setFont(systemFont(13));
        setFrame(false);
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
        setMinimumWidth(searchFieldTextMinimumWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Asks only for its minimum: the chips take their width first and the
    // text grows into whatever room is left.
    QSize sizeHint() const override { return QSize(searchFieldTextMinimumWidth, QLineEdit::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QString appearance = appearanceName(this);
        const QColor text = Color::labelColor().resolved(appearance);
        const QColor prompt = Color::tertiaryLabelColor().resolved(appearance);
        // Setting a palette causes another repaint, so it is done only when a colour has really
        // changed, and before the base class paints with it.
        if (palette().color(QPalette::Text) != text || palette().color(QPalette::PlaceholderText) != prompt) {
            QPalette colors = palette();
            colors.setColor(QPalette::Text, text);
            colors.setColor(QPalette::PlaceholderText, prompt);
            setPalette(colors);
        }
        QLineEdit::paintEvent(event);
    }
};

// Both ends of the focus blend start as the unfocused look, so the first paint is right whatever
// value the idle transition reports.
SmartSearchField::SmartSearchField(const QString& placeholder, int height, const std::optional<QString>& shortcutHint,
                                   QWidget* parent)
    : QWidget(parent)
    , m_placeholder(placeholder)
    , m_shortcutHint(shortcutHint)
    , m_fromLook(searchFieldLook(false))
    , m_focusTransition(new Transition(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(searchFieldPadding, 0, searchFieldPadding, 0);
    layout->setSpacing(searchFieldSpacing);

    m_glyph = new Glyph(this);
    layout->addWidget(m_glyph);

    // Chips give up room first: the row may be squeezed (and clipped), the
    // text never below its minimum.
    m_chipBox = new ChipBox(this);
    m_chipBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(m_chipBox);

    m_lineEdit = new TextEdit(this);
    layout->addWidget(m_lineEdit, 1);

    m_clearButton = new SymbolButton(QStringLiteral("xmark.circle.fill"), 11, Color::tertiaryLabelColor(),
                                     QSize(16, 16), this);
    m_clearButton->setAccessibleName(clearSearchText);
    layout->addWidget(m_clearButton);
    if (m_shortcutHint) {
        m_keycap = new DSKeycap(searchFieldHintText(*m_shortcutHint), this);
        layout->addWidget(m_keycap);
    }

    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_lineEdit->installEventFilter(this);
    // textEdited fires for the user's changes but not for setText(), so text set by display() does
    // not come back as an edit. Copying m_query keeps the tokens while the text changes.
    connect(m_lineEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        SearchQuery edited = m_query;
        edited.text = text;
        edit(edited);
    });
    connect(m_clearButton, &QAbstractButton::clicked, this, &SmartSearchField::clear);
    // Comes last because display() uses the line edit, the clear button and the key cap.
    display(m_query);
}

// Child widgets are deleted by the QWidget destructor, when m_chips is already gone. The handler
// connected in rebuildChips() would then read a destroyed list.
SmartSearchField::~SmartSearchField()
{
    // Chips still fading out go with the field and must not report back to it.
    for (SearchTokenChip* chip : m_chipBox->findChildren<SearchTokenChip*>())
        disconnect(chip, nullptr, this, nullptr);
}

void SmartSearchField::setQuery(const SearchQuery& query)
{
    display(query);
}

void SmartSearchField::setSuggestions(const QList<SearchToken>& suggestions)
{
    m_suggestions = suggestions;
}

void SmartSearchField::setPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    m_lineEdit->setPlaceholderText(searchFieldPrompt(m_query, m_placeholder));
}

void SmartSearchField::setAppIconProvider(AppIconLookup appIcons)
{
    m_appIcons = std::move(appIcons);
    const QList<SearchToken> tokens = m_query.tokens;
    // Rebuilt from scratch so every chip asks the new provider.
    m_query.tokens.clear();
    // With no tokens to match, this pass retires all the chips and the next one builds new ones.
    // Neither emits queryChanged.
    rebuildChips();
    m_query.tokens = tokens;
    rebuildChips();
}

void SmartSearchField::setFocused(bool focused)
{
    if (focused)
        m_lineEdit->setFocus(Qt::OtherFocusReason);
    else
        m_lineEdit->clearFocus();
}

void SmartSearchField::clear()
{
    edit(clearedQuery());
}

void SmartSearchField::edit(const SearchQuery& query)
{
    if (query == m_query)
        return;
    // Shown before the signal goes out, so a listener that reads query() or chips() already finds
    // the new state.
    display(query);
    Q_EMIT queryChanged(m_query);
}

void SmartSearchField::display(const SearchQuery& query)
{
    // Compared before m_query is overwritten, or the difference would be lost.
    const bool chipsChanged = m_query.tokens != query.tokens;
    m_query = query;
    // setText() moves the cursor to the end. Skipping it when the text already matches lets the
    // user type in the middle of a word.
    if (m_lineEdit->text() != query.text)
        m_lineEdit->setText(query.text);
    m_lineEdit->setPlaceholderText(searchFieldPrompt(query, m_placeholder));
    // A single value decides both, so the clear button and the key cap are not shown together.
    const SearchFieldTrailing trailing = searchFieldTrailing(query, m_shortcutHint);
    m_clearButton->setVisible(trailing == SearchFieldTrailing::clearButton);
    if (m_keycap != nullptr)
        m_keycap->setVisible(trailing == SearchFieldTrailing::shortcutHint);
    if (chipsChanged)
        rebuildChips();
}

// Works in two passes: the first splits the old chips into kept and leaving, the second walks the
// tokens in order and takes a kept chip or makes a new one. With chips A, B, C and tokens C, A, D,
// chip B leaves, C and A change places and only D is new. Of two chips with equal tokens just the
// first is kept.
void SmartSearchField::rebuildChips()
{
    QList<SearchTokenChip*> kept;
    for (SearchTokenChip* chip : std::as_const(m_chips)) {
        if (m_query.tokens.contains(chip->token())
            && !std::any_of(kept.begin(), kept.end(),
                            [chip](SearchTokenChip* k) { return k->token() == chip->token(); })) {
            kept.append(chip);
        } else {
            // Never at once: the chip may be removing itself from its own button.
            if (isVisible()) {
                // The row stays while its last chips fade out.
                ++m_leavingChips;
                // Runs when the chip is finally deleted and looks at m_chips as it is by then, so
                // a chip added during the fade keeps the row visible.
                connect(chip, &QObject::destroyed, this, [this] {
                    --m_leavingChips;
                    m_chipBox->setVisible(!m_chips.isEmpty() || m_leavingChips > 0);
                });
                chip->leave();
            } else {
                // A hidden field has no fade to show. The chip is hidden at once, since
                // deleteLater() only acts when control returns to the event loop.
                chip->hide();
                chip->deleteLater();
            }
        }
    }
    m_chips.clear();
    for (const SearchToken& token : std::as_const(m_query.tokens)) {
        auto found = std::find_if(kept.begin(), kept.end(),
                                  [&](SearchTokenChip* chip) { return chip->token() == token; });
        SearchTokenChip* chip = nullptr;
        if (found != kept.end()) {
            chip = *found;
            // Taken out so that a token listed twice gets a second widget instead of the same chip
            // appearing twice in the row.
            kept.erase(found);
        } else {
            // The token is captured by value, but m_query is read at the click, so edits made
            // since the chip was built are kept.
            chip = new SearchTokenChip(
                token, [this, token] { edit(removingToken(m_query, token)); }, m_appIcons, m_chipBox);
            if (isVisible())
                chip->appear();
        }
        // A child added to a parent that is already visible stays hidden until it is shown.
        chip->show();
        m_chips.append(chip);
    }
    m_chipBox->setChips(m_chips);
    m_chipBox->setVisible(!m_chips.isEmpty() || m_leavingChips > 0);
}

void SmartSearchField::setFocusedState(bool focused)
{
    if (focused == m_focused)
        return;
    // Must be read while m_focused still holds the old state. On gaining focus this stores the
    // unfocused look, and painting then blends towards the focused one.
    m_fromLook = searchFieldLook(m_focused);
    m_focused = focused;
    m_focusTransition->start(Animation::dsQuick());
    m_glyph->update();
    Q_EMIT focusChanged(focused);
}

bool SmartSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lineEdit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setFocusedState(true);
            break;
        case QEvent::FocusOut:
            setFocusedState(false);
            break;
        // The filter sees keys before the line edit does, Tab included, which would otherwise move
        // the focus. A key may change the query without being consumed; it then still reaches the
        // line edit.
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const SearchFieldKeyOutcome outcome = searchFieldKey(m_query, m_focused, m_suggestions, key->key(),
                                                                 key->modifiers());
            if (outcome.query)
                edit(*outcome.query);
            if (outcome.consumed)
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SmartSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const SearchFieldLook to = searchFieldLook(m_focused);
    const qreal progress = m_focusTransition->value();
    const QColor fill = mixColors(m_fromLook.fill.resolved(appearance), to.fill.resolved(appearance), progress);
    const QColor stroke = mixColors(m_fromLook.stroke.resolved(appearance), to.stroke.resolved(appearance), progress);
    // Widths of 1 and 2 would give 1.5 at half progress. The stroke's path is inset by half of
    // this and its corner radius shrinks by the same amount, so the line's outer edge follows the
    // corner of the fill.
    const qreal width = m_fromLook.strokeWidth + (to.strokeWidth - m_fromLook.strokeWidth) * progress;
    const QRectF box(rect());
    painter.fillPath(continuousRoundedRect(box, searchFieldCornerRadius), fill);
    // Stroked inside the edge.
    painter.strokePath(continuousRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2),
                                             searchFieldCornerRadius - width / 2),
                       QPen(stroke, width));
}

} // namespace pindra
