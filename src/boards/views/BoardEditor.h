#pragma once

#include "boards/BoardEditorModel.h"
#include "ui/ConfirmationDialog.h"
#include "ui/DesignTokens.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLayout;
class QScrollArea;

namespace pindra {

class BoardIconPicker;
class BoardLiveCountSection;
class BoardOptionsSection;
class BoardRulesSection;
class BoardTileButton;
class CheckRow;
class DSButton;
class DSText;
class DisclosureRow;
class InputField;
class KindCard;
class RoundedCard;
class TemplateCard;

// The sheet in which one board is made or edited: name and description,
// icon and colour, manual or smart, a smart board's rules, the options and
// the live count, and the footer that saves, creates, cancels or deletes.
// It edits a copy; the store sees nothing until Save, Create Board or Delete.
class BoardEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 680;

    BoardEditor(ClipboardManager& manager, const BoardDraft& draft, BoardEditorModel::Done onDone,
                BoardEditorModel::ShortcutNamer shortcutName = {}, BoardEditorModel::ContextSource context = {},
                QWidget* parent = nullptr);

    BoardEditorModel& model() { return m_model; }

    // The editor's spring (response 0.28 s, damping 0.82), or a quick
    // ease-out while the desktop asks for less motion.
    static Animation editorAnimation(bool reduceMotion);
    // Runs a change of the editor's state in the editor's animation, with
    // the desktop's motion setting read now. Sections that come or go with
    // the change move in or out; other changes show at once.
    void animated(const std::function<void()>& change);
    // The animation of the change being shown now; none outside animated().
    const std::optional<Animation>& changeAnimation() const { return m_changeAnimation; }

    // Parts, for the presenter and tests.
    QScrollArea* scrollArea() const { return m_scroll; }
    BoardTileButton* tileButton() const { return m_tile; }
    InputField* nameField() const { return m_name; }
    InputField* noteField() const { return m_note; }
    DisclosureRow* appearanceRow() const { return m_appearanceRow; }
    // Null until the picker first opens.
    BoardIconPicker* iconPicker() const { return m_picker; }
    KindCard* kindCard(bool smart) const { return smart ? m_smartCard : m_manualCard; }
    // The card around the icon and colour picker.
    RoundedCard* pickerCard() const { return m_pickerCard; }
    QWidget* templatePicker() const { return m_templates; }
    // The template picker and rule lists, shown while the board is smart.
    QWidget* smartSection() const { return m_smartArea; }
    QList<TemplateCard*> templateCards() const { return m_templateCards; }
    BoardRulesSection* rulesSection() const { return m_rules; }
    RoundedCard* keepNote() const { return m_keepNote; }
    CheckRow* keepToggle() const { return m_keepToggle; }
    BoardOptionsSection* optionsSection() const { return m_options; }
    BoardLiveCountSection* liveCount() const { return m_liveCount; }
    DSButton* deleteButton() const { return m_delete; }
    DSButton* cancelButton() const { return m_cancel; }
    DSButton* saveButton() const { return m_save; }
    DSText* refusalText() const { return m_refusal; }
    // The delete confirmation while it is shown.
    ConfirmationDialog* deleteConfirmation() const { return m_confirmation; }

Q_SIGNALS:
    // Save, Create Board, Delete or Cancel ended the sheet.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QLayout* buildAppearance(QWidget* content);
    void buildIconPicker();
    QWidget* buildKind();
    QWidget* buildTemplates();
    QWidget* buildKeepNote();
    QWidget* buildFooter();
    void refresh();
    void refreshMatches();
    void save();
    void showDeleteConfirmation();

    BoardEditorModel m_model;
    QScrollArea* m_scroll = nullptr;
    BoardTileButton* m_tile = nullptr;
    InputField* m_name = nullptr;
    InputField* m_note = nullptr;
    DisclosureRow* m_appearanceRow = nullptr;
    RoundedCard* m_pickerCard = nullptr;
    BoardIconPicker* m_picker = nullptr;
    KindCard* m_manualCard = nullptr;
    KindCard* m_smartCard = nullptr;
    QWidget* m_smartArea = nullptr;
    QWidget* m_templates = nullptr;
    QList<TemplateCard*> m_templateCards;
    BoardRulesSection* m_rules = nullptr;
    RoundedCard* m_keepNote = nullptr;
    CheckRow* m_keepToggle = nullptr;
    DSText* m_keepText = nullptr;
    BoardOptionsSection* m_options = nullptr;
    BoardLiveCountSection* m_liveCount = nullptr;
    DSButton* m_delete = nullptr;
    DSButton* m_cancel = nullptr;
    DSButton* m_save = nullptr;
    DSText* m_refusal = nullptr;
    QPointer<ConfirmationDialog> m_confirmation;
    std::optional<Animation> m_changeAnimation;
    // Keeps the copy times current while the sheet is shown.
    QTimer m_clock;
    bool m_painted = false;
};

} // namespace pindra
