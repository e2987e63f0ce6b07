#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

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

} // namespace AppIcon

} // namespace pindra
