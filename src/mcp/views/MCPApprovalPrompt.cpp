/*
 * Lays out one approval request as a card and passes the user's decision to the callback given at
 * construction. The constructor builds the parts that stay, then calls setContent, which fills in
 * the texts and can be called again for each change, such as a new countdown. Only a change of
 * client or of isWrite makes it rebuild the buttons. Texts that are too long go through
 * setFitting, which shortens the client's words until the lines fit. Buttons and keys answer
 * through the same m_onAnswer.
 */
#include "mcp/views/MCPApprovalPrompt.h"

#include "ui/ClampedText.h"
#include "ui/DSButtons.h"
#include "content/Graphemes.h"
#include "ui/DSLabels.h"
#include "ui/DSPanel.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QShortcut>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pindra {

namespace {

// A widget that paints one text of its own and lays out again when it changes.
class TextWidget : public QWidget {
public:
    using QWidget::QWidget;

    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        // An unchanged text costs no new layout or repaint.
        if (text == m_text)
            return;
        m_text = text;
        // The size hint of a subclass can depend on the text, so the layout has to ask for it
        // again.
        updateGeometry();
        update();
    }

protected:
    QString m_text;
};

// The text with its longest isolated run (a text the client supplied, set
// between U+2068 and U+2069) one character shorter and ending in "…"; the
// same text when no run can give way.
QString withLongestIsolateShortened(const QString& text)
{
    qsizetype bestStart = -1;
    // Starting at 0 with a strict comparison below means an empty run is never chosen, and the
    // first of several equally long runs wins.
    qsizetype bestLength = 0;
    for (qsizetype start = text.indexOf(QChar(0x2068)); start >= 0; start = text.indexOf(QChar(0x2068), start + 1)) {
        const qsizetype end = text.indexOf(QChar(0x2069), start + 1);
        // An opening mark without a closing one ends the search; the runs found before it still
        // count.
        if (end < 0)
            break;
        // Counts the UTF-16 units between the marks. With the opening mark at 5 and the closing
        // one at 12, the run starts at 6 and is 6 long.
        if (end - start - 1 > bestLength) {
            bestStart = start + 1;
            bestLength = end - start - 1;
        }
    }
    if (bestStart < 0)
        return text;
    // Split into whole graphemes, so that cutting one off never leaves half of an emoji or a
    // letter without its accent.
    QStringList characters = graphemes(text.mid(bestStart, bestLength));
    // Takes off the ellipsis of an earlier pass before cutting, so they don't pile up: "Abcd"
    // becomes "Abc…", then "Ab…", then "A…", then "…".
    if (!characters.isEmpty() && characters.last() == QStringLiteral("\u2026"))
        characters.removeLast();
    // A run that is down to its ellipsis has nothing more to give. Returning the same text tells
    // setFitting to stop.
    if (characters.isEmpty())
        return text;
    characters.removeLast();
    return text.left(bestStart) + characters.join(QString()) + QChar(0x2026) + text.mid(bestStart + bestLength);
}

// Sets `text` on `view`, shortening what the client supplied until the
// whole of it fits in the view's lines at `width`: the card's own words
// after a long name or query are never the ones cut.
void setFitting(ClampedText* view, int maxLines, int width, QString text,
                const std::function<QString(const QString&)>& compose)
{
    // Each pass either returns or goes on with a text that gave up a character, so the loop ends.
    // Only `text` is shortened; `compose` then puts the card's own words around it.
    for (;;) {
        const QString composed = compose(text);
        view->setText(composed);
        // Measured from the view's font and the given width, not from the view's present size, so
        // it also works before the first layout.
        if (clampedLines(composed, view->font(), width, 0).size() <= maxLines)
            return;
        const QString shorter = withLongestIsolateShortened(text);
        // Nothing can give way any more, so the view keeps the last composed text even though it
        // takes more lines than allowed. A text without isolated runs ends here after one pass.
        if (shorter == text)
            return;
        text = shorter;
    }
}

} // namespace

// The seconds left, each digit in a cell of the widest digit, so the text
// keeps its width as it counts down.
class MCPApprovalPrompt::CountdownText : public TextWidget {
public:
    explicit CountdownText(QWidget* parent = nullptr)
        : TextWidget(parent)
    {
        setFont(systemFont(10, QFont::Medium));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Fixed both ways, so the row gives the text the size of its hint and no more.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounded up, so a width such as 17.2 becomes 18 and the last character is not clipped.
        return QSize(int(std::ceil(width(metrics))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Color::tertiaryLabelColor().resolved(this));
        const QFontMetricsF metrics(font());
        const qreal cell = digitWidth(metrics);
        qreal x = 0;
        const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        for (const QChar c : m_text) {
            const qreal advance = c.isDigit() ? cell : metrics.horizontalAdvance(c);
            // Centres a digit in its cell: a "1" that is 4 wide in a cell of 6 starts 1 further
            // right, and x still moves on by 6. Other characters take their own width, so their
            // shift is 0.
            painter.drawText(QPointF(x + (advance - metrics.horizontalAdvance(c)) / 2, baseline), QString(c));
            x += advance;
        }
    }

private:
    // Digits can differ in width in a proportional font, so all ten are measured for the present
    // font.
    static qreal digitWidth(const QFontMetricsF& metrics)
    {
        qreal widest = 0;
        for (char digit = '0'; digit <= '9'; ++digit)
            widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
        return widest;
    }
    // Must add up the same advances that paintEvent uses, or the painted text would no longer
    // match the size hint.
    qreal width(const QFontMetricsF& metrics) const
    {
        qreal total = 0;
        for (const QChar c : m_text)
            total += c.isDigit() ? digitWidth(metrics) : metrics.horizontalAdvance(c);
        return total;
    }
};

// The application's icon with the sparkles badge over its bottom trailing
// corner, which reaches 3 points past the icon.
class MCPApprovalPrompt::Icon : public QWidget {
public:
    static constexpr int kSide = 34;
    static constexpr int kBadge = 16;
    static constexpr int kBadgeOffset = 3;

    explicit Icon(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        // The widget is 34 + 3 = 37 on each side, to leave room for the part of the badge that
        // sticks out; a widget's painting is clipped to its own bounds.
        setFixedSize(kSide + kBadgeOffset, kSide + kBadgeOffset);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintOwnAppIcon(painter, QRectF(0, 0, kSide, kSide), this);
        // The badge starts at 34 - 16 + 3 = 21 and ends at 37, exactly at the widget's far edges.
        const QRectF badge(kSide - kBadge + kBadgeOffset, kSide - kBadge + kBadgeOffset, kBadge, kBadge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::dsViolet().resolved(this));
        painter.drawEllipse(badge);
        const qreal glyph = IconRegistry::sideForPointSize(9);
        IconRegistry::paint(painter,
                            QRectF(badge.center().x() - glyph / 2, badge.center().y() - glyph / 2, glyph, glyph),
                            QStringLiteral("sparkles"), Qt::white);
    }
};

namespace {

// The rounded well behind the summary.
class SummaryWell : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), Color::dsSubtleFill().resolved(this));
    }
};

// Maps the content's style to a small button of the design system. The secondary case leaves the
// switch for the last return, so a value outside the list also gets a secondary button. Without a
// default case, a compiler can warn when a new style is not handled.
DSButtonStyle styleOf(MCPApprovalPromptContent::ButtonStyle style)
{
    switch (style) {
    case MCPApprovalPromptContent::ButtonStyle::ghost:
        return DSButtonStyle::ghost(DSButtonSize::small);
    case MCPApprovalPromptContent::ButtonStyle::primary:
        return DSButtonStyle::primary(false, DSButtonSize::small);
    case MCPApprovalPromptContent::ButtonStyle::secondary:
        break;
    }
    return DSButtonStyle::secondary(false, DSButtonSize::small);
}

} // namespace

MCPApprovalPrompt::MCPApprovalPrompt(const MCPApprovalPromptContent& content,
                                     std::function<void(MCPApprovalDecision)> onAnswer, QWidget* parent)
    : QWidget(parent)
    , m_onAnswer(std::move(onAnswer))
{
    setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    // The icon's widget is 3 wider than the icon itself, so a spacing of 7 leaves the intended 10
    // between the icon and the titles.
    header->setSpacing(10 - Icon::kBadgeOffset);
    header->addWidget(new Icon(this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    // Makes a text whose height follows from its width: the vertical policy is fixed, but the
    // layout asks for the height that the wrapped lines need. The text starts empty and setContent
    // fills it.
    const auto clamped = [](const QFont& font, int maxLines, QWidget* parent) {
        auto* text = new ClampedText(QString(), font, Color::labelColor(), maxLines, parent);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        text->setSizePolicy(policy);
        return text;
    };
    m_title = clamped(systemFont(13, QFont::DemiBold), kTitleLines, this);
    m_waiting = new DSText(QString(), systemFont(11), Color::tertiaryLabelColor(), this);
    titles->addWidget(m_title);
    titles->addWidget(m_waiting, 0, Qt::AlignLeft);
    header->addLayout(titles, 1);
    stack->addLayout(header);

    auto* well = new SummaryWell(this);
    auto* wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(10, 10, 10, 10);
    m_summary = clamped(systemFont(12, QFont::Medium), kSummaryLines, well);
    wellLayout->addWidget(m_summary);
    stack->addWidget(well);

    auto* reassurance = new QHBoxLayout;
    reassurance->setSpacing(4);
    m_reassuranceIcon = new SymbolView(QString(), 11, Color::tertiaryLabelColor(), this);
    m_reassuranceIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_reassurance = new DSText(QString(), systemFont(11), Color::tertiaryLabelColor(), this);
    reassurance->addWidget(m_reassuranceIcon, 0, Qt::AlignVCenter);
    reassurance->addWidget(m_reassurance, 0, Qt::AlignVCenter);
    reassurance->addStretch(1);
    stack->addLayout(reassurance);

    m_buttonRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Made once and kept through every rebuild of the buttons. It is not added to the row here,
    // because rebuildButtons decides its place.
    m_countdown = new CountdownText(m_buttonRow);
    stack->addWidget(m_buttonRow);

    // The keys act once the user has clicked into the card's window.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape gives the same answer as a click on a button that carries the deny decision.
    connect(cancel, &QShortcut::activated, this, [this] { m_onAnswer(MCPApprovalDecision::deny); });
    // Qt tells the main Return key from Enter on the keypad, so each needs its own shortcut. Both
    // allow this one request only.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* accept = new QShortcut(QKeySequence(key), this);
        connect(accept, &QShortcut::activated, this, [this] { m_onAnswer(MCPApprovalDecision::allowOnce); });
    }

    m_content.isWrite = !content.isWrite; // so the buttons are built
    setContent(content);
}

void MCPApprovalPrompt::setContent(const MCPApprovalPromptContent& content)
{
    // Compared before m_content is overwritten below; afterwards the two would always be equal. A
    // new countdown or summary alone keeps the buttons, so one that is being pressed or has the
    // focus is not replaced under the user.
    const bool rebuild = m_buttons.isEmpty() || content.isWrite != m_content.isWrite
                         || content.client != m_content.client;
    m_content = content;
    // Shortens the name in a copy of the content and lets title() build the whole line around it.
    // m_content keeps the full name, so the next call compares like with like. Capturing by
    // reference is enough, since the function is called only while setFitting runs.
    setFitting(m_title, kTitleLines, kTitleWidth, content.client, [&content](const QString& client) {
        MCPApprovalPromptContent shown = content;
        shown.client = client;
        return shown.title();
    });
    m_waiting->setText(content.waitingLine());
    // Shown verbatim: a summary is never looked up as a localised text.
    setFitting(m_summary, kSummaryLines, kSummaryWidth, content.summary,
               [](const QString& summary) { return summary; });
    m_reassuranceIcon->setSymbol(content.reassuranceSymbol());
    m_reassurance->setText(content.reassurance());
    m_countdown->setText(content.countdown());
    // Comes after m_content is set, because rebuildButtons reads the button list from it.
    if (rebuild)
        rebuildButtons();
}

void MCPApprovalPrompt::rebuildButtons()
{
    auto* row = static_cast<QHBoxLayout*>(m_buttonRow->layout());
    for (DSButton* button : std::as_const(m_buttons)) {
        row->removeWidget(button);
        // Deleted later, not at once: the answer to a click can lead back here while that button
        // is still emitting its signal.
        button->deleteLater();
    }
    m_buttons.clear();
    // Removes the remaining entries, which are the countdown's and the stretch. takeAt hands over
    // the layout item, and deleting that leaves the countdown widget alive as a child of the row.
    while (row->count() > 0)
        delete row->takeAt(0);

    const QList<MCPApprovalPromptContent::Button> buttons = m_content.buttons();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto& spec = buttons[i];
        auto* button = new DSButton(spec.text, styleOf(spec.style), m_buttonRow);
        if (!spec.help.isEmpty())
            button->setToolTip(spec.help);
        // Copied for the lambda, because `spec` refers into a list that ends with this function
        // while the button lives on.
        const MCPApprovalDecision decision = spec.decision;
        connect(button, &QAbstractButton::clicked, this, [this, decision] { m_onAnswer(decision); });
        m_buttons.append(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
        // With three buttons the row reads: first button, countdown, stretch, second button, third
        // button. The countdown enters the row only here, along with the first button.
        if (i == 0) {
            // The countdown right of "Deny", then the space that pushes the rest right.
            row->addWidget(m_countdown, 0, Qt::AlignVCenter);
            row->addStretch(1);
        }
    }
}

QString MCPApprovalPrompt::countdownText() const
{
    return m_countdown->text();
}

// Reads the label, not m_content, so a client name that was shortened to fit is returned in its
// shortened form.
QString MCPApprovalPrompt::titleText() const
{
    return m_title->text();
}

QString MCPApprovalPrompt::waitingText() const
{
    return m_waiting->text();
}

} // namespace pindra
