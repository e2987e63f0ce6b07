#pragma once

#include "content/editors/QRCodeModel.h"
#include "platform/FileChooser.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

namespace pindra {

class DSButton;
class DSText;
class Pasteboard;

// The sheet that shows a clip's text as a QR code, from which the code is
// copied as a picture or saved as a PNG file. Return closes it (Done).
class QRCodeSheet : public QWidget {
    Q_OBJECT
public:
    // `privacy` and `item` let the sheet hide the text and the code when the
    // clip is masked while it is open; without them it never masks.
    QRCodeSheet(const QString& text, std::function<void()> onDone, Pasteboard& pasteboard,
                PrivacySettings* privacy = nullptr, std::optional<ClipboardItem> item = std::nullopt,
                QWidget* parent = nullptr);

    QRCodeSheetModel& model() { return m_model; }
    // Where "Save…" asks for the file: the desktop's chooser; Qt's own
    // dialog until one is given.
    void setFileChooser(FileChooser* chooser);

    // Parts, for the presenter and tests.
    QWidget* codeView() const { return m_code; }
    DSText* tooLongText() const { return m_tooLong; }
    DSText* textLine() const { return m_text; }
    DSText* saveErrorText() const { return m_saveError; }
    DSButton* saveButton() const { return m_save; }
    DSButton* copyButton() const { return m_copy; }
    DSButton* doneButton() const { return m_done; }

    void copyImage();
    void saveImage();

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QRCodeSheetModel m_model;
    std::function<void()> m_onDone;
    Pasteboard& m_pasteboard;
    std::unique_ptr<FileChooser> m_ownChooser;
    FileChooser* m_chooser = nullptr;
    QWidget* m_code = nullptr;
    DSText* m_tooLong = nullptr;
    DSText* m_text = nullptr;
    DSText* m_saveError = nullptr;
    DSButton* m_save = nullptr;
    DSButton* m_copy = nullptr;
    DSButton* m_done = nullptr;
};

// The sheet as a window-modal dialog; Escape and closing the window are Done.
class QRCodeDialog : public QDialog {
    Q_OBJECT
public:
    QRCodeDialog(const QString& text, std::function<void()> onDone, Pasteboard& pasteboard,
                 PrivacySettings* privacy = nullptr, std::optional<ClipboardItem> item = std::nullopt,
                 QWidget* parent = nullptr);
    QRCodeSheet* sheet() const { return m_sheet; }

    void reject() override;

private:
    QRCodeSheet* m_sheet;
};

} // namespace pindra
