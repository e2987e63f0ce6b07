/*
 * Builds the form for editing one snippet and keeps it in step with a SnippetEditorModel, which
 * holds the draft. An edit in a widget goes to a model setter; the model's draftChanged signal
 * leads to refresh(), which writes the draft, the tips and the preview back into the widgets.
 * refresh() does not feed its own writes back to the model: it skips text that is already equal
 * and blocks signals where a programmatic change would send them. The constructor creates the
 * widgets and connects them before it loads the draft, since refresh() needs them in place.
 */
#include "snippets/views/SnippetEditor.h"

#include "ui/ClampedText.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DSTextField.h"
#include "ui/FocusRing.h"
#include "ui/IconRegistry.h"
#include "ui/PageParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pindra {

namespace {

// A numbered step: the number in a small accent circle, then the title.
class StepTitle : public QWidget {
public:
    StepTitle(int number, const QString& title, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* badge = new TextChip(QString::number(number), systemFont(11, QFont::Bold), Color::white(),
                                   Color::dsAccent(), 0, 0, 9.0, this);
        // The fixed side of 18 goes with the 9.0 passed above: a corner radius of half the side
        // makes the circle, so change both together.
        badge->setFixedSize(18, 18);
        layout->addWidget(badge);
        auto* text = new PageText(title, systemFont(13, QFont::DemiBold), Color::labelColor(), this);
        layout->addWidget(text, 1);
        // Gives assistive technology the number and the title as one phrase, such as "Step 1: Pick
        // a short shortcut".
        setAccessibleName(QStringLiteral("Step %1: %2").arg(number).arg(title));
    }
};

// One group of the form: an optional header, a card holding the content, an
// optional footer under it.
QWidget* formSection(QWidget* header, QWidget* content, QWidget* footer, QWidget* parent)
{
    // Header and footer may be null, but content must not be. The widgets can arrive without a
    // parent: they end up under the returned section, which then deletes them along with itself.
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (header) {
        auto* headerRow = new QHBoxLayout;
        headerRow->setContentsMargins(4, 0, 0, 0);
        headerRow->addWidget(header);
        // Adding the row to the section's layout also makes the section the parent of the header
        // inside it.
        layout->addLayout(headerRow);
    }
    auto* card = CardSurface::borderedCard(10, section);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 10, 12, 10);
    content->setParent(card);
    cardLayout->addWidget(content);
    layout->addWidget(card);
    if (footer) {
        auto* footerRow = new QHBoxLayout;
        footerRow->setContentsMargins(4, 0, 0, 0);
        footer->setParent(section);
        footerRow->addWidget(footer);
        layout->addLayout(footerRow);
    }
    return section;
}

// The Insert menu's button, a plain tool button that carries the design
// system's ring while it has the keyboard's focus.
class InsertButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the ring lies on top of the button. Its painter is
        // finished by the time the one below opens, as a widget allows only one active painter at
        // a time.
        QToolButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        paintFocusRing(painter, FocusRingShape::rounded(QRectF(rect()), 6), appearanceName(this));
    }
};

PageText* footerText(const QString& text, QWidget* parent)
{
    auto* label = new PageText(text, systemFont(11), Color::secondaryLabelColor(), parent);
    // Footers can be long sentences, so they wrap instead of forcing the form wider.
    label->setWrapping(true);
    return label;
}

void setTextKeepingCursor(QLineEdit* field, const QString& text)
{
    // QLineEdit::setText moves the cursor to the end. Text the user has just typed comes back from
    // the model equal, and skipping it lets them go on typing in the middle of a word.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

SnippetEditor::SnippetEditor(SnippetEditorModel::Dependencies deps, const QUuid& snippetID,
                             std::function<void(const Snippet&)> onDelete, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(deps), snippetID)
    , m_onDelete(std::move(onDelete))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget;
    outer->addWidget(pageScrollArea(form, this));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(18);

    // 1. Name and switch.
    auto* nameRow = new QWidget;
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 4, 0, 4);
    nameLayout->setSpacing(12);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    m_name = new QLineEdit(nameRow);
    m_name->setFrame(false);
    m_name->setPlaceholderText(QStringLiteral("Name this snippet"));
    m_name->setAccessibleName(QStringLiteral("Snippet name"));
    m_name->setFont(systemFont(17, QFont::DemiBold));
    m_name->setTextMargins(5, 0, 5, 0);
    setClearBase(m_name);
    // The field has no frame of its own, so the ring is what shows that it has the keyboard's
    // focus.
    addFocusRingOverlay(m_name);
    nameColumn->addWidget(m_name);
    m_usage = new PageText(QString(), systemFont(11), Color::secondaryLabelColor(), nameRow);
    nameColumn->addWidget(m_usage);
    nameLayout->addLayout(nameColumn, 1);
    m_state = new PageText(QString(), systemFont(13), Color::secondaryLabelColor(), nameRow);
    // Keeps the state word at its own size; the name column has the stretch and takes the
    // remaining width.
    m_state->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameLayout->addWidget(m_state);
    m_switch = new DSSwitch(nameRow);
    // The switch has no text of its own next to it that names it, so a screen reader needs this.
    m_switch->setAccessibleName(QStringLiteral("Snippet on"));
    nameLayout->addWidget(m_switch);
    layout->addWidget(formSection(nullptr, nameRow, nullptr, form));

    // 2. Abbreviation.
    auto* abbreviationRow = new QWidget;
    auto* abbreviationLayout = new QHBoxLayout(abbreviationRow);
    abbreviationLayout->setContentsMargins(0, 0, 0, 0);
    abbreviationLayout->setSpacing(10);
    abbreviationLayout->addWidget(new PageText(QStringLiteral("When I type"), systemFont(13), Color::labelColor()));
    m_abbreviation = new DSTextField(QStringLiteral(";addr"), QStringLiteral("Shortcut"), abbreviationRow);
    m_abbreviation->setFont(monospacedSystemFont(13, QFont::DemiBold));
    m_abbreviation->setFixedWidth(160);
    abbreviationLayout->addWidget(m_abbreviation);
    auto* inAnyApp = new PageText(QStringLiteral("in any app…"), systemFont(13), Color::secondaryLabelColor());
    inAnyApp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    abbreviationLayout->addWidget(inAnyApp);
    // Takes the leftover width, so the field and the words around it stay together on the left.
    abbreviationLayout->addStretch(1);
    // Created empty, like the other footers and the usage line; refresh() fills in the text.
    // formSection gives it a parent.
    m_tip = footerText(QString(), nullptr);
    layout->addWidget(
        formSection(new StepTitle(1, QStringLiteral("Pick a short shortcut")), abbreviationRow, m_tip, form));

    // 3. Content, with the Insert menu in the header.
    auto* contentHeader = new QWidget;
    auto* contentHeaderLayout = new QHBoxLayout(contentHeader);
    contentHeaderLayout->setContentsMargins(0, 0, 0, 0);
    contentHeaderLayout->addWidget(new StepTitle(2, QStringLiteral("…Pindra types this instead")), 1);
    auto* insert = new InsertButton(contentHeader);
    insert->setText(QStringLiteral("Insert"));
    insert->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    insert->setAutoRaise(true);
    // A press opens the menu at once, with no separate click action on the button.
    insert->setPopupMode(QToolButton::InstantPopup);
    insert->setIcon(QIcon(IconRegistry::pixmap(QStringLiteral("plus.circle"), 14, Color::dsAccent().light(), 2.0)));
    insert->setToolTip(QStringLiteral("Insert today’s date, the time, your clipboard or the cursor position"));
    insert->setAccessibleName(QStringLiteral("Insert"));
    // The second rule hides the small arrow Qt draws on a tool button that has a menu.
    insert->setStyleSheet(QStringLiteral("QToolButton { color: #1877F2; border: none; padding: 2px 5px; } "
                                         "QToolButton::menu-indicator { image: none; }"));
    // The button is made the parent because setMenu() does not take ownership of the menu.
    auto* menu = new QMenu(insert);
    for (const SnippetRenderer::Placeholder& placeholder : SnippetRenderer::placeholders()) {
        // Copied out of the loop's reference and captured by value, since the action runs long
        // after the loop has ended. The token goes to the model, not straight into the text box.
        const QString token = placeholder.token;
        menu->addAction(placeholder.label, this, [this, token] { m_model.insert(token); });
    }
    menu->addSection(QStringLiteral("Date in another format"));
    for (const SnippetRenderer::DateFormatExample& example : SnippetRenderer::dateFormatExamples()) {
        const QString token = example.token;
        // The entry shows the example text, while choosing it inserts the token.
        menu->addAction(example.example, this, [this, token] { m_model.insert(token); });
    }
    insert->setMenu(menu);
    contentHeaderLayout->addWidget(insert);
    m_content = new QPlainTextEdit;
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setMinimumHeight(110);
    m_content->setFont(systemFont(13));
    m_content->setAccessibleName(QStringLiteral("Text it becomes"));
    m_content->setPlaceholderText(
        QStringLiteral("Type the text you want instead, like your address or a reply you send often."));
    setClearBase(m_content);
    // QPlainTextEdit draws its text on a separate viewport widget, so both need a clear
    // background.
    setClearBase(m_content->viewport());
    m_placeholderHelp = footerText(QString(), nullptr);
    layout->addWidget(formSection(contentHeader, m_content, m_placeholderHelp, form));

    // 4. Try it.
    auto* tryColumn = new QWidget;
    auto* tryLayout = new QVBoxLayout(tryColumn);
    tryLayout->setContentsMargins(0, 0, 0, 0);
    tryLayout->setSpacing(8);
    m_try = new DSTextField(QString(), QStringLiteral("Try it"), tryColumn);
    tryLayout->addWidget(m_try);
    // A widget rather than a bare layout, so refresh() can hide the chip, the arrow and the text
    // in one call.
    m_preview = new QWidget(tryColumn);
    auto* previewLayout = new QHBoxLayout(m_preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(8);
    m_chip = new TextChip(QString(), monospacedSystemFont(12, QFont::DemiBold), Color::labelColor(),
                          Color::dsSubtleFill(), 6, 2, 5.0, m_preview);
    // Aligned to the top, as is the arrow, so both stay beside the first line when the rendered
    // text takes several.
    previewLayout->addWidget(m_chip, 0, Qt::AlignTop);
    auto* arrow = new SymbolView(QStringLiteral("arrow.right"), 12, Color::secondaryLabelColor(), m_preview);
    previewLayout->addWidget(arrow, 0, Qt::AlignTop);
    // The rendered text can be selected and copied.
    m_rendered = new SelectableClampedText(QString(), systemFont(12), Color::labelColor(), 3, m_preview);
    previewLayout->addWidget(m_rendered, 1);
    tryLayout->addWidget(m_preview);
    m_tryFooter = footerText(QString(), nullptr);
    layout->addWidget(formSection(new StepTitle(3, QStringLiteral("Try it")), tryColumn, m_tryFooter, form));

    // 5. Delete.
    auto* deleteRow = new QHBoxLayout;
    auto* remove = new DSButton(QStringLiteral("Delete Snippet…"),
                                DSButtonStyle::destructive(false, DSButtonSize::regular), form);
    deleteRow->addWidget(remove);
    deleteRow->addStretch(1);
    layout->addLayout(deleteRow);
    // Takes up spare height at the bottom, so the sections stay packed at the top of a tall
    // window.
    layout->addStretch(1);

    // textEdited fires for the user's typing but not for setText(), so what refresh() writes into
    // the line edits is not sent back to the model.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setName(text); });
    connect(m_abbreviation, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.setAbbreviation(text); });
    // QPlainTextEdit has no textEdited signal. textChanged also fires for changes made in code, as
    // toggled does for the switch below, so refresh() blocks both while it writes.
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] { m_model.setContent(m_content->toPlainText()); });
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { m_model.setEnabled(on); });
    // The model answers with the text the field should hold. A different answer is written back,
    // which leaves the cursor at the end and does not call this handler again, because setText()
    // sends no textEdited.
    connect(m_try, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString result = m_model.tryTextChanged(text);
        if (result != text)
            m_try->setText(result);
    });
    // Passes the draft as it stands at the click, unsaved edits included. The editor itself
    // deletes nothing; without a callback the button does nothing.
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (m_onDelete)
            m_onDelete(m_model.draft());
    });
    connect(&m_model, &SnippetEditorModel::draftChanged, this, &SnippetEditor::refresh);

    // Loaded after the connections are made. The direct refresh() fills the widgets even if
    // loading sends no signal.
    m_model.loadDraft();
    refresh();
}

void SnippetEditor::refresh()
{
    // A reference to the model's own draft, read throughout this method. The signal blockers below
    // also keep the model from being changed halfway through.
    const Snippet& draft = m_model.draft();
    setTextKeepingCursor(m_name, draft.name);
    setTextKeepingCursor(m_abbreviation, draft.abbreviation);
    // setPlainText() resets the cursor and the undo history, so it runs only when the text really
    // differs, for example when the draft was changed other than by typing here.
    if (m_content->toPlainText() != draft.content) {
        const QSignalBlocker blocker(m_content);
        m_content->setPlainText(draft.content);
        // After a replacement the old position means nothing, so typing goes on at the end.
        m_content->moveCursor(QTextCursor::End);
    }
    {
        // Without the blocker, setChecked() would send toggled and call the model's setEnabled()
        // from inside a refresh. The braces end the blocking right after the change.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(draft.isEnabled);
    }
    m_switch->setToolTip(m_model.switchHelp());
    m_usage->setText(m_model.usageLine());
    m_state->setText(m_model.stateWord());

    const SnippetEditorModel::Tip tip = m_model.abbreviationTip();
    m_tip->setText(tip.text);
    // The same label serves all three kinds, so each case sets both symbol and colour; otherwise a
    // warning's triangle or orange would remain once the problem is solved.
    switch (tip.kind) {
    case SnippetEditorModel::Tip::Kind::warning:
        m_tip->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
        m_tip->setColor(Color::orange());
        break;
    case SnippetEditorModel::Tip::Kind::notice:
        m_tip->setSymbol(QStringLiteral("info.circle"));
        m_tip->setColor(Color::labelColor());
        break;
    case SnippetEditorModel::Tip::Kind::tip:
        m_tip->setSymbol(std::nullopt);
        m_tip->setColor(Color::secondaryLabelColor());
        break;
    }
    m_placeholderHelp->setText(m_model.placeholderHelp());
    m_try->setPlaceholderText(m_model.tryPlaceholder());
    // With no content there is nothing to preview. The chip and the text are still updated below,
    // so they are right when the row comes back.
    m_preview->setVisible(!draft.content.isEmpty());
    m_chip->setText(m_model.abbreviationChip());
    m_rendered->setFullText(m_model.renderedPreview());
    m_tryFooter->setText(m_model.tryFooter());
}

} // namespace pindra
