#pragma once

#include "content/editors/ClipEditModel.h"

#include <QDialog>
#include <QWidget>

class QMenu;

namespace pindra {

class DSButton;
class DSText;
class PlainLineEdit;
class PlainTextEditor;
class ProgressSpokes;

// The sheet in which a clip is renamed and, when its text can be edited,
// edited and rewritten by the on-device language model. Nothing is written
// before Save; Cancel drops everything. Escape cancels, Return saves (inside
// the text editor Return breaks the line and Ctrl+Return saves).
class ClipEditSheet : public QWidget {
    Q_OBJECT
public:
    ClipEditSheet(ClipboardManager& manager, LanguageModel& model, const ClipboardItem& item,
                  ClipEditModel::Done onDone, QWidget* parent = nullptr);

    ClipEditModel& model() { return m_model; }

    // Parts, for the presenter and tests.
    PlainLineEdit* titleField() const { return m_titleField; }
    PlainTextEditor* contentEditor() const { return m_editor; }
    DSButton* aiMenuButton() const { return m_aiButton; }
    QMenu* aiMenu() const { return m_aiMenu; }
    DSText* aiCaption() const { return m_caption; }
    DSText* aiErrorText() const { return m_error; }
    QWidget* progressOverlay() const { return m_overlay; }
    DSButton* undoButton() const { return m_undo; }
    DSButton* cancelButton() const { return m_cancel; }
    DSButton* saveButton() const { return m_save; }

Q_SIGNALS:
    // Save or Cancel ended the sheet.
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildAI();
    QWidget* buildButtons();
    void refresh();
    void placeOverlay();
    void save();

    ClipEditModel m_model;
    PlainLineEdit* m_titleField = nullptr;
    QWidget* m_editorFrame = nullptr;
    PlainTextEditor* m_editor = nullptr;
    QWidget* m_overlay = nullptr;
    DSText* m_progressText = nullptr;
    DSButton* m_aiButton = nullptr;
    QMenu* m_aiMenu = nullptr;
    DSText* m_caption = nullptr;
    DSText* m_error = nullptr;
    DSButton* m_undo = nullptr;
    DSButton* m_cancel = nullptr;
    DSButton* m_save = nullptr;
};

// The sheet as a window-modal dialog over its parent window; it closes when
// the sheet ends, and closing it any other way cancels.
class ClipEditDialog : public QDialog {
    Q_OBJECT
public:
    ClipEditDialog(ClipboardManager& manager, LanguageModel& model, const ClipboardItem& item,
                   ClipEditModel::Done onDone, QWidget* parent = nullptr);
    ClipEditSheet* sheet() const { return m_sheet; }

    void reject() override;

private:
    ClipEditSheet* m_sheet;
};

} // namespace pindra
