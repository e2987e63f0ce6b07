/*
 * Supplies simple versions of the shell's views: a centred label, with buttons below it where the
 * view has callbacks to offer. Every make method starts from labelled, which creates the widget
 * and its layout, and addButton then appends to that layout, so buttons appear in the order of the
 * calls. The object names tell the views apart.
 */
#include "app/ShellViews.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace pindra {

namespace {

// Returned without a parent, so the caller takes ownership; the label and layout go with the
// widget.
QWidget* labelled(const QString& objectName, const QString& text)
{
    auto* widget = new QWidget;
    widget->setObjectName(objectName);
    widget->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(widget);
    auto* label = new QLabel(text, widget);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return widget;
}

// The widget must already have a layout. It is also the connection's context, so the stored action
// is released when the widget is destroyed.
QPushButton* addButton(QWidget* widget, const QString& title, std::function<void()> action)
{
    auto* button = new QPushButton(title, widget);
    QObject::connect(button, &QPushButton::clicked, widget, [action = std::move(action)] {
        // Callers may leave a callback empty; calling an empty std::function would throw.
        if (action)
            action();
    });
    widget->layout()->addWidget(button);
    return button;
}

} // namespace

QWidget* PlaceholderShellViews::makePopoverList(std::function<void()> onOpenDashboard)
{
    QWidget* widget = labelled(QStringLiteral("PopoverList"), QStringLiteral("Clips"));
    addButton(widget, QStringLiteral("Open Dashboard"), std::move(onOpenDashboard));
    return widget;
}

QWidget* PlaceholderShellViews::makeCursorPopup(const std::optional<RunningApplication>& targetApp,
                                                CursorPopupCallbacks callbacks)
{
    // Both the application and its name may be missing, and the name then stays empty. A target
    // named Editor gives the label "Paste into Editor".
    const QString name = targetApp && targetApp->localizedName ? *targetApp->localizedName : QString();
    QWidget* widget = labelled(QStringLiteral("CursorPopup"), QStringLiteral("Paste into %1").arg(name));
    addButton(widget, QStringLiteral("Open Dashboard"), std::move(callbacks.onOpenDashboard));
    addButton(widget, QStringLiteral("Cancel"), std::move(callbacks.onCancel));
    return widget;
}

QWidget* PlaceholderShellViews::makeShelf(const QString& targetAppName, ShelfCallbacks callbacks)
{
    QWidget* widget = labelled(QStringLiteral("Shelf"), QStringLiteral("Paste into %1").arg(targetAppName));
    addButton(widget, QStringLiteral("Open Dashboard"), std::move(callbacks.onOpenDashboard));
    addButton(widget, QStringLiteral("Close"), std::move(callbacks.onClose));
    return widget;
}

QWidget* PlaceholderShellViews::makeDashboard(DashboardCategory category)
{
    // The label shows the category's raw value, which makes the requested category visible in the
    // widget.
    return labelled(QStringLiteral("Dashboard"), rawValue(category));
}

QWidget* PlaceholderShellViews::makeOnboarding(std::function<void()> onComplete)
{
    QWidget* widget = labelled(QStringLiteral("Onboarding"), QStringLiteral("Welcome to Pindra"));
    addButton(widget, QStringLiteral("Get Started"), std::move(onComplete));
    return widget;
}

} // namespace pindra
