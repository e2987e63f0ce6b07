#pragma once

#include "content/editors/NewClipModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QColorDialog;
class QStackedLayout;

namespace pindra {

class DSButton;
class DSKeycap;
class DSSegmented;
class DSText;
class EditorMenuPicker;
class PlainLineEdit;
class PlainTextEditor;

// A swatch that opens the colour panel (without opacity) on a click.
class ColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {44, 24}; }
    // The panel while it is open.
    QColorDialog* panel() const { return m_panel; }

Q_SIGNALS:
    void colorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPanel();

    QColor m_color;
    QColorDialog* m_panel = nullptr;
};

// The card in which a clip is made by hand: the category control, the form
// of the selected category, the board menu, and Cancel and "Save clip". The
// presenter dims its window behind it. Escape cancels; Ctrl+Enter (and
// Return outside the text editors) saves while the form can be saved.
class CreateClipModalView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;

    CreateClipModalView(ClipboardManager& manager, std::optional<QUuid> defaultBoardID,
                        CreateClipModel::Dismiss onDismiss, QWidget* parent = nullptr);

    CreateClipModel& model() { return m_model; }

    // Parts, for the presenter and tests.
    DSButton* closeButton() const { return m_close; }
    DSSegmented* categoryControl() const { return m_categories; }
    PlainTextEditor* textEditor() const { return m_textEditor; }
    DSText* countText() const { return m_count; }
    EditorMenuPicker* languageMenu() const { return m_language; }
    PlainTextEditor* codeEditor() const { return m_codeEditor; }
    PlainLineEdit* hexField() const { return m_hex; }
    ColorWell* colorWell() const { return m_well; }
    PlainLineEdit* urlField() const { return m_url; }
    DSButton* suggestButton() const { return m_suggest; }
    PlainLineEdit* linkTitleField() const { return m_linkTitle; }
    DSText* fetchErrorText() const { return m_fetchError; }
    DSText* limitNoticeText() const { return m_limitNotice; }
    EditorMenuPicker* boardMenu() const { return m_board; }
    DSButton* cancelButton() const { return m_cancel; }
    DSButton* saveButton() const { return m_save; }
    // The form shown now.
    QWidget* currentForm() const;

Q_SIGNALS:
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildCategoryRow();
    QWidget* buildForm();
    PlainTextEditor* formEditor(bool monospaced, const QString& name, int height,
                                std::function<void(const QString&)> changed);
    QWidget* buildTextForm();
    QWidget* buildCodeForm();
    QWidget* buildColorForm();
    QWidget* buildLinkForm();
    QWidget* buildBoardRow();
    QWidget* buildFooter();
    void refresh();
    void save();

    CreateClipModel m_model;
    bool m_appeared = false;
    DSButton* m_close = nullptr;
    DSSegmented* m_categories = nullptr;
    QList<QWidget*> m_formPages;
    PlainTextEditor* m_textEditor = nullptr;
    DSText* m_count = nullptr;
    EditorMenuPicker* m_language = nullptr;
    PlainTextEditor* m_codeEditor = nullptr;
    QWidget* m_swatch = nullptr;
    PlainLineEdit* m_hex = nullptr;
    ColorWell* m_well = nullptr;
    PlainLineEdit* m_url = nullptr;
    DSButton* m_suggest = nullptr;
    PlainLineEdit* m_linkTitle = nullptr;
    DSText* m_fetchError = nullptr;
    DSText* m_limitNotice = nullptr;
    EditorMenuPicker* m_board = nullptr;
    DSButton* m_cancel = nullptr;
    DSButton* m_save = nullptr;
};

} // namespace pindra
