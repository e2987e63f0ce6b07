#pragma once

#include <QPalette>
#include <QString>

#include <optional>

class QWidget;

namespace pindra {

// The palette the standard widgets (scroll bars, text boxes, line edits,
// menus, check boxes, combo boxes) draw with in an appearance, made of the
// design colours so they sit on the surfaces painted around them. Surfaces
// are opaque; text roles keep the label tokens' transparency.
QPalette appearancePalette(const QString& appearanceName);

// Gives `widget` (a window or the root of a panel) its own appearance, or
// back the desktop's with nullopt, and the matching palette for its standard
// widgets. Run it again whenever the chosen appearance changes.
void setWidgetAppearance(QWidget& widget, const std::optional<QString>& appearanceName);

// Keeps `follower` (a window's menu bar, beside the view that picks the
// window's appearance) in the appearance chosen on `source` itself, now and
// whenever `source` changes it.
void followWidgetAppearance(QWidget& follower, QWidget& source);
// The appearance chosen on `widget` itself, if any.
std::optional<QString> ownAppearance(const QWidget& widget);

// Brings the palette of `widget` in line with the appearance it resolves to:
// its own or an ancestor's appearance, else the shared Appearance's. With
// neither, a palette set here earlier is dropped, so the widget takes the
// desktop's palette again (never one derived from our own, which would keep
// an old choice alive). Windows are also brought in line when shown once any
// appearance has been applied, so menus and dialogs of a dark panel are dark.
void refreshAppearancePalette(QWidget& widget);

// Brings every window and every widget given a palette here in line; run when
// the desktop's appearance changes.
void refreshAppearancePalettes();

} // namespace pindra
