#pragma once

#include "ui/DesignTokens.h"

#include <QPixmap>
#include <QPoint>
#include <QString>

class QWidget;

namespace pindra {

// What follows the pointer while clips are dragged: a small rounded pill
// with the clip's symbol on its tint and its title, instead of the whole
// row that would hide the board or Trash under it.
namespace DragPicture {

// The widest the pill grows; a longer title is cut with "…".
inline constexpr int kMaximumWidth = 220;
// The pill hangs below and right of the pointer, so what lies under the
// pointer stays in sight.
inline constexpr QPoint kHotSpot{-14, -10};

QPixmap forClip(const QString& symbol, const QColor& tint, const QString& title, const QWidget* on);

} // namespace DragPicture

} // namespace pindra
