#pragma once

// What the private sway shows on its outputs, as grim reads it through the
// screen-copy protocol.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace pindra::test {

// The whole layout of outputs at one pixel a point; none when grim failed.
inline std::optional<QImage> screenshot()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    QProcess grim;
    grim.start(QStringLiteral("grim"), {file});
    if (!grim.waitForFinished(10000) || grim.exitStatus() != QProcess::NormalExit || grim.exitCode() != 0)
        return std::nullopt;
    QImage image(file);
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB32);
}

// The pixels of `area` in which `after` differs from `before` by more than a
// rounding step, leaving out those inside `kept`.
inline int changedPixels(const QImage& before, const QImage& after, const QRect& area, const QRect& kept = {})
{
    int changed = 0;
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (kept.contains(x, y))
                continue;
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            const int difference = std::max(
                {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (difference > 2)
                ++changed;
        }
    }
    return changed;
}

} // namespace pindra::test
