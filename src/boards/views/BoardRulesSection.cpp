#include "boards/views/BoardRulesSection.h"

#include "boards/BoardRuleVocabulary.h"
#include "boards/views/BoardEditorControls.h"
#include "boards/views/RuleRowView.h"
#include "ui/DSButtons.h"
#include "ui/Painting.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pindra {

using RuleList = BoardEditorModel::RuleList;

namespace {

DSButton* addButton(const QString& title, QWidget* parent)
{
    auto* button = new DSButton(title, DSButtonStyle::secondary(false, DSButtonSize::small), parent);
    button->setSymbol(QStringLiteral("plus"));
    return button;
}

// The orders offered, in this order; each carries its sort's number.
QList<std::pair<QString, QVariant>> sortChoices()
{
    const char* labels[] = {"Newest First",    "Oldest First", "Most Pasted",
                            "Recently Pasted", "A to Z",       "Longest First"};
    QList<std::pair<QString, QVariant>> sorts;
    for (BoardRules::Sort sort : allBoardSorts())
        sorts.append({QString::fromLatin1(labels[int(sort)]), int(sort)});
    return sorts;
}

// The widgets under `layout` that Tab may stop at, in the order the layout
// shows them.
void collectInLayoutOrder(const QLayout* layout, QList<QWidget*>& found)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QLayout* inner = item->layout()) {
            collectInLayoutOrder(inner, found);
        } else if (QWidget* widget = item->widget()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
                found.append(widget);
            if (const QLayout* own = widget->layout())
                collectInLayoutOrder(own, found);
        }
    }
}

} // namespace

BoardRulesSection::BoardRulesSection(BoardEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_match(new PopupPicker(QStringLiteral("Match"), this))
    , m_addRule(addButton(QStringLiteral("Add Rule"), this))
    , m_hint(new DSText(QStringLiteral("Add a rule, or pick a template above."), systemFont(12),
                        Color::tertiaryLabelColor(), this))
    , m_rulesCard(new RoundedCard(14, 10, 10, this))
    , m_exceptionLink(new DSButton(QStringLiteral("Add an exception"),
                                   DSButtonStyle::ghost(DSButtonSize::regular, Color::dsAccent()), this))
    , m_exceptionsCard(new RoundedCard(14, 10, 10, this))
    , m_addException(addButton(QStringLiteral("Add Exception"), this))
    , m_order(new PopupPicker(QStringLiteral("Order"), this))
    , m_limitToggle(new CheckRow(QStringLiteral("Show at most"), QString(), this))
    , m_limitField(new InputField(InputField::Chrome::bordered, systemFont(13), Color::labelColor(), this))
    , m_limitUnit(new DSText(QStringLiteral("clips"), systemFont(13), Color::secondaryLabelColor(), this))
    , m_handAdded(new CheckRow(QStringLiteral("Also show clips added by hand"), QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The rules card.
    auto* matchRow = new QHBoxLayout();
    matchRow->setSpacing(6);
    matchRow->addWidget(new DSText(QStringLiteral("Show clips that match"), systemFont(13), Color::labelColor()), 0,
                        Qt::AlignVCenter);
    m_match->showChoices({{QStringLiteral("all"), true}, {QStringLiteral("any"), false}}, true);
    connect(m_match, &QComboBox::activated, this,
            [this](int index) { m_model.setMatchAll(m_match->itemData(index).toBool()); });
    matchRow->addWidget(m_match);
    matchRow->addWidget(new DSText(QStringLiteral("of these rules"), systemFont(13), Color::labelColor()), 0,
                        Qt::AlignVCenter);
    matchRow->addStretch();
    connect(m_addRule, &QAbstractButton::clicked, this, [this] { m_model.addRule(); });
    matchRow->addWidget(m_addRule);
    m_rulesCard->column()->addLayout(matchRow);
    m_rulesCard->column()->addWidget(m_hint);
    column->addWidget(m_rulesCard);

    // Exceptions: a link until there is one, then their card.
    m_exceptionLink->setSymbol(QStringLiteral("minus.circle"));
    m_exceptionLink->setToolTip(QStringLiteral("Leave out clips that would otherwise match, like sensitive ones"));
    connect(m_exceptionLink, &QAbstractButton::clicked, this, [this] { m_model.addExceptionFromLink(); });
    auto* linkRow = new QHBoxLayout();
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addWidget(m_exceptionLink);
    linkRow->addStretch();
    column->addLayout(linkRow);
    auto* exceptionHeader = new QHBoxLayout();
    exceptionHeader->addWidget(
        new DSText(QStringLiteral("Except clips that match any of these"), systemFont(13), Color::labelColor()));
    exceptionHeader->addStretch();
    connect(m_addException, &QAbstractButton::clicked, this, [this] { m_model.addException(); });
    exceptionHeader->addWidget(m_addException);
    m_exceptionsCard->column()->addLayout(exceptionHeader);
    column->addWidget(m_exceptionsCard);

    // Order and limit.
    auto* orderRow = new QHBoxLayout();
    orderRow->setSpacing(16);
    auto* orderLabel = new QHBoxLayout();
    orderLabel->setSpacing(6);
    orderLabel->addWidget(new DSText(QStringLiteral("Order"), systemFont(13), Color::labelColor()), 0,
                          Qt::AlignVCenter);
    m_order->showChoices(sortChoices(), 0);
    connect(m_order, &QComboBox::activated, this,
            [this](int index) { m_model.setSort(BoardRules::Sort(m_order->itemData(index).toInt())); });
    orderLabel->addWidget(m_order);
    orderRow->addLayout(orderLabel);
    connect(m_limitToggle, &QAbstractButton::toggled, this, [this](bool on) { m_model.setLimitEnabled(on); });
    auto* limitRow = new QHBoxLayout();
    limitRow->setSpacing(6);
    limitRow->addWidget(m_limitToggle, 0, Qt::AlignVCenter);
    m_limitField->setFixedWidth(52);
    m_limitField->setAccessibleName(QStringLiteral("Most clips shown"));
    connect(m_limitField, &QLineEdit::editingFinished, this, &BoardRulesSection::commitLimit);
    limitRow->addWidget(m_limitField);
    limitRow->addWidget(m_limitUnit, 0, Qt::AlignVCenter);
    orderRow->addLayout(limitRow);
    orderRow->addStretch();
    column->addLayout(orderRow);

    connect(m_handAdded, &QAbstractButton::toggled, this, [this](bool on) { m_model.setIncludeManual(on); });
    column->addWidget(m_handAdded);

    refresh();
}

void BoardRulesSection::commitLimit()
{
    bool ok = false;
    qint64 typed = QLocale().toLongLong(m_limitField->text(), &ok);
    if (!ok)
        typed = m_limitField->text().toLongLong(&ok);
    if (ok && m_model.ruleSet().limit)
        m_model.commitLimit(typed);
}

QList<RuleRowView*> BoardRulesSection::rows(RuleList list) const
{
    const auto& order = list == RuleList::rules ? m_ruleOrder : m_exceptionOrder;
    const auto& rows = list == RuleList::rules ? m_ruleRows : m_exceptionRows;
    QList<RuleRowView*> result;
    for (const QUuid& id : order)
        result.append(rows.value(id));
    return result;
}

void BoardRulesSection::syncRows(RuleList list, const QList<BoardRule>& rules, QVBoxLayout* column, int firstIndex)
{
    auto& rows = list == RuleList::rules ? m_ruleRows : m_exceptionRows;
    auto& order = list == RuleList::rules ? m_ruleOrder : m_exceptionOrder;
    QList<QUuid> wanted;
    for (const BoardRule& rule : rules)
        wanted.append(rule.id);
    if (wanted != order) {
        // A row whose field was changed is made again for the new rule: the
        // focus that was in it goes to the new row's field menu.
        int focusedRow = -1;
        if (QWidget* focused = QApplication::focusWidget()) {
            for (qsizetype i = 0; i < order.size(); ++i) {
                if (RuleRowView* row = rows.value(order.at(i)); row && row->isAncestorOf(focused))
                    focusedRow = int(i);
            }
        }
        if (focusedRow >= 0 && focusedRow < wanted.size() && !order.contains(wanted.at(focusedRow)))
            m_focusAfterSync = {list, wanted.at(focusedRow)};
        // Rows of rules that went are dropped; the others are put in order.
        for (auto it = rows.begin(); it != rows.end();) {
            if (!wanted.contains(it.key())) {
                column->removeWidget(it.value());
                it.value()->hide();
                it.value()->deleteLater();
                it = rows.erase(it);
            } else {
                column->removeWidget(it.value());
                ++it;
            }
        }
        int index = firstIndex;
        for (const BoardRule& rule : rules) {
            RuleRowView* row = rows.value(rule.id);
            if (!row) {
                row = new RuleRowView(m_model, list, rule, this);
                rows.insert(rule.id, row);
            }
            column->insertWidget(index++, row);
            row->show();
        }
        order = wanted;
    }
    for (RuleRowView* row : std::as_const(rows))
        row->refresh();
}

void BoardRulesSection::refresh()
{
    const BoardRules rules = m_model.ruleSet();
    m_match->showChoices({{QStringLiteral("all"), true}, {QStringLiteral("any"), false}}, rules.matchAll);
    m_hint->setVisible(rules.rules.isEmpty());
    syncRows(RuleList::rules, rules.rules, m_rulesCard->column(), 2);

    m_exceptionLink->setVisible(!m_model.showExceptions());
    m_exceptionsCard->setVisible(m_model.showExceptions());
    syncRows(RuleList::exceptions, rules.exclusions, m_exceptionsCard->column(), 1);

    m_order->showChoices(sortChoices(), int(rules.sort));
    m_limitToggle->showChecked(rules.limit.has_value());
    m_limitField->setVisible(rules.limit.has_value());
    m_limitUnit->setVisible(rules.limit.has_value());
    if (rules.limit && !m_limitField->hasFocus())
        m_limitField->showText(QLocale().toString(*rules.limit));
    m_handAdded->showChecked(rules.includeManual);
    orderTabs();
    if (m_focusAfterSync) {
        const auto& rows = m_focusAfterSync->first == RuleList::rules ? m_ruleRows : m_exceptionRows;
        if (RuleRowView* row = rows.value(m_focusAfterSync->second))
            row->fieldMenu()->setFocus(Qt::OtherFocusReason);
        m_focusAfterSync.reset();
    }
}

void BoardRulesSection::orderTabs()
{
    // Rows made later join the end of the window's focus chain; Tab follows
    // the section as it is laid out, row after row, before what comes after.
    QList<QWidget*> chain;
    collectInLayoutOrder(layout(), chain);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

} // namespace pindra
