/*
 * Shows the cloud backup's state in the settings and passes the user's clicks on to the
 * CloudBackup controller. The controller's changed signal, a click on the switch and showing the
 * section lead to refresh(), which sets the widgets from the controller's current answers. The one
 * answer kept here is whether a backup exists, read again when work starts or ends and after a
 * deletion. The options button and the spinner paint themselves, and a free function at the end
 * reveals a folder over D-Bus. The controller and the clock are held by reference and must outlive
 * the section.
 */
#include "backup/views/CloudBackupSection.h"

#include "backup/BackupStatusLine.h"
#include "backup/CloudBackup.h"
#include "platform/Clock.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DesignTokens.h"
#include "ui/Painting.h"
#include "ui/PopupPlacement.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace pindra {

// MARK: - Options button

BackupOptionsButton::BackupOptionsButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BackupOptionsButton::sizeHint() const
{
    return {24, 24};
}

void BackupOptionsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QColor ink = (m_hovering || isDown() ? Color::labelColor() : Color::secondaryLabelColor()).resolved(this);
    // At the hinted size of 24 by 24, a margin of 4 leaves a circle 16 wide around the point (12,
    // 12).
    const QRectF circle = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.setPen(QPen(ink, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const QPointF center = circle.center();
    // The dots sit at x = 8.4, 12 and 15.6 for that size, each with a radius of 1.1.
    for (int dot = -1; dot <= 1; ++dot)
        painter.drawEllipse(QPointF(center.x() + dot * 3.6, center.y()), 1.1, 1.1);
}

void BackupOptionsButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BackupOptionsButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// MARK: - Spinner

BackupSpinner::BackupSpinner(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Working"));
}

QSize BackupSpinner::sizeHint() const
{
    return {16, 16};
}

void BackupSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPen track(Color::secondaryLabelColor().opacity(0.25).resolved(this), 2);
    painter.setPen(track);
    painter.drawEllipse(box);
    QPen arc(Color::secondaryLabelColor().resolved(this), 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
    // minus sign makes the arc turn clockwise as m_angle grows: at 30 it starts at -480. The span
    // is 100 degrees, or 1600 units.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void BackupSpinner::timerEvent(QTimerEvent*)
{
    // Twelve steps of 30 degrees make a turn, about 960 ms at 80 ms a step. The remainder wraps
    // 330 + 30 back to 0.
    m_angle = (m_angle + 30) % 360;
    update();
}

void BackupSpinner::showEvent(QShowEvent*)
{
    // A timer id of 0 means none is running. The check keeps a second show event from starting
    // another timer, whose id would overwrite the first and leave it impossible to stop.
    if (!m_timer)
        m_timer = startTimer(80);
}

void BackupSpinner::hideEvent(QHideEvent*)
{
    if (m_timer)
        killTimer(m_timer);
    // Cleared so that the next show event starts a timer again. While hidden, the spinner causes
    // no wakeups or repaints.
    m_timer = 0;
}

// MARK: - Section

namespace {

DSText* text(const QString& content, qreal size, QFont::Weight weight, const Color& color, QWidget* parent)
{
    auto* label = new DSText(content, systemFont(size, weight), color, parent);
    // The accessible name is set once here, so code that changes the text later must set the name
    // too, as refresh() does for the status line.
    label->setAccessibleName(content);
    return label;
}

DSText* wrappingText(const QString& content, qreal size, const Color& color, QWidget* parent)
{
    DSText* label = text(content, size, QFont::Normal, color, parent);
    label->setWraps(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

CloudBackupSection::CloudBackupSection(CloudBackup& backup, const Clock& clock,
                                       std::function<void(const QString&)> revealFolder, QWidget* parent)
    : QWidget(parent)
    , m_backup(backup)
    , m_clock(clock)
    , m_revealFolder(std::move(revealFolder))
{
    // Both are read before the first refresh(), which looks for a backup only when the working
    // state differs from m_wasWorking.
    m_hasBackup = m_backup.hasBackup();
    m_wasWorking = m_backup.isWorking();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);

    // Header: title and description, the switch at the trailing edge.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    const QString title = QStringLiteral("Back Up to the Backup Folder");
    titles->addWidget(text(title, 13, QFont::DemiBold, Color::labelColor(), this));
    DSText* description = wrappingText(
        QStringLiteral("Keeps an encrypted copy of your clips, boards, snippets and app rules in the backup folder, "
                       "so you can restore them on a new computer. Only your backup password can open it."),
        11, Color::tertiaryLabelColor(), this);
    titles->addWidget(description);
    header->addLayout(titles, 1);
    m_switch = new BackupSwitch(this);
    m_switch->setAccessibleName(title);
    header->addWidget(m_switch, 0, Qt::AlignTop);
    layout->addLayout(header);

    // Without the folder: only the hint.
    m_hint = new QWidget(this);
    auto* hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(6);
    hintRow->addWidget(new SymbolView(QStringLiteral("icloud.slash"), 11, Color::secondaryLabelColor(), m_hint), 0,
                       Qt::AlignTop);
    hintRow->addWidget(wrappingText(QStringLiteral("Turn on the backup folder to use this: PINDRA_CLOUD_DIR names a "
                                                   "folder that doesn't exist."),
                                    11, Color::secondaryLabelColor(), m_hint),
                       1);
    layout->addWidget(m_hint);

    // With it: progress, the status line and the buttons.
    m_controls = new QWidget(this);
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_spinner = new BackupSpinner(m_controls);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_status = wrappingText(QString(), 11, Color::secondaryLabelColor(), m_controls);
    row->addWidget(m_status, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    m_backUpNow = new DSButton(QStringLiteral("Back Up Now"), DSButtonStyle::secondary(false, DSButtonSize::small),
                               m_controls);
    row->addWidget(m_backUpNow, 0, Qt::AlignVCenter);
    m_restore = new DSButton(QStringLiteral("Restore…"), DSButtonStyle::secondary(false, DSButtonSize::small),
                             m_controls);
    row->addWidget(m_restore, 0, Qt::AlignVCenter);
    m_options = new BackupOptionsButton(m_controls);
    m_options->setAccessibleName(QStringLiteral("Backup options"));
    m_options->setToolTip(QStringLiteral("Backup options"));
    row->addWidget(m_options, 0, Qt::AlignVCenter);
    layout->addWidget(m_controls);

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Show in Files"), this, &CloudBackupSection::showInFiles);
    m_menu->addAction(QStringLiteral("Delete Backup…"), this, &CloudBackupSection::deleteBackup);

    // clicked comes from a user's click and not from setChecked(), so refresh() can set the switch
    // without calling enable() or disable() again.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        if (on)
            m_backup.enable();
        else
            m_backup.disable();
        // The switch shows what the controller now holds, not the click.
        refresh();
    });
    connect(m_backUpNow, &QAbstractButton::clicked, this, [this] { m_backup.backUpNow(); });
    connect(m_restore, &QAbstractButton::clicked, this, [this] { m_backup.restore(); });
    connect(m_options, &QAbstractButton::clicked, this, [this] { m_menu->popup(menuPosition(m_menu, m_options)); });
    connect(&m_backup, &CloudBackup::changed, this, &CloudBackupSection::refresh);
    refresh();
}

QString CloudBackupSection::statusText() const
{
    return m_status->text();
}

void CloudBackupSection::refresh()
{
    // The existence of a backup is looked up only when work starts or ends, since a finished run
    // may have changed it. Other refreshes use the stored answer, so code that changes the backup
    // outside such a run must update m_hasBackup first, as deleteBackup() does.
    if (m_backup.isWorking() != m_wasWorking) {
        m_wasWorking = m_backup.isWorking();
        m_hasBackup = m_backup.hasBackup();
    }
    const bool working = m_backup.isWorking();
    const bool hasFolder = m_backup.iCloudDriveURL().has_value();

    m_switch->setChecked(m_backup.isEnabled());
    m_switch->setEnabled(!working && hasFolder);

    // Exactly one of the hint and the controls is shown. The buttons below get their own
    // visibility even while their parent is hidden, so they are right as soon as the folder
    // appears.
    m_hint->setVisible(!hasFolder);
    m_controls->setVisible(hasFolder);
    m_spinner->setVisible(working);
    const QString line = backupStatusLine(m_backup.status(), m_backup.lastBackup(), m_hasBackup, m_clock.now());
    m_status->setText(line);
    m_status->setAccessibleName(line);
    // "Back Up Now" depends on the switch, while restoring and the options depend on a backup
    // being there. With the switch off and an old backup in the folder, the user can still restore
    // or delete it.
    m_backUpNow->setVisible(m_backup.isEnabled());
    m_restore->setVisible(m_hasBackup);
    m_options->setVisible(m_hasBackup);
    for (QWidget* control :
         {static_cast<QWidget*>(m_backUpNow), static_cast<QWidget*>(m_restore), static_cast<QWidget*>(m_options)})
        control->setEnabled(!working);
    // The bordered buttons draw no disabled look of their own.
    for (DSButton* button : {m_backUpNow, m_restore}) {
        // The effect on the button itself records whether it is dimmed, so repeated refreshes
        // during one run add no second effect and need no extra flag.
        auto* dimmed = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
        if (working && !dimmed) {
            dimmed = new QGraphicsOpacityEffect(button);
            dimmed->setOpacity(0.45);
            button->setGraphicsEffect(dimmed);
        } else if (!working && dimmed) {
            button->setGraphicsEffect(nullptr);
        }
    }
}

void CloudBackupSection::showEvent(QShowEvent* event)
{
    // Whether the folder is there is looked at again each time it is shown.
    refresh();
    QWidget::showEvent(event);
}

void CloudBackupSection::showInFiles()
{
    // The folder may have gone since the menu was opened, so it is checked again. An empty
    // callback is also allowed and does nothing.
    if (!m_backup.iCloudDriveURL())
        return;
    if (m_revealFolder)
        m_revealFolder(m_backup.backupFolderURL());
}

void CloudBackupSection::deleteBackup()
{
    m_backup.deleteBackup();
    // Asked again instead of assumed false, so the section stays right if the backup is still
    // there after the call.
    m_hasBackup = m_backup.hasBackup();
    refresh();
}

// Asks the file manager over the session bus to select the folder. ShowItems takes a list of URIs
// and a startup id, left empty here. The call blocks the calling thread for up to 3 seconds.
void revealFolderInFileManager(const QString& folder)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(folder).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    // An error or a timeout falls back to opening a folder directly. For /data/Backups that is the
    // folder itself if it exists, else /data.
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo::exists(folder) ? folder : QFileInfo(folder).path()));
}

} // namespace pindra
