// Writes Pindra's icon at every size into a hicolor icon theme folder
// (<folder>/<side>x<side>/apps/com.pindra.app.png) for the desktop entry.

#include "ui/AppIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <hicolor folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int side : pindra::AppIcon::kSides) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(side);
        if (!QDir().mkpath(folder)
            || !pindra::AppIcon::image(side).save(folder + QStringLiteral("/com.pindra.app.png"))) {
            std::fprintf(stderr, "could not write the icon into %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
