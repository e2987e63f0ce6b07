#pragma once

#include "settings/ShortcutEditing.h"

#include <QDialog>

#include <memory>

class QKeyEvent;

namespace pindra {

class DSButton;
class DSText;
class HotKeys;

// The key of a Qt key event as the recorder takes it: the unshifted keysym
// of the pressed key (from X when there is a display), the modifier state.
RecorderKeyEvent recorderKeyEvent(const QKeyEvent& event, const HotKeys* hotKeys);

// The sheet that records a shortcut: every key goes to it while it is open.
class ShortcutRecorderDialog final : public QDialog {
    Q_OBJECT
public:
    ShortcutRecorderDialog(ShortcutAction action, ShortcutRecorder::Services services, const HotKeys* hotKeys,
                           QWidget* parent = nullptr);
    ~ShortcutRecorderDialog() override;

    ShortcutRecorder& recorder() { return *m_recorder; }
    DSButton* saveButton() const { return m_save; }
    DSButton* clearButton() const { return m_clear; }
    QString keyBoxText() const;
    // A press or modifier change, as the keyboard would give it.
    void press(const RecorderKeyEvent& event);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void handle(const QKeyEvent& event);
    void refresh();

    const HotKeys* m_hotKeys;
    std::unique_ptr<ShortcutRecorder> m_recorder;
    DSText* m_keyBox = nullptr;
    QWidget* m_keyFrame = nullptr;
    QWidget* m_messageSlot = nullptr;
    QWidget* m_message = nullptr;
    DSButton* m_clear = nullptr;
    DSButton* m_save = nullptr;
};

} // namespace pindra
