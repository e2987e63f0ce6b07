/*
 * Builds the settings page: a sidebar beside a scroll area that holds the form of one pane at a
 * time. A pane choice goes from the sidebar into SettingsState, whose paneChanged signal makes
 * rebuildPane throw the old form away and build a new one from the current values. Controls write
 * straight to the services, while changes made elsewhere come back through followChange, which
 * marks the form stale and queues one rebuild. Since setting a new form deletes the old one, work
 * that starts in a control of the form is largely put off to the event loop. Erasing all data runs
 * as a separate flow whose state showEraseAlerts turns into dialogs.
 */
#include "settings/views/SettingsView.h"
#include "ui/PageParts.h"

#include "shell/InstalledApps.h"
#include "shell/LaunchAtLoginManager.h"
#include "shell/ShortcutRegistrar.h"
#include "shell/UpdateController.h"
#include "backup/CloudBackup.h"
#include "backup/views/CloudBackupSection.h"
#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "platform/HotKeys.h"
#include "platform/Preferences.h"
#include "settings/EraseAllData.h"
#include "settings/SettingsChoices.h"
#include "settings/views/AppearanceCard.h"
#include "ui/RadioGroup.h"
#include "settings/views/FeedbackSections.h"
#include "settings/views/HistoryLimitControl.h"
#include "settings/views/IgnoreAppsDialog.h"
#include "settings/views/SettingsComponents.h"
#include "settings/views/SettingsSidebar.h"
#include "search/views/SearchViewWidgets.h"
#include "settings/views/ShortcutRecorderDialog.h"
#include "ui/AppearancePalette.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QLabel>
#include <QSignalBlocker>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// The pane's column: sections 20 apart under a margin.
QWidget* paneColumn(QVBoxLayout*& layout)
{
    // The column has no parent yet; rebuildPane hands it to the scroll area, which then owns it.
    // The layout comes back through the reference so that each pane can add its sections and a
    // final stretch.
    auto* column = new QWidget;
    layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 24, 28, 28);
    layout->setSpacing(22);
    return column;
}

// A null entry stands for a stretch, so {icon, lines, nullptr, action} keeps the first two at the
// left and pushes the action to the right edge.
QWidget* hbox(std::initializer_list<QWidget*> widgets, int spacing = 8)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        if (widget)
            layout->addWidget(widget);
        else
            layout->addStretch(1);
    }
    return row;
}

// The D-Bus actions on selected text as the panes list them: title and detail.
const std::pair<QString, QString> kServiceEntries[] = {
    {u"Save to Pindra"_s, u"Saves the selected text as a clip without replacing what's on your clipboard"_s},
    {u"Paste from Pindra…"_s, u"Opens quick paste; the clip you pick replaces the selected text"_s},
    {u"Remove Link Tracking"_s, u"For selected links; removes utm_source, fbclid and similar in place"_s},
};

// Lines for the desktop's configuration: one a line, unwrapped, to be
// copied whole, and at most `shownLines` tall.
QPlainTextEdit* bindingLinesBox(const QStringList& lines, const QString& objectName, const QString& accessibleName,
                                int shownLines)
{
    auto* box = new QPlainTextEdit(lines.join(u'\n'));
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Without this an editor can take Tab for itself, and keyboard users could not move past the
    // box.
    box->setTabChangesFocus(true);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The box is as tall as its text up to the limit: 4 lines with a limit of 6 give 4, and 9
    // lines give 6 with the rest reached by scrolling.
    const int shown = std::min<int>(int(lines.size()), shownLines);
    setSlimScrollBars(box);
    // The height is fixed from the font's line spacing, the frame on both sides, 12 of padding and
    // the horizontal bar. Lines don't wrap, so a long one brings up that bar, and without its
    // share of the height it would cover the last line.
    box->setFixedHeight(QFontMetrics(box->font()).lineSpacing() * shown + 2 * box->frameWidth() + 12
                        + box->horizontalScrollBar()->sizeHint().height());
    return box;
}

// The shortcut picker of one action: the design system's drop-down of the
// action's menu, named by its row's label. "Custom…" opens the recorder and
// leaves the shown shortcut as it was until one is saved.
class ShortcutPicker final : public DSDropDown {
public:
    // The manager and the key layout are kept by reference and pointer, so both must outlive the
    // picker. The record callback is called with the action when the choice has no shortcut to
    // store; it may be empty, and then nothing opens.
    ShortcutPicker(const QString& label, ShortcutAction action, ClipboardManager& manager, const KeyLayout* layout,
                   std::function<void(ShortcutAction)> record, QWidget* parent = nullptr)
        : DSDropDown(label, parent)
        , m_action(action)
        , m_manager(manager)
        , m_layout(layout)
        , m_record(std::move(record))
    {
        setSizeAdjustPolicy(QComboBox::AdjustToContents);
        refresh();
        // QComboBox sends activated only for a choice the user makes, even when it is the row
        // already shown, so filling the box in refresh() never lands here. The tag is read at once
        // because the index means nothing after the items are made again. With the picker as
        // context, the queued call is dropped if a rebuild deletes it first.
        connect(this, &QComboBox::activated, this, [this](int index) {
            const QString tag = itemData(index).toString();
            // After the box has finished with the choice: the items are
            // made again, and the recorder takes the keyboard.
            QMetaObject::invokeMethod(
                this, [this, tag] { select(tag); }, Qt::QueuedConnection);
        });
    }

    // Makes the menu again from the stored shortcut, since the rows themselves depend on what is
    // stored. Runs at construction and after every choice.
    void refresh()
    {
        // Clearing, adding and selecting would each announce a new current index; listeners should
        // not take that for a choice.
        const QSignalBlocker quiet(this);
        clear();
        const QString stored = pindra::shortcut(m_manager, m_action);
        const QString current = ShortcutPickerModel::currentIdentifier(stored, m_layout);
        // Stays -1 when no row matches the stored shortcut, which leaves the box with nothing
        // selected rather than on its first item.
        int shown = -1;
        for (const ShortcutMenuRow& row : ShortcutPickerModel::rows(m_action, stored, m_layout)) {
            if (row.isSeparator) {
                // A separator takes up an index of its own, so the shown row is found by count and
                // not by its place among the shortcuts: after one item and a separator, the next
                // item has index 2.
                insertSeparator(count());
                continue;
            }
            addItem(row.title, row.tag);
            if (row.tag == current)
                shown = count() - 1;
        }
        // Needed even for the first row or for none, because a combo box selects its first item by
        // itself when it is filled.
        setCurrentIndex(shown);
        updateGeometry();
    }

private:
    // Stores the shortcut behind the tag, or opens the recorder when the tag stands for none.
    // refresh() runs in both cases and before the recorder: the box has already moved to the
    // chosen row, and this puts it back on what is really stored.
    void select(const QString& tag)
    {
        const std::optional<QString> id = ShortcutPickerModel::identifierToStore(m_action, tag);
        if (id)
            pindra::setShortcut(m_manager, *id, m_action);
        refresh();
        if (!id && m_record)
            m_record(m_action);
    }

    ShortcutAction m_action;
    ClipboardManager& m_manager;
    // Not owned; it is handed on to the picker model whenever the rows are made.
    const KeyLayout* m_layout;
    std::function<void(ShortcutAction)> m_record;
};

// The application's icon, 56 points; the app symbol when it has none.
class AppIconTile final : public QWidget {
public:
    AppIconTile() { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Asks for the pixmap at the screen's pixel ratio so that it stays sharp: at a ratio of 2
        // the 56-point tile gets up to 112 pixels a side. The fallback symbol is inset by 6 on
        // each side, which leaves it 44.
        const QIcon icon = QGuiApplication::windowIcon();
        if (icon.isNull())
            IconRegistry::paint(painter, QRectF(rect()).adjusted(6, 6, -6, -6), u"app.fill"_s,
                                Color::secondaryLabelColor().resolved(this));
        else
            painter.drawPixmap(rect(), icon.pixmap(size(), devicePixelRatioF()));
    }
};

} // namespace

// The state is built from m_services and not from the parameter, which has been moved from by
// then. Members are initialised in the order the class declares them, so m_services must stay
// declared ahead of m_state.
SettingsView::SettingsView(Services services, bool isEmbedded, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_isEmbedded(isEmbedded)
    , m_state(std::make_unique<SettingsState>(m_services.preferences, m_services.notifications))
{
    setObjectName(u"SettingsView"_s);
    m_erase = new EraseAllDataFlow(m_services.manager, m_services.authenticator, this);
    // An embedded view takes its size from the window around it, so only the standalone one sets a
    // minimum.
    if (!isEmbedded)
        setMinimumSize(kMinimumSize);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebar = new SettingsSidebar(this);
    layout->addWidget(m_sidebar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"SettingsPaneScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The form follows the width of the viewport and sideways scrolling is off, so a pane has to
    // fit the width it is given; only its height may grow past the view.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The colour comes from paintEvent of this view, so the viewport in front of it must not paint
    // a background of its own.
    m_scroll->viewport()->setAutoFillBackground(false);
    // The pane's controls are the stops; reaching one scrolls it into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    setSlimScrollBars(m_scroll);
    layout->addWidget(m_scroll, 1);

    // A click only reaches selectPane, which changes the state; the form is swapped when the state
    // reports paneChanged. A pane chosen from outside through the state takes the same path.
    connect(m_sidebar, &SettingsSidebar::paneChosen, this, &SettingsView::selectPane);
    connect(m_state.get(), &SettingsState::paneChanged, this, [this](SettingsPane) { rebuildPane(); });
    connect(m_state.get(), &SettingsState::themeModeChanged, this, [this] { applyThemeMode(); });
    // The badge sits in the sidebar and is updated whichever pane is open. The form needs building
    // again only when the about pane is showing, as the version text and the action button are
    // fixed when it is built.
    connect(&m_services.updates, &UpdateController::availableVersionChanged, this, [this] {
        m_sidebar->setBadge(SettingsPane::about,
                            SettingsState::badge(SettingsPane::about, m_services.updates.availableVersion()));
        if (pane() == SettingsPane::about)
            rebuildPane();
    });
    connect(m_erase, &EraseAllDataFlow::changed, this, &SettingsView::showEraseAlerts);
    // Values changed elsewhere (the other settings view, the tray, a
    // restore) show at once; the pane is chosen through the state.
    connect(&m_services.preferences.changes(), &PreferenceChanges::changed, this, [this](const QString& key) {
        if (SettingsState::paneShows(key))
            followChange();
    });
    // Names and icons of the ignored applications arrive with the scan.
    connect(&m_services.apps, &InstalledAppsProvider::installedAppsChanged, this, [this] {
        if (pane() == SettingsPane::privacy)
            followChange(true);
    });
    // The connections above report only later changes, so the first badge, theme and form are set
    // by hand. This comes last because rebuildPane uses the sidebar, the scroll area and the
    // state.
    m_sidebar->setBadge(SettingsPane::about,
                        SettingsState::badge(SettingsPane::about, m_services.updates.availableVersion()));
    applyThemeMode();
    rebuildPane();
}

SettingsView::~SettingsView() = default;

SettingsPane SettingsView::pane() const
{
    return m_state->pane();
}

QWidget* SettingsView::sidebar() const
{
    return m_sidebar;
}

// Marks the row directly as well as through rebuildPane, so the sidebar is right even if the state
// already held this pane and has nothing to report.
void SettingsView::selectPane(SettingsPane pane)
{
    m_state->setPane(pane);
    m_sidebar->setSelected(pane);
}

// Catches up with what happened while the view was hidden. The reload goes first: if it switches
// the pane, that rebuild clears m_paneStale and the form isn't built twice. The application scan
// is started last, and its results come in through installedAppsChanged.
void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_state->reload();
    if (m_paneStale)
        rebuildPane(true);
    m_services.apps.load();
}

// Brings the form up to date after a change that may have come from elsewhere. A change is taken
// for the pane's own when this window is active and the focus is inside the scroll area; the
// control already shows the new value then, and a rebuild would delete it under the user's hands.
// evenIfOwn skips that test.
void SettingsView::followChange(bool evenIfOwn)
{
    // The feedback form holds what the user is typing and shows no setting.
    if (pane() == SettingsPane::feedback)
        return;
    const bool own = isActiveWindow() && m_scroll->isAncestorOf(QApplication::focusWidget());
    if (own && !evenIfOwn)
        return;
    // Set before the visibility test, so that a hidden view remembers the change and showEvent can
    // act on it.
    m_paneStale = true;
    // A hidden view draws again when shown; a visible one after the change
    // that is under way has returned (it may come from a control of the pane).
    if (!isVisible() || m_rebuildQueued)
        return;
    // Joins a burst of changes into one rebuild: if a restore writes three shown keys in one go,
    // the first call queues the work and the other two return at the test above.
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild so that a change made during it can queue another. The
            // staleness and visibility are tested again because the pane may have been rebuilt or
            // hidden while the call waited; if hidden, the mark stays for showEvent.
            m_rebuildQueued = false;
            if (m_paneStale && isVisible())
                rebuildPane(true);
        },
        Qt::QueuedConnection);
}

// The event comes both when the window gains and when it loses activation, hence the
// isActiveWindow test; only gaining it reloads the state.
void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Brought forward again: a pane chosen elsewhere ("Send Feedback…") shows.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_state->reload();
}

void SettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), settings_colors::paneBackground().resolved(this));
}

// Sets the appearance for this view alone. Embedded, it leaves that to its surroundings. Any mode
// other than "dark" or "light", such as "system", removes the override so that the view follows
// the application again.
void SettingsView::applyThemeMode()
{
    if (m_isEmbedded)
        return;
    const QString mode = m_state->themeMode();
    if (mode == u"dark")
        setWidgetAppearance(*this, darkAppearanceName);
    else if (mode == u"light")
        setWidgetAppearance(*this, lightAppearanceName);
    else
        setWidgetAppearance(*this, std::nullopt);
    // The background colour is resolved against this widget in paintEvent, so it has to be painted
    // again once the appearance differs.
    update();
}

// Replaces the form with a new one for the current pane. By default it opens at the top, as for a
// newly chosen pane; keepScroll is for refreshing the pane the user is already reading. Afterwards
// every pointer to a control of the old form is dangling, so nothing outside the form should keep
// one.
void SettingsView::rebuildPane(bool keepScroll)
{
    // Cleared first: whatever asked for this rebuild, the new form reads the current values, and a
    // queued refresh that runs later finds nothing left to do.
    m_paneStale = false;
    // Read before the old form goes, because replacing the widget changes the bar's range and with
    // it the value.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    const SettingsPane current = pane();
    m_sidebar->setSelected(current);
    QWidget* content = nullptr;
    // There is no default case and content is used right after the switch, so a pane added to the
    // enum needs its own case here.
    switch (current) {
    case SettingsPane::general:
        content = makeGeneralPane();
        break;
    case SettingsPane::shortcuts:
        content = makeShortcutsPane();
        break;
    case SettingsPane::privacy:
        content = makePrivacyPane();
        break;
    case SettingsPane::history:
        content = makeHistoryPane();
        break;
    case SettingsPane::about:
        content = makeUpdatesPane();
        break;
    case SettingsPane::feedback:
        content = makeFeedbackPane();
        break;
    }
    content->setObjectName(u"SettingsPane-"_s + settings_pane::rawValue(current));
    content->setAccessibleName(settings_pane::title(current));
    // A new form each time, so a pane always opens at its top.
    m_content = content;
    // setWidget deletes the previous form with all its controls, which is why the remove buttons
    // and followChange queue their rebuilds. It also turns on the new widget's background fill, so
    // the fill can be switched off only after this call.
    m_scroll->setWidget(content);
    // The view paints the pane's colour behind the form.
    content->setAutoFillBackground(false);
    // The bar limits the value to the range it has now. With an old position of 400 and a form not
    // yet laid out, it may stop short of 400, and the queued call below then sets it again. If the
    // new form is shorter than before, the bar stays at its end.
    m_scroll->verticalScrollBar()->setValue(keepScroll ? scrolled : 0);
    if (keepScroll) {
        // Again once the new form is laid out and its height known.
        QPointer<QScrollArea> scroll(m_scroll);
        QMetaObject::invokeMethod(
            this,
            [scroll, scrolled] {
                if (scroll)
                    scroll->verticalScrollBar()->setValue(scrolled);
            },
            Qt::QueuedConnection);
    }
}

// General: appearance, the application switches, the right-click menu.
QWidget* SettingsView::makeGeneralPane()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = paneColumn(layout);

    auto* appearance = new SettingsSection(u"Appearance"_s, column);
    auto* cards = new QWidget;
    auto* cardsLayout = new QHBoxLayout(cards);
    cardsLayout->setContentsMargins(0, 12, 0, 12);
    cardsLayout->setSpacing(20);
    cardsLayout->addStretch(1);
    // The group belongs to the cards' widget and goes with the form. Here it serves as the list of
    // cards that the handlers below walk through.
    auto* group = new QButtonGroup(cards);
    for (const auto& [mode, title] :
         {std::pair{u"system"_s, u"Auto"_s}, std::pair{u"light"_s, u"Light"_s}, std::pair{u"dark"_s, u"Dark"_s}}) {
        auto* card = new AppearanceCard(mode, title, cards);
        // The chosen card is set from the state while the form is built, so nothing animates when
        // the pane opens.
        card->setChecked(m_state->themeMode() == mode);
        group->addButton(card);
        cardsLayout->addWidget(card);
        // The ring and the title weights move in the spring on a choice; a
        // mode set elsewhere shows at once.
        connect(card, &QAbstractButton::clicked, this, [this, group, mode] {
            // Every card is told whether it is the chosen one, since the group doesn't clear the
            // others by itself once its exclusivity is off. This happens before the mode is
            // stored, so the themeModeChanged handler below finds the cards already on the new
            // mode.
            for (QAbstractButton* button : group->buttons()) {
                auto* other = static_cast<AppearanceCard*>(button);
                other->setChosen(other->mode() == mode, AnimationTimings::springOrQuick(0.25, 0.8));
            }
            m_state->applyThemeMode(mode);
        });
    }
    // Switched off after the cards are checked and before makeRadioGroup takes over the same
    // buttons; from then on the handlers here keep exactly one card chosen.
    group->setExclusive(false);
    makeRadioGroup(group->buttons());
    // The state outlives the form, so the connection has the cards' widget as its context and ends
    // when the form is deleted. Otherwise each visit to the pane would leave a handler behind that
    // points at deleted cards.
    connect(m_state.get(), &SettingsState::themeModeChanged, cards, [group](const QString& mode) {
        for (QAbstractButton* button : group->buttons()) {
            auto* card = static_cast<AppearanceCard*>(button);
            card->setChosen(card->mode() == mode, AnimationTimings::none());
        }
    });
    cardsLayout->addStretch(1);
    appearance->addRow(cards);
    layout->addWidget(appearance);

    auto* app = new SettingsSection(u"App"_s, column);
    // The switches capture the services by reference and not this view, so the services must live
    // at least as long as the form.
    ClipboardManager& manager = m_services.manager;
    app->addRow(toggleRow(u"Show in tray"_s, u"Keep the Pindra icon in the tray for quick access."_s,
                          manager.showMenuBarIcon(), [&manager](bool on) { manager.setShowMenuBarIcon(on); }));
    BackupSwitch* login = nullptr;
    LaunchAtLoginManager& launch = m_services.launchAtLogin;
    // toggle() flips whatever the system holds and ignores the switch's own value. The two are
    // right together only while they agree, so the switch starts at isEnabled() and is set back to
    // it by the connections below.
    app->addRow(toggleRow(
        u"Open at login"_s, u"Start Pindra automatically when you log in."_s, launch.isEnabled(),
        [&launch](bool) { launch.toggle(); }, &login));
    connect(&launch, &LaunchAtLoginManager::isEnabledChanged, login, &QAbstractButton::setChecked);
    // After a failed toggle the switch shows what the system holds.
    connect(login, &QAbstractButton::clicked, login, [login, &launch] { login->setChecked(launch.isEnabled()); });
    Preferences& preferences = m_services.preferences;
    // A preference that was never stored counts as on.
    app->addRow(toggleRow(u"Play sound effects"_s, u"A subtle sound when you copy and paste."_s,
                          preferences.boolean(u"playSounds"_s).value_or(true),
                          [&preferences](bool on) { preferences.setValue(u"playSounds"_s, on); }));
    layout->addWidget(app);

    auto* services = new SettingsSection(u"D-Bus Actions"_s, column);
    for (const auto& [title, detail] : kServiceEntries)
        services->addRow(SettingsSection::makeRow(new SettingsRowLabel(title, detail), nullptr));
    // The row appears only when the desktop has a keyboard settings program to name. The click
    // also needs startProgram; without it the button does nothing.
    if (m_services.keyboardSettings) {
        auto* open = new SettingsTextButton(u"Open Keyboard Settings…"_s);
        connect(open, &QAbstractButton::clicked, this, [this] {
            if (m_services.startProgram && m_services.keyboardSettings)
                m_services.startProgram(*m_services.keyboardSettings);
        });
        services->addRow(
            buttonRow(u"Bind an action to keys"_s, u"Keyboard › Custom Shortcuts, with the command below"_s, open));
    }
    // The example is the command of the second service action, so serviceActions() must hold at
    // least two entries.
    services->setFooterText(
        u"There is no right-click Services menu here: these are D-Bus actions of com.pindra.app. To bind one to "
        u"keys, add a custom shortcut in your desktop's keyboard settings that runs, for example: "_s
        + compositor_bindings::serviceActions()[1].command);
    layout->addWidget(services);
    layout->addStretch(1);
    return column;
}

// Opens the recorder without blocking; it deletes itself when closed. finished comes after saving
// and cancelling alike, and rebuilding then shows the stored shortcut along with any new failure
// text. If the user has moved to another pane by then, that one is left alone.
void SettingsView::recordShortcut(ShortcutAction action)
{
    auto* dialog = new ShortcutRecorderDialog(
        action, {m_services.manager, m_services.shortcuts, m_services.beep, m_services.hotKeys}, m_services.hotKeys,
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] {
        if (pane() == SettingsPane::shortcuts)
            rebuildPane();
    });
    dialog->open();
}

// Keyboard Shortcuts: the three global hot keys and paste by number.
QWidget* SettingsView::makeShortcutsPane()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = paneColumn(layout);
    auto* open = new SettingsSection(u"Open Pindra"_s, column);
    const struct {
        const char16_t* title;
        const char16_t* subtitle;
        ShortcutAction action;
    } rows[] = {
        {u"Cursor popup", u"Opens your clips right where you’re typing.", ShortcutAction::cursorHUD},
        {u"Tray popover", u"Opens the list under the tray icon.", ShortcutAction::menuBarPopover},
        {u"Pause capture", u"Stops saving copies for 15 minutes.", ShortcutAction::incognito},
    };
    for (const auto& row : rows) {
        const QString title = QString::fromUtf16(row.title);
        // The picker stores a ready-made shortcut itself and calls back only for a custom one. The
        // recorder belongs to the view and not to the picker, so it survives if the form is
        // replaced under it.
        auto* picker = new ShortcutPicker(title, row.action, m_services.manager, m_services.hotKeys,
                                          [this](ShortcutAction action) { recordShortcut(action); });
        open->addRow(buttonRow(title, QString::fromUtf16(row.subtitle), picker));
    }
    auto* footer = new QWidget;
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(4);
    footerLayout->addWidget(settingsText(u"Pick a shortcut, or choose Custom… to press your own."_s, 11, QFont::Normal,
                                         Color::secondaryLabelColor(), true));
    // The failures are a hash without a fixed order, so the loop goes through the list of actions
    // instead and the messages keep the same order from one build to the next.
    const QHash<ShortcutAction, QString> failures = m_services.shortcuts.shortcutFailures();
    for (const ShortcutAction action : shortcut_action::allCases()) {
        if (failures.contains(action))
            footerLayout->addWidget(statusLabel(shortcut_action::title(action) + u": "_s + failures.value(action)
                                                    + u". Choose a different shortcut."_s,
                                                true));
    }
    // Where the desktop binds the keys itself (the portal), what it chose.
    for (const ShortcutAction action : shortcut_action::registeredActions()) {
        if (const std::optional<QString> trigger = m_services.shortcuts.desktopTrigger(action))
            footerLayout->addWidget(
                settingsText(shortcut_action::title(action) + u": the desktop runs it with "_s + *trigger + u"."_s, 11,
                             QFont::Normal, Color::secondaryLabelColor(), true));
    }
    // Without hot keys of its own the application can only offer lines to paste into the desktop's
    // configuration. They are written for the desktop given in the services, and at most 6 show at
    // once.
    if (!m_services.shortcuts.hotKeysAvailable()) {
        const compositor_bindings::Desktop desktop = m_services.desktop;
        footerLayout->addWidget(settingsText(compositor_bindings::whereToAdd(desktop), 11, QFont::Normal,
                                             Color::secondaryLabelColor(), true));
        footerLayout->addWidget(bindingLinesBox(m_services.shortcuts.desktopBindingLines(desktop),
                                                u"desktopBindingLines"_s,
                                                u"Lines that bind the shortcuts in the desktop"_s, 6));
    }
    open->setFooter(footer);
    // The signal can come while a picker or the switch below is still handling its own click, and
    // a rebuild at once would delete that control, so it is queued. It is skipped while a recorder
    // is open, which is found as a child of this view; closing the recorder rebuilds the pane
    // anyway. The column as context ends the connection with the form.
    connect(&m_services.shortcuts, &ShortcutRegistrar::shortcutFailuresChanged, column, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (pane() == SettingsPane::shortcuts && !findChild<ShortcutRecorderDialog*>())
                    rebuildPane();
            },
            Qt::QueuedConnection);
    });
    layout->addWidget(open);

    auto* paste = new SettingsSection(u"Paste"_s, column);
    Preferences& preferences = m_services.preferences;
    ShortcutRegistrar& shortcuts = m_services.shortcuts;
    paste->addRow(toggleRow(u"Paste recent clips by number"_s,
                            u"Ctrl+Super+1 pastes your last clip, Ctrl+Super+2 the one before, up to Ctrl+Super+0. "
                            u"No window opens."_s,
                            preferences.boolean(u"quickPasteEnabled"_s).value_or(true),
                            [&preferences, &shortcuts](bool on) {
                                // The preference is written before the keys are registered again,
                                // because registerHotKeys is given no value and would otherwise
                                // run while the old one is still stored.
                                preferences.setValue(u"quickPasteEnabled"_s, on);
                                shortcuts.registerHotKeys();
                            }));
    paste->setFooterText(
        u"In the cursor popup, Ctrl+Tab switches between kinds and the boards you’ve added to the popup."_s);
    layout->addWidget(paste);

    // The actions on selected text are bound in the desktop on every
    // desktop: they have no keys here.
    auto* services = new SettingsSection(u"D-Bus Actions"_s, column);
    for (const auto& [title, detail] : kServiceEntries)
        services->addRow(SettingsSection::makeRow(new SettingsRowLabel(title, detail), nullptr));
    auto* servicesFooter = new QWidget;
    auto* servicesLayout = new QVBoxLayout(servicesFooter);
    servicesLayout->setContentsMargins(0, 0, 0, 0);
    servicesLayout->setSpacing(4);
    servicesLayout->addWidget(settingsText(compositor_bindings::serviceLinesIntroduction(m_services.desktop), 11,
                                           QFont::Normal, Color::secondaryLabelColor(), true));
    // Shown whether or not hot keys are available, unlike the lines in the first section.
    servicesLayout->addWidget(bindingLinesBox(compositor_bindings::serviceLines(m_services.desktop),
                                              u"serviceBindingLines"_s,
                                              u"Lines that bind the D-Bus actions in the desktop"_s, 3));
    services->setFooter(servicesFooter);
    layout->addWidget(services);
    layout->addStretch(1);
    return column;
}

// Starts a scan so that the list can fill while the dialog is open. The dialog is handed
// chooseAppsInFiles as a callback, so picking files works the same from there as from the pane.
// When it closes, the ignored list is rebuilt if the privacy pane is still showing.
void SettingsView::showIgnoreAppsSheet()
{
    m_services.apps.load();
    auto* dialog = new IgnoreAppsDialog(
        m_services.manager, m_services.apps, m_appSearchText, [this] { chooseAppsInFiles(); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] {
        if (pane() == SettingsPane::privacy)
            rebuildPane();
    });
    dialog->open();
}

void SettingsView::chooseAppsInFiles()
{
    QStringList files;
    // A chooser given in the services replaces the file dialog altogether; both ways end in the
    // same list of paths, which is empty when the user cancels.
    if (m_services.chooseDesktopEntries) {
        files = m_services.chooseDesktopEntries(this);
    } else {
        const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
        // Starts in the last standard folder, as Qt lists the user's own first and the system's
        // after it. With three folders that is index 2; with none the index is -1, which value()
        // treats as out of range and answers with the fallback path.
        QFileDialog dialog(this, u"Choose Apps"_s, folders.value(folders.size() - 1, u"/usr/share/applications"_s),
                           u"Applications (*.desktop)"_s);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setLabelText(QFileDialog::Accept, u"Ignore"_s);
        if (dialog.exec() == QDialog::Accepted)
            files = dialog.selectedFiles();
    }
    for (const QString& file : files) {
        // A file that gives no application is skipped and the others still count. The set is read
        // again for each file, so every write keeps the earlier additions, and choosing an
        // application already in it changes nothing.
        if (const std::optional<AppInfo> app = m_services.apps.addApp(file)) {
            QSet<QString> ids = m_services.manager.excludedBundleIDs();
            ids.insert(app->bundleIdentifier);
            m_services.manager.setExcludedBundleIDs(ids);
        }
    }
    if (!files.isEmpty() && pane() == SettingsPane::privacy)
        rebuildPane();
}

// Privacy & Security: capture and security switches, the ignored apps.
QWidget* SettingsView::makePrivacyPane()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = paneColumn(layout);
    PrivacySettings& privacy = m_services.privacy;
    ClipboardManager& manager = m_services.manager;

    auto* capture = new SettingsSection(u"Capture"_s, column);
    capture->addRow(
        toggleRow(u"Hide sensitive clips"_s, u"Passwords, keys and 2FA codes stay hidden until you click Show."_s,
                  privacy.hideSensitiveClips(), [&privacy](bool on) { privacy.setHideSensitiveClips(on); }));
    // X11 has no way to keep a window out of screen sharing.
    BackupSwitch* sharing = nullptr;
    // The empty handler and the fixed false leave this switch with nothing to read or write; the
    // pointer is fetched only to disable it.
    capture->addRow(toggleRow(u"Hide Pindra from screen sharing"_s,
                              u"Not available on this desktop: X11 lets every screen-sharing app see every window."_s,
                              false, {}, &sharing));
    sharing->setEnabled(false);
    capture->addRow(toggleRow(u"Ignore password managers"_s,
                              u"Never save copies from 1Password, Bitwarden, the keyring and other password apps."_s,
                              manager.autoBlacklistPasswordManagers(),
                              [&manager](bool on) { manager.setAutoBlacklistPasswordManagers(on); }));
    capture->addRow(toggleRow(u"Remove tracking from links"_s,
                              u"Strips utm_source, fbclid, gclid and similar as you copy."_s, privacy.cleanLinks(),
                              [&privacy](bool on) { privacy.setCleanLinks(on); }));
    capture->addRow(toggleRow(u"Remember where clips come from"_s,
                              u"Saves the page or document a clip was copied from, encrypted with the clip."_s,
                              privacy.recordClipSources(), [&privacy](bool on) { privacy.setRecordClipSources(on); }));
    capture->addRow(toggleRow(
        u"Fetch rich link previews"_s,
        u"Loads a page’s title and image. The site can see the link was opened; your clips are never uploaded."_s,
        privacy.richLinkPreviewsEnabled(), [&privacy](bool on) { privacy.setRichLinkPreviewsEnabled(on); }));
    layout->addWidget(capture);

    auto* security = new SettingsSection(u"Security"_s, column);
    // Linux has no system-wide search that applications feed, so the
    // switch stays off and tells why, as the screen-sharing one does.
    BackupSwitch* systemSearch = nullptr;
    security->addRow(toggleRow(u"Show clips in system search"_s,
                               u"Not available on this desktop: Linux has no system-wide search for apps to add to."_s,
                               false, {}, &systemSearch));
    systemSearch->setEnabled(false);
    // A plain label in the place of a switch: the row reports that encryption is on and offers no
    // way to turn it off. The icon and text are joined under one accessible name.
    auto* lock = hbox(
        {new SymbolView(u"lock.fill"_s, 12, Color::green()), settingsText(u"On"_s, 13, QFont::Medium, Color::green())},
        5);
    lock->setAccessibleName(u"On"_s);
    security->addRow(buttonRow(u"Encrypted storage"_s,
                               u"AES-GCM-256 with a key in your login keyring. It never leaves this computer."_s,
                               lock));
    layout->addWidget(security);

    auto* ignored = new SettingsSection(u"Ignored Apps"_s, column);
    const QStringList ids = privacy_lists::sortedIgnored(manager.excludedBundleIDs());
    // An empty list gets a row of its own, so the section explains itself instead of showing just
    // the buttons.
    if (ids.isEmpty()) {
        auto* none = settingsText(u"No ignored apps. Pindra saves copies from every app."_s, 13, QFont::Normal,
                                  Color::secondaryLabelColor(), true);
        ignored->addRow(SettingsSection::makeRow(none, nullptr));
    }
    for (const QString& id : ids) {
        // The identifier stands in for the name until the scan finds the application, and for good
        // if it is no longer installed. A missing icon likewise gives the dashed symbol, in the
        // same 22 by 22 so that the names line up.
        QString name = id;
        QIcon icon;
        for (const AppInfo& app : m_services.apps.installedApps()) {
            if (app.bundleIdentifier == id) {
                name = app.name;
                icon = app.icon;
                break;
            }
        }
        QWidget* image = nullptr;
        if (!icon.isNull()) {
            auto* label = new QLabel;
            label->setPixmap(icon.pixmap(22, 22));
            label->setFixedSize(22, 22);
            image = label;
        } else {
            image = new SymbolView(u"app.dashed"_s, 16, Color::secondaryLabelColor());
            image->setFixedSize(22, 22);
        }
        auto* remove = new SymbolButton(u"minus.circle.fill"_s, 14, Color::secondaryLabelColor(), QSize(22, 22));
        remove->setAccessibleName(u"Stop ignoring "_s + name);
        remove->setToolTip(u"Stop ignoring "_s + name);
        // The identifier is copied, as the loop's reference is gone by the time of a click. The
        // set is read then too, so applications added since the form was built are kept. The
        // button is itself part of the form about to be replaced, so the rebuild waits until its
        // click has been handled.
        connect(remove, &QAbstractButton::clicked, this, [this, id] {
            QSet<QString> set = m_services.manager.excludedBundleIDs();
            set.remove(id);
            m_services.manager.setExcludedBundleIDs(set);
            QMetaObject::invokeMethod(
                this, [this] { rebuildPane(); }, Qt::QueuedConnection);
        });
        auto* nameText = settingsText(name, 13, QFont::Normal, Color::labelColor());
        auto* row = hbox({image, nameText, nullptr, remove}, 10);
        row->setContentsMargins(14, 6, 10, 6);
        row->setAccessibleName(name);
        ignored->addRow(row);
    }
    auto* add = new SettingsTextButton(u"Add App…"_s);
    auto* choose = new SettingsTextButton(u"Choose in Files…"_s);
    connect(add, &QAbstractButton::clicked, this, &SettingsView::showIgnoreAppsSheet);
    connect(choose, &QAbstractButton::clicked, this, &SettingsView::chooseAppsInFiles);
    auto* buttons = hbox({add, choose, nullptr}, 4);
    buttons->setContentsMargins(8, 4, 8, 4);
    ignored->addRow(buttons);
    ignored->setFooterText(u"Copies made in these apps are never saved."_s);
    layout->addWidget(ignored);
    layout->addStretch(1);
    return column;
}

// History & Storage: the limit, the ages, the backup and erasing everything.
QWidget* SettingsView::makeHistoryPane()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = paneColumn(layout);
    ClipboardManager& manager = m_services.manager;

    auto* history = new SettingsSection(u"History"_s, column);
    // The control starts from the stored limit and reports a new one through the callback, which
    // goes straight to the manager; the form holds no copy that would need saving later.
    auto* limit = new HistoryLimitControl(manager.historyLimit(),
                                          [&manager](qint64 value) { manager.setHistoryLimit(value); });
    limit->setObjectName(u"HistoryLimitControl"_s);
    auto* limitRow = new QWidget;
    auto* limitLayout = new QVBoxLayout(limitRow);
    limitLayout->setContentsMargins(14, 13, 14, 13);
    limitLayout->addWidget(limit);
    history->addRow(limitRow);
    // Like the pickers further down, it gets its choices, the stored value and a setter. The label
    // is passed twice: once for the row and once for the picker itself.
    history->addRow(
        buttonRow(u"Keep history for"_s,
                  u"Older clips are deleted for good. Pinned clips and boards set to keep clips are always kept."_s,
                  new SettingsPicker(u"Keep history for"_s, history_choices::keepHistory(), manager.historyDays(),
                                     [&manager](qint64 days) { manager.setHistoryDays(days); })));
    layout->addWidget(history);

    auto* autoDelete = new SettingsSection(u"Auto-Delete"_s, column);
    autoDelete->addRow(buttonRow(
        u"Erase 2FA codes"_s, u"Verification codes are erased and taken off the clipboard. Pin one to keep it."_s,
        new SettingsPicker(u"Erase 2FA codes"_s, history_choices::eraseOneTimeCodes(), manager.oneTimeCodeMinutes(),
                           [&manager](qint64 minutes) { manager.setOneTimeCodeMinutes(minutes); })));
    autoDelete->addRow(buttonRow(
        u"Erase sensitive clips"_s, u"API keys and tokens. To erase everything from one app, add an App Rule."_s,
        new SettingsPicker(u"Erase sensitive clips"_s, history_choices::eraseSensitiveClips(),
                           manager.autoPurgeMinutes(),
                           [&manager](qint64 minutes) { manager.setAutoPurgeMinutes(minutes); })));
    layout->addWidget(autoDelete);

    // Needs both the feature switch and a backup service; the pointer is dereferenced below, so
    // the second test must stay.
    if (CloudBackup::isFeatureEnabled && m_services.cloudBackup) {
        auto* backup = new SettingsSection(u"Backup"_s, column);
        auto* section = new CloudBackupSection(*m_services.cloudBackup, m_services.clock, m_services.revealFolder);
        auto* sectionRow = new QWidget;
        auto* sectionLayout = new QVBoxLayout(sectionRow);
        // The section keeps its own margins, in line with the rows above.
        sectionLayout->setContentsMargins(0, 0, 0, 0);
        sectionLayout->addWidget(section);
        backup->addRow(sectionRow);
        layout->addWidget(backup);
    }

    auto* erase = new SettingsSection(QString(), column);
    auto* reset = new SettingsTextButton(u"Reset…"_s, SettingsTextButton::Role::destructive);
    reset->setObjectName(u"ResetButton"_s);
    // The button only asks for confirmation. The flow then reports a change, showEraseAlerts puts
    // up the question, and the erasing starts after the user has agreed there.
    connect(reset, &QAbstractButton::clicked, m_erase, &EraseAllDataFlow::requestConfirmation);
    erase->addRow(buttonRow(u"Erase all data"_s, u"Deletes history, boards and settings. Can’t be undone."_s, reset));
    layout->addWidget(erase);
    layout->addStretch(1);
    return column;
}

// Turns the state of the erase flow into dialogs. It runs on each change of the flow and picks at
// most one: the question while the flow is confirming, otherwise the error if there is one.
void SettingsView::showEraseAlerts()
{
    // One dialog at a time. This is also why the answers are queued: if the flow moved on inside
    // the callback, its next change could arrive while the old dialog is still visible, and the
    // error notice would be dropped here.
    if (m_alert && m_alert->isVisible())
        return;
    if (m_erase->isConfirming()) {
        // Any close but the destructive button cancels.
        m_alert = ConfirmationDialog::ask(
            this,
            ConfirmationQuestion::destructive(EraseAllDataFlow::confirmationTitle(),
                                              EraseAllDataFlow::confirmationMessage(), u"Erase All Data"_s),
            [this](bool erase) {
                if (!erase) {
                    // The flow may have left the confirming state already, and then there is
                    // nothing to cancel.
                    if (m_erase->isConfirming())
                        m_erase->cancelConfirmation();
                    return;
                }
                // After the dialog has gone.
                QMetaObject::invokeMethod(
                    this, [this] { m_erase->confirmEraseAllData(); }, Qt::QueuedConnection);
            });
        m_alert->setObjectName(u"EraseConfirmation"_s);
        return;
    }
    if (const std::optional<QString>& error = m_erase->resetAuthError()) {
        // A notice has a single outcome, so the answer is ignored and closing it in any way clears
        // the error. Until it is cleared, a later change of the flow would bring the notice up
        // again.
        m_alert = ConfirmationDialog::ask(this, ConfirmationQuestion::notice(u"Reset Failed"_s, *error), [this](bool) {
            QMetaObject::invokeMethod(
                this, [this] { m_erase->dismissError(); }, Qt::QueuedConnection);
        });
        m_alert->setObjectName(u"ResetFailed"_s);
    }
}

// Updates & About: the installed version, checks, legal links and Quit.
QWidget* SettingsView::makeUpdatesPane()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = paneColumn(layout);
    UpdateController& updates = m_services.updates;

    auto* section = new SettingsSection(u"Updates"_s, column);
    // The text is worked out once, against the current time, and doesn't change while the form
    // stands. Its first part is the headline and its second the smaller line below.
    const UpdateStatusText status = updateStatusText(updates.availableVersion(), updates.currentVersionText(),
                                                     updates.isRunning(), std::nullopt, QDateTime::currentDateTime());
    auto* icon = new AppIconTile;
    auto* lines = new QWidget;
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(3);
    linesLayout->addWidget(settingsText(status.first, 13, QFont::DemiBold, Color::labelColor()));
    linesLayout->addWidget(settingsText(status.second, 12, QFont::Normal, Color::secondaryLabelColor(), true));
    QAbstractButton* action = nullptr;
    // With a newer version known the button invites to update, otherwise to check. Both call
    // checkForUpdates, so only the label and style differ.
    if (updates.availableVersion()) {
        action = new DSButton(u"Update Now"_s, DSButtonStyle::primary(false, DSButtonSize::regular));
    } else {
        action = new SettingsTextButton(u"Check for Updates"_s);
        // Disabled only when there is an update key and a check can't be made at the moment.
        // Without a key the button stays enabled whatever canCheckForUpdates says.
        action->setEnabled(!(updates.hasUpdateKey() && !updates.canCheckForUpdates()));
    }
    connect(action, &QAbstractButton::clicked, this, [&updates] { updates.checkForUpdates(); });
    auto* statusRow = hbox({icon, lines, nullptr, action}, 14);
    statusRow->setContentsMargins(14, 12, 14, 12);
    section->addRow(statusRow);
    BackupSwitch* automatic = nullptr;
    section->addRow(toggleRow(u"Check for updates automatically"_s, u"Looks once a day and when Pindra opens."_s, false,
                              {}, &automatic));
    // Without an update framework nothing checks by itself: the switch stays off.
    connect(automatic, &QAbstractButton::clicked, automatic, [automatic] { automatic->setChecked(false); });
    auto* whatsNew = new SettingsTextButton(u"What’s New"_s);
    connect(whatsNew, &QAbstractButton::clicked, this, [this] {
        if (m_services.openUrl)
            openAddress(m_services.openUrl, kChangeLogAddress);
    });
    section->addRow(
        SettingsSection::makeRow(settingsText(u"Release notes"_s, 13, QFont::Normal, Color::labelColor()), whatsNew));
    layout->addWidget(section);

    auto* legal = new SettingsSection(u"Legal"_s, column);
    const struct {
        const char16_t* title;
        const char16_t* detail;
        const char16_t* path;
    } links[] = {{u"Privacy Policy", u"What Pindra records, and what never leaves this computer", u"/privacy-policy"},
                 {u"Terms of Service", u"Your licence and how you may use Pindra", u"/terms"}};
    // Each link is one large button with a label and an arrow laid out inside it, so the whole row
    // can be clicked and reached by keyboard.
    for (const auto& link : links) {
        auto* button = new QToolButton;
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(QString::fromUtf16(link.title));
        auto* buttonLayout = new QHBoxLayout(button);
        buttonLayout->setContentsMargins(14, 9, 14, 9);
        auto* label = new SettingsRowLabel(QString::fromUtf16(link.title), QString::fromUtf16(link.detail), button);
        // The label and the arrow lie on top of the button; letting mouse events through them
        // keeps the full row clickable.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        buttonLayout->addWidget(label, 1);
        auto* arrow = new SymbolView(u"arrow.up.right"_s, 11, Color::tertiaryLabelColor(), button);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        buttonLayout->addWidget(arrow);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A tool button works out its size from its own text and icon and ignores a layout placed
        // inside it, so the height is given by hand: the label plus the margins of 9 above and
        // below. A label 34 high makes a row of 52.
        button->setMinimumHeight(label->sizeHint().height() + 18);
        // Falls back to the site's front page when the page itself can't be opened. Without
        // openUrl the condition is false at its first part, so nothing is tried.
        connect(button, &QToolButton::clicked, this, [this, path = QString::fromUtf16(link.path)] {
            if (m_services.openUrl && !openAddress(m_services.openUrl, kProductWebSite + path))
                openAddress(m_services.openUrl, kProductWebSite);
        });
        legal->addRow(button);
    }
    layout->addWidget(legal);

    auto* quitSection = new SettingsSection(QString(), column);
    auto* quit = new SettingsTextButton(u"Quit Pindra"_s);
    // Quitting is left to the callback in the services; where none is given the button does
    // nothing.
    connect(quit, &QAbstractButton::clicked, this, [this] {
        if (m_services.quit)
            m_services.quit();
    });
    quitSection->addRow(buttonRow(u"Quit"_s, u"Stops saving copies until Pindra opens again."_s, quit));
    layout->addWidget(quitSection);
    layout->addStretch(1);
    return column;
}

// Choosing this pane again builds new sections on the same feedback service, so only what that
// service keeps can carry over from one visit to the next.
QWidget* SettingsView::makeFeedbackPane()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = paneColumn(layout);
    layout->addWidget(new FeedbackSections(m_services.feedback, column));
    layout->addStretch(1);
    return column;
}

} // namespace pindra
