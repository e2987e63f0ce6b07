#pragma once

#include "boards/BoardEditorModel.h"

#include <QHash>
#include <QWidget>

#include <optional>
#include <utility>

class QVBoxLayout;

namespace pindra {

class CheckRow;
class DSButton;
class DSText;
class InputField;
class PopupPicker;
class RoundedCard;
class RuleRowView;

// A smart board's rules, exceptions, order, limit and hand-added clips.
// Rows are kept by their rule's id, so editing a value keeps its field.
class BoardRulesSection : public QWidget {
    Q_OBJECT
public:
    explicit BoardRulesSection(BoardEditorModel& model, QWidget* parent = nullptr);
    void refresh();

    PopupPicker* matchPicker() const { return m_match; }
    DSButton* addRuleButton() const { return m_addRule; }
    DSText* emptyHint() const { return m_hint; }
    DSButton* exceptionLink() const { return m_exceptionLink; }
    RoundedCard* exceptionsCard() const { return m_exceptionsCard; }
    DSButton* addExceptionButton() const { return m_addException; }
    PopupPicker* orderPicker() const { return m_order; }
    CheckRow* limitToggle() const { return m_limitToggle; }
    InputField* limitField() const { return m_limitField; }
    CheckRow* handAddedToggle() const { return m_handAdded; }
    QList<RuleRowView*> rows(BoardEditorModel::RuleList list) const;

private:
    void syncRows(BoardEditorModel::RuleList list, const QList<BoardRule>& rules, QVBoxLayout* column, int firstIndex);
    void orderTabs();
    void commitLimit();

    BoardEditorModel& m_model;
    PopupPicker* m_match;
    DSButton* m_addRule;
    DSText* m_hint;
    RoundedCard* m_rulesCard;
    DSButton* m_exceptionLink;
    RoundedCard* m_exceptionsCard;
    DSButton* m_addException;
    PopupPicker* m_order;
    CheckRow* m_limitToggle;
    InputField* m_limitField;
    DSText* m_limitUnit;
    CheckRow* m_handAdded;
    QHash<QUuid, RuleRowView*> m_ruleRows;
    QHash<QUuid, RuleRowView*> m_exceptionRows;
    QList<QUuid> m_ruleOrder;
    // The row made again for a new field, which takes the focus.
    std::optional<std::pair<BoardEditorModel::RuleList, QUuid>> m_focusAfterSync;
    QList<QUuid> m_exceptionOrder;
};

} // namespace pindra
