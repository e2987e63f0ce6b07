#pragma once

#include "boards/BoardEditorModel.h"

#include <QWidget>

class QHBoxLayout;

namespace pindra {

class DSText;
class RuleSymbolButton;
class InputField;
class MenuButton;
class PopupPicker;

// One condition of a smart board: its field menu, its comparison, the
// editor of its value and a button that removes it; under them, a note when
// the rule's pattern is too complex to match. The row edits the rule
// through the editor's model and shows it again after each change.
class RuleRowView : public QWidget {
    Q_OBJECT
public:
    RuleRowView(BoardEditorModel& model, BoardEditorModel::RuleList list, const BoardRule& rule,
                QWidget* parent = nullptr);

    QUuid ruleID() const { return m_id; }
    BoardRule::Field field() const { return m_field; }
    // Shows the rule as the model holds it now.
    void refresh();

    MenuButton* fieldMenu() const { return m_fieldMenu; }
    PopupPicker* comparisonPicker() const { return m_comparison; }
    RuleSymbolButton* removeButton() const { return m_remove; }
    // The value editor's parts, where the field has them.
    InputField* valueField() const { return m_text; }
    PopupPicker* valuePicker() const { return m_picker; }
    PopupPicker* endPicker() const { return m_endPicker; }
    // The line under a pattern the matcher gave up on.
    DSText* note() const { return m_note; }

private:
    void buildValueEditor(QHBoxLayout* row);
    void write(const QString& value);
    QString currentValue() const;

    BoardEditorModel& m_model;
    BoardEditorModel::RuleList m_list;
    QUuid m_id;
    BoardRule::Field m_field;
    MenuButton* m_fieldMenu;
    PopupPicker* m_comparison;
    RuleSymbolButton* m_remove;
    InputField* m_text = nullptr;
    PopupPicker* m_picker = nullptr;
    PopupPicker* m_endPicker = nullptr;
    DSText* m_note;
};

} // namespace pindra
