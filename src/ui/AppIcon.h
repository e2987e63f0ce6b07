#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

class QWidget;

namespace pindra {

// Pindra's own icon: the tray's paperclip in white on a rounded tile of the
// accent colour, drawn afresh at each size so small sizes stay sharp.
namespace AppIcon {

// The sides the icon is drawn at: the window manager's and the desktop
// entry's usual sizes.
inline const QList<int> kSides{16, 22, 24, 32, 48, 64, 128, 256};

// The icon at `side` pixels square.
QImage image(int side);
// Every side of kSides in one icon.
QIcon icon();

// Gives `window` the application's window icon up to 48 pixels when it
// stands in no task switcher (a tool window, or one over another): the
// window manager reads the whole icon as it maps a window, several
// milliseconds for the large sizes.
void useSmallWindowIcon(QWidget& window);

} // namespace AppIcon

} // namespace pindra
