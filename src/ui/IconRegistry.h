#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace pindra {

// The application's symbols: each symbol name the views use maps to one
// monochrome SVG of the bootstrap-icons set, tinted when painted. A name
// outside the table has no picture; its caller decides what to show instead.
class IconRegistry {
public:
    // The folder of the SVG files.
    static QString iconDirectory();
    // Every symbol name of the table, sorted.
    static QStringList symbolNames();
    static bool contains(const QString& symbolName);
    // The bootstrap icon's name ("files" for "doc.on.doc"); none outside the table.
    static std::optional<QString> iconName(const QString& symbolName);
    // Full path of the SVG; none outside the table.
    static std::optional<QString> iconFile(const QString& symbolName);

    // Reads every symbol's file, on any thread, so that a symbol first drawn
    // later waits on no disk: a view's first paint otherwise read each of
    // its symbols' files on the main thread.
    static void readAhead();

    // Draws the symbol in `tint`, as large as fits `rect` and centred in it.
    // False, drawing nothing, when the name is unknown or its file unreadable.
    static bool paint(QPainter& painter, const QRectF& rect, const QString& symbolName, const QColor& tint);
    // The symbol tinted on a transparent square of `side` device-independent
    // pixels; a null pixmap when it cannot be drawn.
    static QPixmap pixmap(const QString& symbolName, qreal side, const QColor& tint, qreal devicePixelRatio = 1.0);

    // Side of a symbol set in the system font at `pointSize`.
    static qreal sideForPointSize(qreal pointSize);
};

} // namespace pindra
