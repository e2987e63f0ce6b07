#pragma once

#include "ui/PageParts.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QMenu;

namespace pindra {

class Clock;
class CloudBackup;
class DSButton;
class DSText;
class SymbolView;

// The backup's on-off switch: the design system's, checkable, so screen
// readers hear its state.
class BackupSwitch final : public DSSwitch {
    Q_OBJECT
public:
    using DSSwitch::DSSwitch;
};

// The options button: an ellipsis in a circle, without a menu indicator.
class BackupOptionsButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit BackupOptionsButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovering = false;
};

// A small indeterminate progress indicator: an arc that turns while shown.
class BackupSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit BackupSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_timer = 0;
    int m_angle = 0;
};

// The backup's settings section: the switch, the state of the backup and
// "Back Up Now", "Restore…" and the options ("Show in Files", "Delete
// Backup…"). Every flow is the controller's; the section keeps only whether
// a backup lies in the folder.
class CloudBackupSection final : public QWidget {
    Q_OBJECT
public:
    // `revealFolder` shows a folder in the file manager.
    CloudBackupSection(CloudBackup& backup, const Clock& clock, std::function<void(const QString&)> revealFolder,
                       QWidget* parent = nullptr);

    bool hasBackup() const { return m_hasBackup; }
    QString statusText() const;

    // The parts, for tests.
    BackupSwitch* backupSwitch() const { return m_switch; }
    QWidget* hint() const { return m_hint; }
    QWidget* controls() const { return m_controls; }
    BackupSpinner* progress() const { return m_spinner; }
    DSButton* backUpNowButton() const { return m_backUpNow; }
    DSButton* restoreButton() const { return m_restore; }
    BackupOptionsButton* optionsButton() const { return m_options; }
    QMenu* optionsMenu() const { return m_menu; }

    void showInFiles();
    void deleteBackup();
    // Draws the section from the controller's state again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CloudBackup& m_backup;
    const Clock& m_clock;
    std::function<void(const QString&)> m_revealFolder;
    bool m_hasBackup = false;
    bool m_wasWorking = false;

    BackupSwitch* m_switch = nullptr;
    QWidget* m_hint = nullptr;
    QWidget* m_controls = nullptr;
    BackupSpinner* m_spinner = nullptr;
    DSText* m_status = nullptr;
    DSButton* m_backUpNow = nullptr;
    DSButton* m_restore = nullptr;
    BackupOptionsButton* m_options = nullptr;
    QMenu* m_menu = nullptr;
};

// Shows the folder selected in the file manager (over the desktop's
// FileManager1 interface), else opens the folder that holds it.
void revealFolderInFileManager(const QString& folder);

} // namespace pindra
