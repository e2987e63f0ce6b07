#include "boards/views/RuleRowView.h"

#include "boards/BoardRuleVocabulary.h"
#include "boards/views/BoardEditorControls.h"
#include "ui/DSButtons.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace pindra {

using Field = BoardRule::Field;

namespace {

QList<std::pair<QString, QVariant>> asChoices(const QList<RuleValueChoice>& choices)
{
    QList<std::pair<QString, QVariant>> list;
    for (const RuleValueChoice& choice : choices)
        list.append({choice.label, choice.value});
    return list;
}

QList<std::pair<QString, QVariant>> hourChoices(const QList<int>& hours, const SearchContext& context)
{
    QList<std::pair<QString, QVariant>> list;
    for (int hour : hours)
        list.append({hourLabel(hour, context), hour});
    return list;
}

} // namespace

RuleRowView::RuleRowView(BoardEditorModel& model, BoardEditorModel::RuleList list, const BoardRule& rule,
                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_list(list)
    , m_id(rule.id)
    , m_field(rule.field)
    , m_fieldMenu(new MenuButton(this))
    , m_comparison(new PopupPicker(QStringLiteral("Comparison"), this))
    , m_remove(new RuleSymbolButton(QStringLiteral("minus.circle.fill"), 14, Color::tertiaryLabelColor(), this))
    , m_note(new DSText(BoardEditorModel::tooComplexNote(), systemFont(11), Color::dsRed(), this))
{
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    lines->addLayout(row);
    m_note->setWraps(true);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_note->hide();
    lines->addWidget(m_note);

    // The field menu: one titled section per group. Its symbols are drawn
    // when it first opens: most rows are shown and never have it opened.
    auto* menu = new QMenu(m_fieldMenu);
    bool first = true;
    QList<std::pair<QAction*, Field>> fieldActions;
    for (const BoardRuleFieldGroup& group : boardRuleFieldGroups()) {
        if (!first)
            menu->addSeparator();
        first = false;
        // An "&" in a title ("Time & Use") is text, not a mnemonic.
        QAction* header = menu->addAction(QString(group.title).replace(u'&', QStringLiteral("&&")));
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        header->setEnabled(false);
        for (Field field : group.fields) {
            QAction* action = menu->addAction(label(field));
            connect(action, &QAction::triggered, this, [this, field] { m_model.changeField(m_list, m_id, field); });
            fieldActions.append({action, field});
        }
    }
    connect(
        menu, &QMenu::aboutToShow, this,
        [fieldActions] {
            for (const auto& [action, field] : fieldActions)
                action->setIcon(QIcon(IconRegistry::pixmap(icon(field), 16, Qt::gray, 2)));
        },
        Qt::SingleShotConnection);
    m_fieldMenu->setMenu(menu);
    m_fieldMenu->showField(icon(rule.field), label(rule.field));
    row->addWidget(m_fieldMenu);

    QList<std::pair<QString, QVariant>> comparisons;
    for (BoardRule::Op op : operators(rule.field))
        comparisons.append({label(op, rule.field), int(op)});
    m_comparison->showChoices(comparisons, int(rule.op));
    m_comparison->setVisible(comparisons.size() >= 2);
    connect(m_comparison, &QComboBox::activated, this,
            [this](int index) { m_model.setOp(m_list, m_id, BoardRule::Op(m_comparison->itemData(index).toInt())); });
    row->addWidget(m_comparison);

    buildValueEditor(row);

    m_remove->setAccessibleName(QStringLiteral("Remove rule"));
    m_remove->setToolTip(QStringLiteral("Remove rule"));
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_model.removeRule(m_list, m_id); });
    row->addWidget(m_remove);

    refresh();
}

QString RuleRowView::currentValue() const
{
    const std::optional<BoardRule> rule = m_model.rule(m_list, m_id);
    return rule ? rule->value : QString();
}

void RuleRowView::write(const QString& value)
{
    m_model.setValue(m_list, m_id, value);
}

void RuleRowView::buildValueEditor(QHBoxLayout* row)
{
    auto* editor = new QWidget(this);
    auto* parts = new QHBoxLayout(editor);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(6);
    const QString pickerName = rulePickerTitle(m_field);
    switch (ruleValueEditorKind(m_field)) {
    case RuleValueEditorKind::text:
        m_text = new InputField(InputField::Chrome::bordered, systemFont(13), Color::labelColor(), editor);
        m_text->setAccessibleName(QStringLiteral("Value"));
        connect(m_text, &QLineEdit::textEdited, this, [this](const QString& text) { write(text); });
        parts->addWidget(m_text, 1);
        break;
    case RuleValueEditorKind::picker:
        m_picker = new PopupPicker(pickerName, editor);
        connect(m_picker, &QComboBox::activated, this,
                [this](int index) { write(m_picker->itemData(index).toString()); });
        parts->addWidget(m_picker);
        parts->addStretch();
        break;
    case RuleValueEditorKind::timeAmount:
        m_text = new InputField(InputField::Chrome::bordered, systemFont(13), Color::labelColor(), editor);
        m_text->setFixedWidth(52);
        m_text->setAccessibleName(QStringLiteral("Amount"));
        connect(m_text, &QLineEdit::textEdited, this,
                [this](const QString& text) { write(timeAmountWithNumber(currentValue(), text)); });
        m_picker = new PopupPicker(QStringLiteral("Unit"), editor);
        connect(m_picker, &QComboBox::activated, this,
                [this](int index) { write(timeAmountWithUnit(currentValue(), m_picker->itemData(index).toString())); });
        parts->addWidget(m_text);
        parts->addWidget(m_picker);
        parts->addStretch();
        break;
    case RuleValueEditorKind::count:
        m_text = new InputField(InputField::Chrome::bordered, systemFont(13), Color::labelColor(), editor);
        m_text->setFixedWidth(64);
        m_text->setAccessibleName(QStringLiteral("Number"));
        connect(m_text, &QLineEdit::textEdited, this, [this](const QString& text) { write(text); });
        parts->addWidget(m_text);
        parts->addWidget(new DSText(countUnitWord(m_field), systemFont(13), Color::secondaryLabelColor(), editor), 0,
                         Qt::AlignVCenter);
        parts->addStretch();
        break;
    case RuleValueEditorKind::hourRange: {
        m_picker = new PopupPicker(QStringLiteral("From"), editor);
        m_endPicker = new PopupPicker(QStringLiteral("To"), editor);
        connect(m_picker, &QComboBox::activated, this,
                [this](int index) { write(hourRangeWithStart(currentValue(), m_picker->itemData(index).toInt())); });
        connect(m_endPicker, &QComboBox::activated, this,
                [this](int index) { write(hourRangeWithEnd(currentValue(), m_endPicker->itemData(index).toInt())); });
        parts->addWidget(m_picker);
        parts->addWidget(new DSText(QStringLiteral("and"), systemFont(13), Color::labelColor(), editor), 0,
                         Qt::AlignVCenter);
        parts->addWidget(m_endPicker);
        parts->addStretch();
        break;
    }
    case RuleValueEditorKind::none:
        parts->addStretch();
        break;
    }
    row->addWidget(editor, 1);
}

void RuleRowView::refresh()
{
    const std::optional<BoardRule> found = m_model.rule(m_list, m_id);
    if (!found)
        return;
    const BoardRule& rule = *found;
    m_note->setVisible(m_model.isTooComplex(rule));
    QList<std::pair<QString, QVariant>> comparisons;
    for (BoardRule::Op op : operators(rule.field))
        comparisons.append({label(op, rule.field), int(op)});
    m_comparison->showChoices(comparisons, int(rule.op));

    switch (ruleValueEditorKind(m_field)) {
    case RuleValueEditorKind::text:
        m_text->setPlaceholderText(ruleValuePlaceholder(rule.field, rule.op));
        m_text->showText(rule.value);
        break;
    case RuleValueEditorKind::picker:
        m_picker->showChoices(asChoices(m_model.pickerChoices(rule)), rule.value);
        break;
    case RuleValueEditorKind::timeAmount: {
        const TimeAmountDisplay shown = timeAmountDisplay(rule.value);
        m_text->setVisible(shown.showsNumber);
        m_text->showText(shown.number);
        m_picker->showChoices(asChoices(timeUnitChoices()), shown.unit, 4);
        break;
    }
    case RuleValueEditorKind::count:
        m_text->showText(rule.value);
        break;
    case RuleValueEditorKind::hourRange: {
        const HourRange range = hourRangeDisplay(rule.value);
        const SearchContext context = m_model.context();
        m_picker->showChoices(hourChoices(startHourChoices(), context), range.start);
        m_endPicker->showChoices(hourChoices(endHourChoices(), context), range.end);
        break;
    }
    case RuleValueEditorKind::none:
        break;
    }
}

} // namespace pindra
