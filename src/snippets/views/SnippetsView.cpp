/*
 * Shows the snippets page and keeps its widgets in step with one page model. The constructor
 * builds the header, the template page and the browser once; after that the model's changed signal
 * runs refresh, which copies the model's state into those widgets. User actions go the other way:
 * clicks, typing, row changes and menu entries call the model or its store, and the page then
 * follows. SnippetListModel holds the filtered snippets, SnippetRowDelegate paints them through
 * its roles, and refreshDetail swaps the editor when the selected identifier changes. Two flags
 * guard the loop: m_refreshing marks changes refresh makes itself, and m_askingToDelete holds back
 * a second delete question.
 */
#include "snippets/views/SnippetsView.h"

#include "snippets/SnippetEditorModel.h"
#include "snippets/SnippetStore.h"
#include "snippets/views/SnippetEditor.h"

#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DSTextField.h"
#include "ui/FocusRing.h"
#include "ui/ListNavigator.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QShowEvent>

namespace pindra {

namespace {

// Typing goes into a new snippet's name, not on to the button that made it
// (where a space would make another).
void focusName(SnippetEditor* editor)
{
    // Callers pass m_editor straight after asking the model for a snippet; it is null while
    // nothing is selected.
    if (!editor)
        return;
    editor->nameField()->setFocus(Qt::OtherFocusReason);
    // With the whole name selected, the first key typed replaces it.
    editor->nameField()->selectAll();
}

Color pageBackground()
{
    return Color(Color::white().light(), Color::rgb(24, 24, 27));
}

Color listBackground()
{
    return Color(Color::rgb(249, 250, 251), Color::rgb(20, 20, 22));
}

// A template card: its name and content on the left, the abbreviation at
// the right, on the page's card look; the whole card is the button.
class TemplateCard : public QAbstractButton {
public:
    TemplateCard(const SnippetsPageModel::Template& snippetTemplate, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_template(snippetTemplate)
    {
        setCursor(Qt::PointingHandCursor);
        // The card paints its own text and never sets a button text, so assistive tools get the
        // name and abbreviation from here.
        setAccessibleName(snippetTemplate.name + QStringLiteral(", ") + snippetTemplate.abbreviation);
        // The height stays at the size hint while the width stretches to fill the grid column.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The height adds up what paintEvent stacks: 12 padding, 17 for the name, 3 gap, 14 for the
    // content and 12 padding, 58 in all. Change it together with the insets and fonts there.
    QSize sizeHint() const override { return {240, 12 + 17 + 3 + 14 + 12}; }

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hover = false;
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Colours are resolved at each paint and not stored, so a repaint picks up the widget's
        // current appearance.
        const QString appearance = appearanceName(this);
        const QRectF bounds(rect());
        painter.fillPath(continuousRoundedRect(bounds, 12), pageCardFill().resolved(appearance));
        // The hover tint goes over the card fill, not in place of it, and under the border and
        // text.
        if (m_hover)
            painter.fillPath(continuousRoundedRect(bounds, 12), Color::dsSubtleFill().resolved(appearance));
        painter.setPen(QPen(pageCardStroke().resolved(appearance), 0.8));
        // A 0.8 wide pen straddles its path, so the path is inset by half of that, 0.4, to keep
        // the border inside the card. The radius shrinks by the same amount, from 12 to 11.6, to
        // stay parallel with the fill.
        painter.drawPath(continuousRoundedRect(bounds.adjusted(0.4, 0.4, -0.4, -0.4), 11.6));

        const QFont chipFont = monospacedSystemFont(11, QFont::DemiBold);
        const qreal chipWidth = QFontMetricsF(chipFont).horizontalAdvance(m_template.abbreviation);
        const QRectF inner = bounds.adjusted(12, 12, -12, -12);
        // The abbreviation gets its full width first and the name and content share what is left,
        // less a gap of 10. On a card 275 wide the inner width is 251; an abbreviation 30 wide
        // leaves 211 for the text.
        const QRectF text = inner.adjusted(0, 0, -chipWidth - 10, 0);
        const QFont nameFont = systemFont(13, QFont::DemiBold);
        const QFont contentFont = systemFont(11);
        painter.setFont(nameFont);
        painter.setPen(Color::labelColor().resolved(appearance));
        const qreal nameHeight = QFontMetricsF(nameFont).height();
        painter.drawText(QRectF(text.left(), text.top(), text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(nameFont).elidedText(m_template.name, Qt::ElideRight, text.width()));
        painter.setFont(contentFont);
        painter.setPen(Color::tertiaryLabelColor().resolved(appearance));
        QString content = m_template.content;
        // Line breaks become spaces in a copy, so content of several lines is drawn and elided as
        // one line; the template itself keeps its breaks.
        content.replace(u'\n', u' ');
        painter.drawText(
            QRectF(text.left(), text.top() + nameHeight + 3, text.width(), QFontMetricsF(contentFont).height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(contentFont).elidedText(content, Qt::ElideRight, text.width()));
        painter.setFont(chipFont);
        painter.setPen(Color::secondaryLabelColor().resolved(appearance));
        painter.drawText(QRectF(inner.right() - chipWidth, inner.top(), chipWidth, inner.height()),
                         Qt::AlignRight | Qt::AlignVCenter, m_template.abbreviation);
        if (hasFocus())
            paintFocusRing(painter, FocusRingShape::rounded(bounds, 12), appearance);
    }

private:
    // The card keeps its own copy, so painting does not depend on the list it was built from.
    SnippetsPageModel::Template m_template;
    // Set by the enter and leave events, which also ask for a repaint; paintEvent only reads it.
    bool m_hover = false;
};

} // namespace

// MARK: - List

SnippetListModel::SnippetListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// Takes the new rows and tells the view as little as it can. An unchanged list sends nothing, a
// list of the same length is replaced in place, and a different length resets the model. Renaming
// one of 5 snippets therefore keeps the view's current row and scroll position, while adding a
// sixth resets them and relies on refresh to set the current row again.
void SnippetListModel::setSnippets(QList<Snippet> snippets)
{
    if (snippets == m_snippets)
        return;
    if (snippets.size() == m_snippets.size()) {
        m_snippets = std::move(snippets);
        // The last row is never -1 here: two empty lists are equal and have already returned
        // above.
        Q_EMIT dataChanged(index(0), index(int(m_snippets.size()) - 1));
        return;
    }
    beginResetModel();
    m_snippets = std::move(snippets);
    endResetModel();
}

// Searches by identifier, since positions shift with the filter. Returns -1 when the snippet is
// not among the listed rows, which refresh takes as nothing to highlight.
int SnippetListModel::rowOf(const QUuid& id) const
{
    for (int row = 0; row < m_snippets.size(); ++row) {
        if (m_snippets[row].id == id)
            return row;
    }
    return -1;
}

int SnippetListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent must report none.
    return parent.isValid() ? 0 : int(m_snippets.size());
}

QVariant SnippetListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_snippets.size())
        return {};
    const Snippet& snippet = m_snippets[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The delegate paints from the separate roles below; this joined text gives the whole row
        // in words, as title, preview and abbreviation.
        return SnippetEditorModel::rowTitle(snippet) + QStringLiteral(", ") + SnippetEditorModel::rowPreview(snippet)
               + QStringLiteral(", ") + snippet.abbreviation;
    case Qt::AccessibleDescriptionRole:
        // The painted row shows this state only by fading, so it is also given in words.
        return snippet.isEnabled ? QString() : QStringLiteral("Off");
    case IdRole:
        return snippet.id;
    case TitleRole:
        return SnippetEditorModel::rowTitle(snippet);
    case PreviewRole:
        return SnippetEditorModel::rowPreview(snippet);
    case AbbreviationRole:
        return snippet.abbreviation;
    case EnabledRole:
        return snippet.isEnabled;
    default:
        return {};
    }
}

// Ignores the index, so rows have one height; makeBrowser turns on uniform item sizes, which
// depends on that. The fixed parts add up to 20, and the sum is rounded up so fractional font
// heights are not cut: 16.5 and 13.2 give 49.7, hence 50.
QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const qreal title = QFontMetricsF(systemFont(13)).height();
    const qreal preview = QFontMetricsF(systemFont(11)).height();
    return QSize(200, int(std::ceil(3 + 6 + title + 2 + preview + 6 + 3)));
}

void SnippetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view hands the same painter to row after row, so the opacity, font and pen set here must
    // be undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QWidget* widget = option.widget;
    const QString appearance = appearanceName(widget);
    const QRectF row = QRectF(option.rect).adjusted(8, 2, -8, -2);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected)
        painter->fillPath(continuousRoundedRect(row, 7), Color::dsAccentTint().resolved(appearance));
    else if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillPath(continuousRoundedRect(row, 7), Color::dsSubtleFill().resolved(appearance));
    // The current row of the focused list carries the ring, at full strength.
    if (option.state.testFlag(QStyle::State_HasFocus) && widget && widget->hasFocus())
        paintFocusRing(*painter, FocusRingShape::rounded(row, 7), appearance);
    // Set only after the selection fill and focus ring are drawn, so those stay at full strength
    // and just the chip and text fade.
    if (!index.data(SnippetListModel::EnabledRole).toBool())
        painter->setOpacity(0.5);

    const QRectF inner = row.adjusted(10, 6, -10, -6);
    const QFont chipFont = monospacedSystemFont(11, QFont::Medium);
    const QString abbreviation = index.data(SnippetListModel::AbbreviationRole).toString();
    const QFontMetricsF chipMetrics(chipFont);
    // The chip takes its text width plus 6 on each side, but at most half the row's inner width,
    // so a long abbreviation cannot push out the title. With an inner width of 224, text 30 wide
    // gives a chip of 42, and text 150 wide is capped at 112 and elided to 100.
    const QSizeF chipSize(std::min(chipMetrics.horizontalAdvance(abbreviation) + 12, inner.width() / 2),
                          chipMetrics.height() + 4);
    const QRectF chip(inner.right() - chipSize.width(), inner.center().y() - chipSize.height() / 2, chipSize.width(),
                      chipSize.height());
    painter->fillPath(continuousRoundedRect(chip, 5), Color::dsSubtleFill().resolved(appearance));
    painter->setFont(chipFont);
    painter->setPen(Color::secondaryLabelColor().resolved(appearance));
    painter->drawText(chip, Qt::AlignCenter, chipMetrics.elidedText(abbreviation, Qt::ElideRight, chip.width() - 12));

    // Title and preview end 6 before the chip. In the capped case above that leaves 224 - 112 - 6
    // = 106 for them.
    const qreal textWidth = chip.left() - 6 - inner.left();
    const QFont titleFont = systemFont(13);
    const QFont previewFont = systemFont(11);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    painter->setFont(titleFont);
    painter->setPen(Color::labelColor().resolved(appearance));
    painter->drawText(QRectF(inner.left(), inner.top(), textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(titleFont).elidedText(index.data(SnippetListModel::TitleRole).toString(),
                                                          Qt::ElideRight, textWidth));
    painter->setFont(previewFont);
    painter->setPen(Color::secondaryLabelColor().resolved(appearance));
    painter->drawText(
        QRectF(inner.left(), inner.top() + titleHeight + 2, textWidth, QFontMetricsF(previewFont).height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(previewFont)
            .elidedText(index.data(SnippetListModel::PreviewRole).toString(), Qt::ElideRight, textWidth));
    painter->restore();
}

// MARK: - Page

SnippetsView::SnippetsView(SnippetsPageModel::Dependencies deps, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(deps))
{
    setAccessibleName(QStringLiteral("Snippets"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(new PageHairline(Qt::Horizontal, this));
    m_body = new QStackedWidget(this);
    // The order sets the page numbers: templates are 0 and the browser is 1. showsTemplates and
    // refresh use these numbers.
    m_body->addWidget(makeEmptyState());
    m_body->addWidget(makeBrowser());
    layout->addWidget(m_body, 1);
    connect(&m_model, &SnippetsPageModel::changed, this, &SnippetsView::refresh);
    // Runs once the widgets exist, because a change signal leads to refresh, which uses them
    // without null checks. The explicit refresh after it fills the page even if restoring the
    // selection signals nothing.
    m_model.restoreSelection();
    refresh();
}

SnippetsView::~SnippetsView() = default;

bool SnippetsView::showsTemplates() const
{
    return m_body->currentIndex() == 0;
}

SnippetEditorModel::Dependencies SnippetsView::editorDependencies() const
{
    // The editor works on the page's own store, pasteboard and clock. The values are matched to
    // the members by position, and the fourth is left at its default.
    return {m_model.store(), m_model.dependencies().pasteboard, m_model.dependencies().clock, {}};
}

QWidget* SnippetsView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);
    row->addWidget(new IconTile(QStringLiteral("keyboard.fill"), 28, 7, 13, Color::blue(), header), 0,
                   Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new PageText(QStringLiteral("Expand as you type"), systemFont(13, QFont::DemiBold),
                                   Color::labelColor(), header));
    // Created empty, like the switch label below; refresh supplies the text, colour and symbol.
    m_subtitle = new PageText(QString(), systemFont(11), Color::secondaryLabelColor(), header);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    row->addSpacing(12);
    auto* intro = new DSButton(QString(), DSButtonStyle::icon(26, Color::secondaryLabelColor()), header);
    intro->setSymbol(QStringLiteral("play.circle"));
    intro->setToolTip(QStringLiteral("Watch a short demo"));
    intro->setAccessibleName(QStringLiteral("How it works"));
    connect(intro, &QAbstractButton::clicked, this, &SnippetsView::introRequested);
    row->addWidget(intro);
    m_switchLabel = new PageText(QString(), systemFont(12), Color::secondaryLabelColor(), header);
    m_switchLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_switchLabel);
    m_switch = new DSSwitch(header);
    m_switch->setToolTip(QStringLiteral("Turn every snippet on or off"));
    // clicked comes from the user and not from setChecked, so refresh can set the switch without
    // writing the value back to the store.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { m_model.store().setExpansionEnabled(on); });
    row->addWidget(m_switch);
    return header;
}

QWidget* SnippetsView::makeEmptyState()
{
    // Made without a parent; adding it to the body stack hands over ownership.
    auto* page = new FilledSurface(pageBackground());
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(32, 32, 32, 32);
    // This stretch and the equal one at the end keep the column vertically centred.
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(20);
    auto* empty = new DSEmptyState(
        QStringLiteral("text.insert"), QStringLiteral("Type less with snippets"),
        QStringLiteral("Save text you type often, give it a short abbreviation like ;sig, and type the abbreviation "
                       "anywhere to expand it."),
        page);
    empty->setMaximumHeight(190);
    column->addWidget(empty, 0, Qt::AlignHCenter);

    auto* templates = new QWidget(page);
    templates->setFixedWidth(560);
    auto* templateColumn = new QVBoxLayout(templates);
    templateColumn->setContentsMargins(0, 0, 0, 0);
    templateColumn->setSpacing(8);
    templateColumn->addWidget(new DSGroupLabel(QStringLiteral("Start from a template"), templates));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const auto& list = SnippetsPageModel::templates();
    for (int i = 0; i < list.size(); ++i) {
        auto* card = new TemplateCard(list[i], templates);
        // Copied for the lambda, which outlives this loop and must not hold a reference into it.
        const SnippetsPageModel::Template snippetTemplate = list[i];
        connect(card, &QAbstractButton::clicked, this, [this, snippetTemplate] {
            m_model.createFromTemplate(snippetTemplate);
            // m_editor is read only after the model call, so an editor that refresh builds during
            // that call is the one focused. The two New Snippet buttons keep the same order.
            focusName(m_editor);
        });
        // Fills two columns row by row: card 3 lands in row 1, column 1.
        grid->addWidget(card, i / 2, i % 2);
    }
    templateColumn->addLayout(grid);
    column->addWidget(templates, 0, Qt::AlignHCenter);

    auto* create = new DSButton(QStringLiteral("New Snippet"), DSButtonStyle::primary(false, DSButtonSize::regular),
                                page);
    create->setSymbol(QStringLiteral("plus"));
    connect(create, &QAbstractButton::clicked, this, [this] {
        m_model.createSnippet();
        focusName(m_editor);
    });
    column->addWidget(create, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    return page;
}

QWidget* SnippetsView::makeBrowser()
{
    auto* browser = new QWidget;
    auto* row = new QHBoxLayout(browser);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new FilledSurface(listBackground(), browser);
    column->setFixedWidth(260);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 6);
    searchRow->setSpacing(8);
    m_search = new DSTextField(QStringLiteral("Search"), QStringLiteral("Search"), column);
    m_search->setClearButtonEnabled(true);
    // Also fires when refresh sets the text, but then it only hands the model the filter it
    // already holds.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.setFilter(text); });
    searchRow->addWidget(m_search, 1);
    auto* add = new DSButton(QString(), DSButtonStyle::secondary(false, DSButtonSize::regular), column);
    add->setSymbol(QStringLiteral("plus"));
    add->setToolTip(QStringLiteral("New Snippet (Ctrl+N)"));
    add->setAccessibleName(QStringLiteral("New snippet"));
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(add, &QAbstractButton::clicked, this, [this] {
        m_model.createSnippet();
        focusName(m_editor);
    });
    searchRow->addWidget(add);
    columnLayout->addLayout(searchRow);

    m_list = new QListView(column);
    // A view does not own its model or delegate, so both get the list as parent and are deleted
    // with it.
    m_listModel = new SnippetListModel(m_list);
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new SnippetRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAccessibleName(QStringLiteral("Snippets"));
    setClearBase(m_list);
    setClearBase(m_list->viewport());
    setSlimScrollBars(m_list);
    connect(m_list, &QWidget::customContextMenuRequested, this, &SnippetsView::showRowMenu);
    openRowMenuOnShiftF10(m_list);
    // Follows the current row, so arrow keys select as clicks do. Rows set by refresh are skipped,
    // since they already come from the model, and an invalid index means there is no row to
    // select.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (!m_refreshing && index.isValid())
            m_model.select(index.data(SnippetListModel::IdRole).toUuid());
    });
    columnLayout->addWidget(m_list, 1);
    // A child of the list but in no layout: it floats over the empty rows, and refresh places it
    // by hand.
    m_noMatch = new PageText(QString(), systemFont(12), Color::secondaryLabelColor(), m_list);
    m_noMatch->hide();
    row->addWidget(column);
    row->addWidget(new PageHairline(Qt::Vertical, browser));

    m_detail = new QStackedWidget(browser);
    auto* detailPage = new FilledSurface(pageBackground(), m_detail);
    auto* detailLayout = new QVBoxLayout(detailPage);
    detailLayout->addWidget(new DSEmptyState(QStringLiteral("text.insert"), QStringLiteral("Select a snippet"),
                                             QStringLiteral("Or create a new one to start typing less."), detailPage));
    // Stays in the stack for good; refreshDetail shows it whenever no snippet is selected.
    m_detailEmpty = detailPage;
    m_detail->addWidget(m_detailEmpty);
    row->addWidget(m_detail, 1);
    return browser;
}

// Copies the model's state into the widgets, for both body pages whichever is shown. The list rows
// must be set before the current row is looked up, and the delete question comes last, once the
// widgets agree with the model.
void SnippetsView::refresh()
{
    m_refreshing = true;
    const bool trusted = m_model.isTrusted();
    m_subtitle->setText(trusted ? SnippetsPageModel::subtitle() : SnippetsPageModel::untrustedNotice());
    m_subtitle->setColor(trusted ? Color::secondaryLabelColor() : Color::orange());
    // The symbol is wrapped in an optional so that both branches of the conditional share a type
    // with nullopt.
    m_subtitle->setSymbol(trusted ? std::nullopt : std::optional(QStringLiteral("exclamationmark.triangle.fill")));
    const bool on = m_model.store().expansionEnabled();
    m_switch->setChecked(on);
    m_switch->setAccessibleName(SnippetsPageModel::switchLabel(on));
    m_switchLabel->setText(SnippetsPageModel::switchLabel(on));

    // Asks the whole store and not the filtered list, so a search without hits stays on the
    // browser and shows the no-match text instead of the templates.
    const bool empty = m_model.store().snippets().isEmpty();
    m_body->setCurrentIndex(empty ? 0 : 1);
    // Setting the text moves the cursor to the end, so it is skipped when the user's own typing
    // caused this refresh.
    if (m_search->text() != m_model.filter())
        m_search->setText(m_model.filter());
    m_listModel->setSnippets(m_model.filtered());
    const std::optional<QString> noMatch = m_model.noMatchText();
    m_noMatch->setVisible(noMatch.has_value() && !empty);
    if (noMatch) {
        m_noMatch->setText(*noMatch);
        const QSize hint = m_noMatch->sizeHint();
        // Centres the label and keeps it within the list. In a list 260 wide a label of 100 starts
        // at 80, while one of 300 starts at 0 and is cut to 260.
        m_noMatch->setGeometry(std::max(0, (m_list->width() - hint.width()) / 2),
                               std::max(0, (m_list->height() - hint.height()) / 2),
                               std::min(hint.width(), m_list->width()), hint.height());
    }
    // No selection and a selected snippet hidden by the filter both give -1, and then no row is
    // highlighted.
    const int row = m_model.selectedID() ? m_listModel->rowOf(*m_model.selectedID()) : -1;
    if (row >= 0)
        m_list->setCurrentIndex(m_listModel->index(row));
    else
        m_list->clearSelection();
    refreshDetail();
    // Cleared before the question is asked, so row changes made from then on count as the user's
    // again.
    m_refreshing = false;
    if (m_model.pendingDelete() && !m_askingToDelete)
        askToDelete();
}

// Makes the detail side match the selected snippet, with at most one editor in the stack. An
// editor already showing that identifier is kept, so its cursor and focus survive the refreshes
// that its own edits cause.
void SnippetsView::refreshDetail()
{
    const std::optional<Snippet> selected = m_model.selectedSnippet();
    if (!selected) {
        if (m_editor) {
            m_detail->removeWidget(m_editor);
            // Taking a widget out of the stack does not delete it. Deletion waits for the event
            // loop, because a signal from this very editor may have led here and its code may
            // still be running.
            m_editor->deleteLater();
            m_editor = nullptr;
        }
        m_detail->setCurrentWidget(m_detailEmpty);
        return;
    }
    if (m_editor && m_editor->model().snippetID() == selected->id)
        return;
    if (m_editor) {
        m_detail->removeWidget(m_editor);
        m_editor->deleteLater();
    }
    m_editor = new SnippetEditor(
        editorDependencies(), selected->id, [this](const Snippet& snippet) { m_model.requestDelete(snippet); },
        m_detail);
    m_detail->addWidget(m_editor);
    m_detail->setCurrentWidget(m_editor);
}

// The position is in the viewport's coordinates, for finding the row as well as for placing the
// menu. A click below the last row opens nothing.
void SnippetsView::showRowMenu(const QPoint& position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return;
    // A copy, because the menu runs its own event loop and the list may change or reset meanwhile.
    // The actions then still apply to the snippet that was clicked, and the toggle does what its
    // label said.
    const Snippet snippet = m_listModel->snippets().at(index.row());
    QMenu menu(this);
    menu.addAction(snippet.isEnabled ? QStringLiteral("Turn Off") : QStringLiteral("Turn On"), this,
                   [this, snippet] { m_model.setEnabled(snippet, !snippet.isEnabled); });
    menu.addAction(QStringLiteral("Duplicate"), this, [this, snippet] { m_model.duplicate(snippet); });
    menu.addAction(QStringLiteral("Copy Text"), this, [this, snippet] { m_model.copyText(snippet); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete…"), this, [this, snippet] { m_model.requestDelete(snippet); });
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

void SnippetsView::askToDelete()
{
    // The request stays pending while the question is open, so without this flag another refresh
    // would ask a second time.
    m_askingToDelete = true;
    askToConfirm(this, m_model.deleteTitle(),
                 QStringLiteral("Its abbreviation will stop expanding. This cannot be undone."),
                 QStringLiteral("Delete"), [this](bool confirmed) {
                     // Cleared before the model is told, so that a refresh set off by the answer
                     // can ask about a new request.
                     m_askingToDelete = false;
                     if (confirmed)
                         m_model.confirmDelete();
                     else
                         m_model.cancelDelete();
                 });
}

void SnippetsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Also serves as the header's background, since the header is a plain widget without a fill.
    painter.fillRect(rect(), pageBackground().resolved(this));
}

void SnippetsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The dashboard showing the page again starts it afresh; the desktop
    // giving back a minimised window does not.
    if (event->spontaneous())
        m_model.appear();
    else
        m_model.startAfresh();
}

void SnippetsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.disappear();
}

} // namespace pindra
