#pragma once

#include "paste/AppRules.h"
#include "ui/ConfirmationDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;

namespace pindra {

class AppIconProvider;
class AppRulesPage;
class DSButton;
class DSSwitch;
class DSText;
namespace paste_views {
class FormSection;
}

// The form of one application's rule: what happens to what is copied in it
// and to what is pasted or typed into it. Every change goes to the rule
// store at once; the form keeps only the tag being typed.
class AppRuleDetail : public QWidget {
    Q_OBJECT
public:
    AppRuleDetail(AppRulesPage& page, const AppRule& rule, AppIconProvider& icons, QWidget* parent = nullptr);

    const AppRule& rule() const { return m_rule; }
    // Shows the rule as the store now has it.
    void setRule(const AppRule& rule);
    bool isExcluded() const;

    // Parts, for tests.
    DSSwitch* settingSwitch(AppRuleSetting setting) const;
    DSSwitch* snippetsSwitch() const { return m_snippets; }
    QComboBox* boardPicker() const { return m_board; }
    QComboBox* erasePicker() const { return m_erase; }
    QComboBox* formatPicker() const { return m_format; }
    QLineEdit* tagField() const { return m_tag; }
    QWidget* captureGroup() const { return m_captureGroup; }
    paste_views::FormSection* captureSection() const { return m_capture; }
    DSButton* removeButton() const { return m_remove; }
    // The confirmation while it shows.
    ConfirmationDialog* confirmation() const { return m_confirmation; }

    // Removing: the confirmation, then the page removes the rule.
    void confirmRemove();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void commitTag();

    AppRulesPage& m_page;
    AppRule m_rule;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_identity = nullptr;
    QGraphicsOpacityEffect* m_captureFade = nullptr;
    paste_views::FormSection* m_capture = nullptr;
    QWidget* m_captureGroup = nullptr;
    QList<std::pair<AppRuleSetting, DSSwitch*>> m_switches;
    QComboBox* m_board = nullptr;
    QComboBox* m_erase = nullptr;
    QComboBox* m_format = nullptr;
    DSText* m_formatExplanation = nullptr;
    QLineEdit* m_tag = nullptr;
    DSSwitch* m_snippets = nullptr;
    DSButton* m_remove = nullptr;
    QPointer<ConfirmationDialog> m_confirmation;
    bool m_refreshing = false;
};

} // namespace pindra
