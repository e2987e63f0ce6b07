/*
 * Runs the tray item and the application menus, turning clicks into calls on ShellActions.
 * updateMenuBarStatusItem creates, redraws or drops m_item from the current state; nothing here
 * watches that state, so it has to be called again after a change. A click goes through
 * toggleMainUI to the popover or to a status menu built anew each time. The main menus are instead
 * built once, by buildMainMenu, and shared by the bars that installMainMenu puts into windows.
 * hideOwnWindows and showHiddenWindows work as a pair over m_hiddenWindows.
 */
#include "app/StatusItemController.h"

#include "shell/Shortcuts.h"
#include "shell/UpdateController.h"
#include "core/ClipboardManager.h"
#include "platform/Preferences.h"
#include "platform/Workspace.h"
#include "ui/AppearancePalette.h"
#include "ui/IconRegistry.h"
#include "ui/KeyGlyphs.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QtMath>

#include <utility>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

// The update dot: a disc this wide in the top-right corner, over the extra
// width the badged image gets.
constexpr qreal kBadgeDot = 6;
constexpr qreal kBadgeExtraWidth = 4;

// Runs the named slot of the focused widget or, failing that, of the first
// of its parents that has one, as a key press in that widget would.
void sendToFocusChain(const char* slot)
{
    for (QObject* target = QApplication::focusWidget(); target != nullptr; target = target->parent()) {
        // The lookup needs the full signature, "copy()", while invokeMethod takes the bare name,
        // "copy".
        const QByteArray signature = QByteArray(slot) + "()";
        if (target->metaObject()->indexOfMethod(signature.constData()) >= 0) {
            QMetaObject::invokeMethod(target, slot);
            return;
        }
    }
}

QAction* addItem(QMenu& menu, const QString& title, const QKeySequence& keys = {})
{
    QAction* action = menu.addAction(title);
    // An empty sequence leaves the action without a shortcut.
    action->setShortcut(keys);
    return action;
}

} // namespace

qreal StatusItemController::symbolSide()
{
    return 14;
}

StatusItemController::StatusItemController(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
{
}

StatusItemController::~StatusItemController() = default;

QColor StatusItemController::tint() const
{
    // Without a valid tint of its own the palette is read on each call, so a redraw picks up a
    // changed theme.
    if (m_deps.tint.isValid())
        return m_deps.tint;
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QIcon StatusItemController::statusIcon(const QString& symbolName, bool badged, const QColor& tint,
                                       qreal devicePixelRatio)
{
    const qreal side = symbolSide();
    const QPixmap symbol = IconRegistry::pixmap(symbolName, side, tint, devicePixelRatio);
    // A symbol that yields no pixmap gives a null icon, which updateMenuBarStatusItem takes as a
    // sign to leave the item's image alone.
    if (symbol.isNull())
        return {};
    if (!badged) {
        QIcon icon(symbol);
        // As a mask only the shape counts, so a platform that supports it can recolour the icon to
        // suit its tray.
        icon.setIsMask(true);
        return icon;
    }
    const qreal width = side + kBadgeExtraWidth;
    // Sizes are rounded up to whole device pixels: at a ratio of 1.25 the 18 by 14 image would be
    // 22.5 by 17.5, so it gets 23 by 18. The ratio set next lets the painter go on in logical
    // units.
    QPixmap image(qCeil(width * devicePixelRatio), qCeil(side * devicePixelRatio));
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is copied into the icon.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawPixmap(QPointF(0, 0), symbol);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // The dot spans x from 12 to 18, so it covers the last 2 units of the 14 wide symbol.
        painter.drawEllipse(QRectF(width - kBadgeDot, 0, kBadgeDot, kBadgeDot));
    }
    QIcon icon(image);
    icon.setIsMask(true);
    return icon;
}

void StatusItemController::updateMenuBarStatusItem()
{
    // An onboarding key that was never stored counts as not done, so no item appears before
    // onboarding ends.
    const bool shown = m_deps.history.showMenuBarIcon()
                       && m_deps.preferences.boolean(QString::fromLatin1(kOnboardingDoneKey)).value_or(false);
    if (!shown) {
        m_item.reset();
        return;
    }
    // Connected only when the item is made: a second connection would toggle the popover twice per
    // click.
    if (!m_item) {
        m_item = m_deps.statusBar.addItem();
        connect(m_item.get(), &StatusBarItem::clicked, this, &StatusItemController::toggleMainUI);
    }

    const bool paused = m_deps.history.isPaused() || m_deps.history.isIncognitoMode();
    const QString symbol = QString::fromLatin1(paused ? kPausedSymbol : kRunningSymbol);
    const QString description = paused ? u"Pindra (Incognito / Paused)"_s : u"Pindra"_s;
    const bool updateAvailable = m_deps.updates.availableVersion().has_value();

    // Without an application object there is no ratio to ask for, and 1 is used.
    const QIcon icon = statusIcon(symbol, updateAvailable, tint(), qApp ? qApp->devicePixelRatio() : 1.0);
    if (icon.isNull())
        return; // keeps the previous image and text
    m_item->setIcon(icon);
    m_item->setToolTip(updateAvailable ? description + u", update available"_s : description);
}

std::optional<QRect> StatusItemController::statusItemGeometry() const
{
    if (!m_item)
        return std::nullopt;
    return m_item->geometry();
}

void StatusItemController::toggleMainUI(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Ctrl with a left click opens the menu as a right click does; a plain left or middle click
    // toggles the popover.
    if (button == Qt::RightButton || modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier))
        showStatusMenu();
    else
        m_deps.actions.togglePopover();
}

void StatusItemController::addShortcutText(QAction* action, const QString& shortcutID)
{
    // An ID that names no option, or an option without a menu form, leaves the text as it was.
    const std::optional<ShortcutOption> option = ShortcutOption::from(shortcutID, m_deps.keyLayout);
    if (!option)
        return;
    const auto equivalent = option->menuKeyEquivalent(m_deps.keyLayout);
    if (!equivalent)
        return;
    // Shown only: the global hot key does the work, so the menu registers
    // no shortcut of its own.
    const QString key = equivalent->key == u" "_s ? u"Space"_s : equivalent->key.toUpper();
    // QMenu draws what follows the tab in its shortcut column; the space key is spelled out
    // because a blank there could not be seen.
    action->setText(action->text() + u'\t' + shortcutText(equivalent->modifiers, key));
}

std::unique_ptr<QMenu> StatusItemController::makeStatusMenu()
{
    auto menu = std::make_unique<QMenu>();
    // The handlers below capture this reference by reference, which binds them to the object
    // itself and not to the local name, so they stay valid after the return as long as that object
    // lives.
    ShellActions& actions = m_deps.actions;
    ClipboardManager& history = m_deps.history;

    if (const std::optional<QString>& version = m_deps.updates.availableVersion()) {
        connect(menu->addAction(u"Update Available — Install Pindra "_s + *version + u"…"_s), &QAction::triggered, this,
                [&actions] { actions.checkForUpdates(); });
        menu->addSeparator();
    }
    QAction* cursor = menu->addAction(u"Cursor Popup"_s);
    addShortcutText(cursor, history.cursorShortcut());
    connect(cursor, &QAction::triggered, this, [&actions] { actions.toggleCursorPopup(); });
    QAction* popover = menu->addAction(u"Tray Popover"_s);
    addShortcutText(popover, history.popoverShortcut());
    connect(popover, &QAction::triggered, this, [&actions] { actions.togglePopover(); });
    connect(menu->addAction(u"Open Dashboard"_s), &QAction::triggered, this, [&actions] { actions.showDashboard(); });
    connect(menu->addAction(u"Clipboard Analytics"_s), &QAction::triggered, this, [&actions] { actions.showStats(); });
    connect(menu->addAction(u"Settings…"_s), &QAction::triggered, this, [&actions] { actions.showSettings(); });
    connect(menu->addAction(u"Check for Updates…"_s), &QAction::triggered, this,
            [&actions] { actions.checkForUpdates(); });
    connect(menu->addAction(u"Send Feedback…"_s), &QAction::triggered, this, [&actions] { actions.showFeedback(); });
    menu->addSeparator();

    // Has to stay the same test as in updateMenuBarStatusItem, or the label and the tray symbol
    // would disagree. Both labels trigger toggleIncognito.
    const bool paused = history.isPaused() || history.isIncognitoMode();
    const QString capture = paused ? u"Resume Capture"_s : u"Pause Capture"_s;
    QAction* pause = menu->addAction(capture);
    const QPixmap image = IconRegistry::pixmap(paused ? u"play.circle"_s : u"pause.circle"_s, 16,
                                               QGuiApplication::palette().color(QPalette::Text),
                                               qApp ? qApp->devicePixelRatio() : 1.0);
    if (!image.isNull())
        pause->setIcon(QIcon(image));
    if (!paused)
        addShortcutText(pause, history.incognitoShortcut());
    connect(pause, &QAction::triggered, this, [&actions] { actions.toggleIncognito(); });
    menu->addSeparator();

    // The application menu's quit key, shown only.
    QAction* quit = menu->addAction(u"Quit Pindra\tCtrl+Q"_s);
    connect(quit, &QAction::triggered, this, [&actions] { actions.quit(); });
    return menu;
}

void StatusItemController::showStatusMenu()
{
    std::unique_ptr<QMenu> menu = makeStatusMenu();
    if (!m_item)
        return;
    // The menu lives only while it is open; the next click reaches
    // toggleMainUI again.
    m_item->popUpMenu(*menu);
}

QList<QMenu*> StatusItemController::mainMenus() const
{
    // buildMainMenu makes all four menus in one call, so the first pointer answers for the others.
    if (!m_applicationMenu)
        return {};
    return {m_applicationMenu.get(), m_editMenu.get(), m_windowMenu.get(), m_helpMenu.get()};
}

void StatusItemController::buildMainMenu()
{
    // installMainMenu comes here for each window it is given; building again would destroy menus
    // that earlier bars still show.
    if (m_applicationMenu)
        return;
    ShellActions& actions = m_deps.actions;

    m_applicationMenu = std::make_unique<QMenu>(u"Pindra"_s);
    QMenu& app = *m_applicationMenu;
    connect(addItem(app, u"About Pindra"_s), &QAction::triggered, this, [&actions] { actions.showAboutWindow(); });
    app.addSeparator();
    connect(addItem(app, u"Check for Updates…"_s), &QAction::triggered, this,
            [&actions] { actions.checkForUpdates(); });
    app.addSeparator();
    connect(addItem(app, u"Settings…"_s, QKeySequence(u"Ctrl+,"_s)), &QAction::triggered, this,
            [&actions] { actions.showSettings(); });
    connect(addItem(app, u"Clipboard Analytics"_s), &QAction::triggered, this, [&actions] { actions.showStats(); });
    app.addSeparator();
    connect(addItem(app, u"Hide Pindra"_s, QKeySequence(u"Ctrl+H"_s)), &QAction::triggered, this,
            &StatusItemController::hideOwnWindows);
    // Only some desktops let an application minimise others' windows.
    QAction* hideOthers = addItem(app, u"Hide Others"_s, QKeySequence(u"Ctrl+Alt+H"_s));
    // Asked once, while building; the item keeps this state afterwards.
    hideOthers->setEnabled(m_deps.workspace && m_deps.workspace->canHideOthers());
    connect(hideOthers, &QAction::triggered, this, [workspace = m_deps.workspace] {
        if (workspace)
            workspace->hideOthers();
    });
    connect(addItem(app, u"Show All"_s), &QAction::triggered, this, &StatusItemController::showHiddenWindows);
    app.addSeparator();
    connect(addItem(app, u"Quit Pindra"_s, QKeySequence(u"Ctrl+Q"_s)), &QAction::triggered, this,
            [&actions] { actions.quit(); });

    m_editMenu = std::make_unique<QMenu>(u"Edit"_s);
    struct EditItem {
        QString title;
        QKeySequence keys;
        // Bare slot name: sendToFocusChain adds the parentheses.
        const char* slot;
        bool separatorBefore;
    };
    const EditItem editItems[] = {
        {u"Undo"_s, QKeySequence(u"Ctrl+Z"_s), "undo", false},
        {u"Redo"_s, QKeySequence(u"Ctrl+Shift+Z"_s), "redo", false},
        {u"Cut"_s, QKeySequence(u"Ctrl+X"_s), "cut", true},
        {u"Copy"_s, QKeySequence(u"Ctrl+C"_s), "copy", false},
        {u"Paste"_s, QKeySequence(u"Ctrl+V"_s), "paste", false},
        {u"Select All"_s, QKeySequence(u"Ctrl+A"_s), "selectAll", false},
    };
    for (const EditItem& item : editItems) {
        if (item.separatorBefore)
            m_editMenu->addSeparator();
        QAction* action = addItem(*m_editMenu, item.title, item.keys);
        // Text fields handle these keys themselves and views may bind them
        // to their own commands; the menu shows the keys and acts on clicks.
        action->setShortcutContext(Qt::WidgetShortcut);
        // Copies the pointer because item and editItems are gone when the action fires; the
        // literal it points to is not.
        const char* slot = item.slot;
        connect(action, &QAction::triggered, this, [slot] { sendToFocusChain(slot); });
    }

    m_windowMenu = std::make_unique<QMenu>(u"Window"_s);
    connect(addItem(*m_windowMenu, u"Close"_s, QKeySequence(u"Ctrl+W"_s)), &QAction::triggered, this, [] {
        if (QWidget* window = QApplication::activeWindow())
            window->close();
    });
    connect(addItem(*m_windowMenu, u"Minimize"_s, QKeySequence(u"Ctrl+M"_s)), &QAction::triggered, this, [] {
        if (QWidget* window = QApplication::activeWindow())
            window->showMinimized();
    });
    connect(addItem(*m_windowMenu, u"Zoom"_s), &QAction::triggered, this, [] {
        QWidget* window = QApplication::activeWindow();
        if (window == nullptr)
            return;
        // Zoom works as a toggle, so a maximized window goes back to its normal size.
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
    });

    m_helpMenu = std::make_unique<QMenu>(u"Help"_s);
    connect(addItem(*m_helpMenu, u"Pindra Help"_s, QKeySequence(u"Ctrl+?"_s)), &QAction::triggered, this,
            [&actions] { actions.openHelp(); });
}

void StatusItemController::installMainMenu(QWidget* window)
{
    if (window == nullptr)
        return;
    buildMainMenu();
    // The window owns the bar, but addMenu does not take the menus over, so they outlive a closed
    // window and stay the controller's.
    auto* bar = new QMenuBar(window);
    for (QMenu* menu : mainMenus()) {
        bar->addMenu(menu);
        // The menus are shared by every window's bar: each opens in the
        // appearance of the window it was opened from.
        connect(menu, &QMenu::aboutToShow, bar, [bar, menu] {
            // Each bar has such a handler on the same menu, so an opening menu runs them all and
            // only the active window's bar may set the appearance.
            if (bar->isActiveWindow())
                setWidgetAppearance(*menu, ownAppearance(*bar));
        });
    }
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
        // The central widget must be in place before this call, or the bar has no view to follow.
        mainWindow->setMenuBar(bar);
        // The view picks the window's appearance; the bar beside it follows.
        if (QWidget* content = mainWindow->centralWidget())
            followWidgetAppearance(*bar, *content);
    } else if (window->layout() != nullptr)
        window->layout()->setMenuBar(bar);
}

void StatusItemController::hideOwnWindows()
{
    // topLevelWidgets returns a list of its own, so hiding windows does not disturb the walk.
    // Windows that are not visible are skipped, so Show All does not bring up ones closed earlier.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        // Menus and tooltips close by themselves; the XEmbed tray item is a
        // window too, and stays.
        if (!window->isVisible() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
            || window->inherits("QSystemTrayIconSys"))
            continue;
        // Held as a QPointer, so a window deleted while hidden reads as null later.
        m_hiddenWindows.append(window);
        window->hide();
    }
}

void StatusItemController::showHiddenWindows()
{
    // The list is emptied before the windows are shown, so a second Show All does nothing and a
    // window hidden meanwhile goes into the new list.
    const auto windows = std::exchange(m_hiddenWindows, {});
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->show();
    }
}

} // namespace pindra
