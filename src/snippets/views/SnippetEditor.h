#pragma once

#include "snippets/SnippetEditorModel.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;

namespace pindra {

class DSSwitch;
class PageText;
class SelectableClampedText;
class TextChip;

// The editor of the selected snippet: its name and switch, then numbered
// steps that read as a sentence ("When I type" the abbreviation "in any
// app…", "…Pindra types this instead" the content), a try-it field, and
// the delete button. Every change goes to the store at once.
class SnippetEditor : public QWidget {
    Q_OBJECT
public:
    SnippetEditor(SnippetEditorModel::Dependencies deps, const QUuid& snippetID,
                  std::function<void(const Snippet&)> onDelete, QWidget* parent = nullptr);

    SnippetEditorModel& model() { return m_model; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* abbreviationField() const { return m_abbreviation; }
    QPlainTextEdit* contentField() const { return m_content; }
    QLineEdit* tryField() const { return m_try; }
    PageText* abbreviationTip() const { return m_tip; }

private:
    void refresh();

    SnippetEditorModel m_model;
    std::function<void(const Snippet&)> m_onDelete;
    QLineEdit* m_name;
    PageText* m_usage;
    PageText* m_state;
    DSSwitch* m_switch;
    QLineEdit* m_abbreviation;
    PageText* m_tip;
    QPlainTextEdit* m_content;
    PageText* m_placeholderHelp;
    QLineEdit* m_try;
    QWidget* m_preview;
    TextChip* m_chip;
    SelectableClampedText* m_rendered;
    PageText* m_tryFooter;
};

} // namespace pindra
