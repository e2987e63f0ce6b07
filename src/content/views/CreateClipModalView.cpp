/*
 * Builds the card for making a clip by hand, with one form page per category, and the colour well
 * that one of the pages uses. Edits go from the widgets into CreateClipModel, and the model's
 * changed signal leads back to refresh, which updates the whole card, including pages that are
 * hidden. The model therefore holds what was entered while the user moves between categories. The
 * builders must all have run before the first refresh, since it uses their widgets without null
 * checks. Closing and saving go through the model, whose callback ends in dismissRequested.
 */
#include "content/views/CreateClipModalView.h"

#include "content/views/EditorControls.h"
#include "ui/DSTextField.h"
#include "ui/PageParts.h"
#include "ui/ComponentEffects.h"
#include "ui/DSButtons.h"
#include "ui/DSPanel.h"
#include "ui/DSSelection.h"
#include "ui/Painting.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace pindra {

namespace {

// Shared by the card's painting and its shadow; with different radii the shadow would not follow
// the corners.
constexpr qreal kCornerRadius = 16;

DSText* fieldLabel(const QString& text, QWidget* parent, QFont::Weight weight = QFont::Medium)
{
    return new DSText(text, systemFont(12, weight), Color::secondaryLabelColor(), parent);
}

// A text editor padded 8 inside the input chrome (itself padded 2).
QWidget* chromedEditor(PlainTextEditor* editor, QWidget* parent)
{
    auto* chrome = new TextFieldChrome(editor, std::nullopt, 2, parent);
    // This replaces the chrome's own margins, so its padding of 2 is added in again at the sides:
    // 10 left and right, 8 above and below.
    chrome->layout()->setContentsMargins(2 + 8, 8, 2 + 8, 8);
    return chrome;
}

// A panel in the subtle fill, radius 12.
class SubtlePanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), Color::dsSubtleFill().resolved(this));
    }
};

// The 80-point swatch of the selected colour.
class Swatch : public QWidget {
public:
    // Keeps a reference to the model and reads the colour at each paint. A new colour therefore
    // shows once update() is called, which refresh does.
    explicit Swatch(const CreateClipModel& model, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_model(model)
    {
        setFixedSize(88, 88);
        setAccessibleName(QStringLiteral("Colour swatch"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The square is placed off centre in the 88 by 88 widget to leave room for a shadow that
        // falls downwards: 4 on the left and right, 2 above, and 88 - 2 - 80 = 6 below.
        const QRectF box(4, 2, 80, 80);
        const QPainterPath shape = continuousRoundedRect(box, 12);
        paintShadow(painter, shape, DSShadow{Color::black().opacity(0.10), 4, 2}, appearanceName(this));
        painter.fillPath(shape, m_model.selectedColor());
        painter.strokePath(shape, QPen(QColor(255, 255, 255, 51), 1));
    }

private:
    const CreateClipModel& m_model;
};

} // namespace

// ColorWell.

ColorWell::ColorWell(QWidget* parent)
    : QAbstractButton(parent)
{
    setAccessibleName(QStringLiteral("Pick Native Color"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ColorWell::openPanel);
}

// Takes a colour from outside and does not emit colorPicked, so refresh can hand the model's
// colour back without starting another round. An equal colour costs no repaint.
void ColorWell::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outer = continuousRoundedRect(frame, 6);
    painter.fillPath(outer, Color::dsSubtleFill().resolved(this));
    painter.strokePath(outer, QPen(Color::dsBorder().resolved(this), 1));
    // The colour sits 4 inside the border. At the hinted size of 44 by 24 the frame runs from 0.5
    // to 43.5 across and 0.5 to 23.5 down, which leaves a colour field of 35 by 15.
    painter.fillPath(continuousRoundedRect(frame.adjusted(4, 4, -4, -4), 3), m_color);
}

// Opens one panel at a time: while it is open, a further click brings it to the front. The panel
// starts with the well's colour and does not block the card, so each change can be seen in the
// form at once.
void ColorWell::openPanel()
{
    if (m_panel) {
        m_panel->raise();
        return;
    }
    m_panel = new QColorDialog(m_color, window());
    m_panel->setAttribute(Qt::WA_DeleteOnClose);
    m_panel->setWindowTitle(QStringLiteral("Colors"));
    // Colour clips are stored without alpha.
    m_panel->setOption(QColorDialog::ShowAlphaChannel, false);
    // Each change is sent on as it happens, so there is nothing for an OK button to confirm.
    // Closing the panel keeps the last colour.
    m_panel->setOption(QColorDialog::NoButtons, true);
    connect(m_panel, &QColorDialog::currentColorChanged, this, &ColorWell::colorPicked);
    // The panel deletes itself on close, and without this reset the next click would use a
    // dangling pointer. With the well as context, the handler is dropped if the well goes first.
    connect(m_panel, &QObject::destroyed, this, [this] { m_panel = nullptr; });
    m_panel->show();
}

// CreateClipModalView.

CreateClipModalView::CreateClipModalView(ClipboardManager& manager, std::optional<QUuid> defaultBoardID,
                                         CreateClipModel::Dismiss onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_model(manager, defaultBoardID, [this, onDismiss = std::move(onDismiss)] {
        // onDismiss may be empty, and calling an empty std::function would throw. It runs before
        // the signal, so it must not delete the view directly.
        if (onDismiss)
            onDismiss();
        Q_EMIT dismissRequested();
    })
{
    setFixedWidth(kWidth);
    setAccessibleName(QStringLiteral("New clip"));
    setAttribute(Qt::WA_StyledBackground, false);

    auto* root = bareColumn(this, 0);
    root->addWidget(buildHeader());
    root->addWidget(buildCategoryRow());
    root->addWidget(buildForm());
    root->addWidget(new EditorHairline(this));
    root->addWidget(buildFooter());

    // The shape is computed from rect() when the effect asks for it, not stored, because refresh
    // changes the card's height with the selected form.
    setGraphicsEffect(new ShapeShadowEffect(
        [this] {
            return ShadowedLook{continuousRoundedRect(QRectF(rect()), kCornerRadius), DSShadow::modal(), 0,
                                appearanceName(this)};
        },
        QMarginsF(shadowMargins(DSShadow::modal())), this));

    addSheetKeys(
        this, [this] { m_model.dismiss(); }, [this] { save(); });

    connect(&m_model, &CreateClipModel::changed, this, &CreateClipModalView::refresh);
    refresh();
}

QWidget* CreateClipModalView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* layout = bareRow(header, 0);
    layout->setContentsMargins(24, 20, 24, 4);
    QFont titleFont = systemFont(18, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    layout->addWidget(new DSText(QStringLiteral("New clip"), titleFont, Color::labelColor(), header));
    layout->addStretch(1);
    m_close = new DSButton(QString(), DSButtonStyle::icon(28), header);
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_model.dismiss(); });
    layout->addWidget(m_close);
    return header;
}

QWidget* CreateClipModalView::buildCategoryRow()
{
    auto* bar = new QWidget(this);
    auto* layout = bareRow(bar, 0);
    layout->setContentsMargins(24, 14, 24, 14);
    QList<DSSegmentOption> options;
    // The category travels as its integer value, which the handler below turns back into a
    // NewClipCategory.
    for (NewClipCategory category : allNewClipCategories)
        options.append({QVariant::fromValue(int(category)), rawValue(category), symbolName(category)});
    m_categories = new DSSegmented(options, int(m_model.selectedCategory()), false, bar);
    m_categories->setAccessibleName(QStringLiteral("Kind of clip"));
    connect(m_categories, &DSSegmented::selectionChanged, this,
            [this](const QVariant& value) { m_model.setSelectedCategory(NewClipCategory(value.toInt())); });
    layout->addWidget(m_categories);
    layout->addStretch(1);
    return bar;
}

QWidget* CreateClipModalView::buildForm()
{
    auto* form = new QWidget(this);
    auto* layout = bareColumn(form, 14);
    layout->setContentsMargins(24, 0, 24, 20);
    // The order must match the integer values of NewClipCategory, because refresh and currentForm
    // use the category as an index into this list. Value 2, for example, shows the colour form. A
    // new category needs its page at the matching place. The pages are created without a parent
    // and belong to the form from here on.
    m_formPages = {buildTextForm(), buildCodeForm(), buildColorForm(), buildLinkForm()};
    for (QWidget* page : std::as_const(m_formPages)) {
        page->setParent(form);
        layout->addWidget(page);
    }
    // The light theme's orange is too pale to read as text on the card.
    m_limitNotice = new DSText(QString(), systemFont(11), Color(Color::rgb(178, 80, 0), Color::orange().dark()), form);
    layout->addWidget(m_limitNotice, 0, Qt::AlignLeft);
    layout->addWidget(buildBoardRow());
    return form;
}

// Makes an editor that passes its full text to changed after every edit and saves on its submit
// signal. changed is called unchecked, so it must not be empty. The editor has no parent yet; the
// callers hand it to chromedEditor.
PlainTextEditor* CreateClipModalView::formEditor(bool monospaced, const QString& name, int height,
                                                 std::function<void(const QString&)> changed)
{
    auto* editor = new PlainTextEditor(monospaced);
    editor->setAccessibleName(name);
    editor->setFixedHeight(height);
    connect(editor, &QPlainTextEdit::textChanged, this,
            [editor, changed = std::move(changed)] { changed(editor->toPlainText()); });
    connect(editor, &PlainTextEditor::submitRequested, this, &CreateClipModalView::save);
    return editor;
}

QWidget* CreateClipModalView::buildTextForm()
{
    auto* form = new QWidget();
    auto* layout = bareColumn(form, 6);
    m_textEditor = formEditor(false, QStringLiteral("Text"), 150,
                              [this](const QString& text) { m_model.setTextContent(text); });
    layout->addWidget(chromedEditor(m_textEditor, form));
    m_count = new DSText(QString(), systemFont(11), Color::tertiaryLabelColor(), form);
    layout->addWidget(m_count, 0, Qt::AlignLeft);
    return form;
}

QWidget* CreateClipModalView::buildCodeForm()
{
    auto* form = new QWidget();
    auto* layout = bareColumn(form, 8);
    auto* languageRow = new QWidget(form);
    auto* rowLayout = bareRow(languageRow, 8);
    rowLayout->addWidget(fieldLabel(QStringLiteral("Language"), languageRow));
    m_language = new EditorMenuPicker(QStringLiteral("Language"), 130, languageRow);
    rowLayout->addWidget(m_language);
    rowLayout->addStretch(1);
    layout->addWidget(languageRow);
    // activated fires when the user picks an entry and not when the index is set by code, so
    // refilling the menu in refresh does not select a language.
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_model.setSelectedLanguage(m_language->itemData(index).toString()); });

    m_codeEditor = formEditor(true, QStringLiteral("Code"), 140,
                              [this](const QString& code) { m_model.setCodeContent(code); });
    layout->addWidget(chromedEditor(m_codeEditor, form));
    return form;
}

QWidget* CreateClipModalView::buildColorForm()
{
    auto* form = new QWidget();
    auto* layout = bareColumn(form, 12);
    auto* panel = new SubtlePanel(form);
    auto* panelRow = bareRow(panel, 16);
    panelRow->setContentsMargins(14, 14, 14, 14);
    m_swatch = new Swatch(m_model, panel);
    panelRow->addWidget(m_swatch);

    auto* controls = new QWidget(panel);
    auto* controlColumn = bareColumn(controls, 8);
    auto* hexRow = new QWidget(controls);
    auto* hexLayout = bareRow(hexRow, 8);
    hexLayout->addWidget(fieldLabel(QStringLiteral("Hex"), hexRow, QFont::Bold));
    m_hex = new PlainLineEdit(monospacedSystemFont(13, QFont::Medium), QStringLiteral("#RRGGBB"));
    m_hex->setAccessibleName(QStringLiteral("Hex"));
    auto* hexChrome = new TextFieldChrome(m_hex, 32, 10, hexRow);
    hexChrome->setFixedWidth(110);
    hexLayout->addWidget(hexChrome);
    hexLayout->addStretch(1);
    controlColumn->addWidget(hexRow);
    // textEdited passes on typing, half-finished values included, but not text set by refresh. The
    // model has to cope with input such as "#12".
    connect(m_hex, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setHexString(text); });

    auto* pickRow = new QWidget(controls);
    auto* pickLayout = bareRow(pickRow, 8);
    m_well = new ColorWell(pickRow);
    pickLayout->addWidget(m_well);
    pickLayout->addWidget(
        new DSText(QStringLiteral("Pick Native Color"), systemFont(12, QFont::Medium), Color::labelColor(), pickRow));
    pickLayout->addStretch(1);
    controlColumn->addWidget(pickRow);
    // A pick goes to the model first. The hex field, the swatch and the well then take the new
    // colour from there in refresh, which keeps the three in step.
    connect(m_well, &ColorWell::colorPicked, this, [this](const QColor& color) { m_model.setSelectedColor(color); });

    panelRow->addWidget(controls);
    panelRow->addStretch(1);
    layout->addWidget(panel);
    return form;
}

QWidget* CreateClipModalView::buildLinkForm()
{
    auto* form = new QWidget();
    auto* layout = bareColumn(form, 10);

    auto* address = new QWidget(form);
    auto* addressColumn = bareColumn(address, 4);
    addressColumn->addWidget(fieldLabel(QStringLiteral("URL"), address));
    auto* addressRow = new QHBoxLayout();
    addressRow->setSpacing(8);
    m_url = new PlainLineEdit(systemFont(13), QStringLiteral("https://example.com"));
    m_url->setAccessibleName(QStringLiteral("URL"));
    addressRow->addWidget(new TextFieldChrome(m_url, 32, 10, address), 1);
    m_suggest = new DSButton(QStringLiteral("Suggest title"), DSButtonStyle::secondary(false, DSButtonSize::regular),
                             address);
    dimWhenDisabled(m_suggest);
    m_suggest->setSymbol(QStringLiteral("sparkles"));
    m_suggest->setToolTip(QStringLiteral("Builds a title from the URL itself. Pindra never opens the link."));
    m_suggest->setAccessibleName(QStringLiteral("Suggest a title from the URL"));
    addressRow->addWidget(m_suggest);
    addressColumn->addLayout(addressRow);
    layout->addWidget(address);
    connect(m_url, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setLinkURL(text); });
    connect(m_suggest, &QAbstractButton::clicked, this, [this] { m_model.suggestTitle(); });

    auto* titleBlock = new QWidget(form);
    auto* titleColumn = bareColumn(titleBlock, 4);
    titleColumn->addWidget(fieldLabel(QStringLiteral("Title (optional)"), titleBlock));
    m_linkTitle = new PlainLineEdit(systemFont(13), QStringLiteral("Page or article title"));
    m_linkTitle->setAccessibleName(QStringLiteral("Title (optional)"));
    titleColumn->addWidget(new TextFieldChrome(m_linkTitle, 32, 10, titleBlock));
    layout->addWidget(titleBlock);
    connect(m_linkTitle, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setLinkTitle(text); });

    m_fetchError = new DSText(QString(), systemFont(11), Color::orange(), form);
    layout->addWidget(m_fetchError, 0, Qt::AlignLeft);
    return form;
}

QWidget* CreateClipModalView::buildBoardRow()
{
    auto* bar = new QWidget();
    auto* layout = bareRow(bar, 8);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(fieldLabel(QStringLiteral("Board"), bar));
    m_board = new EditorMenuPicker(QStringLiteral("Board"), 170, bar);
    layout->addWidget(m_board);
    layout->addStretch(1);
    connect(m_board, &QComboBox::activated, this, [this](int index) {
        // An entry without data means no board: refresh stores an invalid QVariant for a choice
        // that has no boardID, and it is read back here as nullopt. Any other entry carries the
        // board's QUuid.
        const QVariant data = m_board->itemData(index);
        m_model.setSelectedBoardID(data.isValid() ? std::optional(data.toUuid()) : std::nullopt);
    });
    return bar;
}

QWidget* CreateClipModalView::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* layout = bareRow(footer, 8);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* hint = new QWidget(footer);
    auto* hintRow = bareRow(hint, 4);
    hintRow->addWidget(new DSKeycap(QStringLiteral("Ctrl+Enter"), hint));
    hintRow->addWidget(new DSText(QStringLiteral("to save"), systemFont(11), Color::tertiaryLabelColor(), hint));
    layout->addWidget(hint);
    layout->addStretch(1);
    std::tie(m_cancel, m_save) = addCancelAndSave(
        layout, footer, QStringLiteral("Save clip"), [this] { m_model.dismiss(); }, [this] { save(); });
    return footer;
}

QWidget* CreateClipModalView::currentForm() const
{
    // value() gives null for an index outside the list, where operator[] would assert or read past
    // the end.
    return m_formPages.value(int(m_model.selectedCategory()));
}

// Copies the model's state into the widgets of every page, then fits the card's height to the
// result. It runs on each changed signal and once at construction, so the steps here must not send
// anything back to the model as user input.
void CreateClipModalView::refresh()
{
    // A hidden page takes no room in the layout, which is what lets the height below follow the
    // selected form.
    for (int i = 0; i < m_formPages.size(); ++i)
        m_formPages[i]->setVisible(i == int(m_model.selectedCategory()));
    m_categories->setSelection(int(m_model.selectedCategory()));
    setLabelText(m_count, m_model.countLine());

    QList<std::pair<QString, QVariant>> languages;
    // The name serves as both label and data, so the chosen entry's data can go to
    // setSelectedLanguage unchanged.
    for (const QString& name : CreateClipModel::languages())
        languages.append({name, name});
    m_language->showChoices(languages, m_model.selectedLanguage());

    m_swatch->update();
    m_hex->showText(m_model.hexString());
    m_well->setColor(m_model.selectedColor());

    m_url->showText(m_model.linkURL());
    m_linkTitle->showText(m_model.linkTitle());
    m_suggest->setEnabled(m_model.canSuggestTitle());
    setLabelText(m_fetchError, m_model.fetchError().value_or(QString()));
    // Hidden rather than left empty, so that a missing message takes up no line in the form.
    m_fetchError->setVisible(m_model.fetchError().has_value());
    setLabelText(m_limitNotice, m_model.limitNotice().value_or(QString()));
    m_limitNotice->setVisible(m_model.limitNotice().has_value());

    QList<std::pair<QString, QVariant>> boards;
    for (const NewClipBoardChoice& choice : m_model.boardChoices())
        boards.append({choice.label, choice.boardID ? QVariant(*choice.boardID) : QVariant()});
    m_board->showChoices(boards, m_model.selectedBoardID() ? QVariant(*m_model.selectedBoardID()) : QVariant());

    m_save->setEnabled(m_model.canSave());
    // As high as the selected form needs.
    layout()->activate();
    // The activation just before makes the layout take in the pages and messages shown or hidden
    // above. Without it, the hint could still be that of the previous form.
    setFixedHeight(layout()->sizeHint().height());
}

// Ctrl+Enter and the other save keys come here without passing the button, so its disabled state
// would not stop them; the model is asked instead.
void CreateClipModalView::save()
{
    if (m_model.canSave())
        m_model.saveClip();
}

// The first appearance applies the default board and sets the focus. Later show events, such as
// after hiding the card, stop at m_appeared, so they neither replace a board the user has chosen
// nor move the focus. On the text page the focus goes to the editor itself, so typing can start at
// once.
void CreateClipModalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_model.applyDefaultBoard();
    (currentForm() == m_formPages.value(0) ? static_cast<QWidget*>(m_textEditor) : currentForm())->setFocus();
}

void CreateClipModalView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), kCornerRadius);
    painter.fillPath(shape, editorSurface().resolved(this));
    // The line is drawn half a point inside the edge so that its full width of 1 stays on the
    // card. The radius shrinks by the same half, from 16 to 15.5, which keeps the border parallel
    // to the filled shape at the corners.
    painter.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5),
                       QPen(Color::dsBorder().resolved(this), 1));
}

} // namespace pindra
