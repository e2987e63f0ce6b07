#pragma once

#include "platform/WindowPlacement.h"

#include <QList>

namespace pindra {

// A compositor whose desk the test sets, and that records each placement.
// A title in `unmapped` is not mapped yet: its placements fail.
class FakeWindowPlacement final : public WindowPlacement {
public:
    struct Placed {
        QString title;
        // Where placed; for a centred window its size and the area.
        QRect frame;
        std::optional<QRect> centredIn;
        bool operator==(const Placed&) const = default;
    };

    std::optional<Desk> desk() override
    {
        ++deskQueries;
        return current;
    }
    bool place(const QString& title, const QRect& frame) override
    {
        ++attempts;
        if (unmapped.contains(title))
            return false;
        placed.append({title, frame, std::nullopt});
        return true;
    }
    bool centre(const QString& title, const QSize& size, const QRect& area) override
    {
        ++attempts;
        if (unmapped.contains(title))
            return false;
        placed.append({title, QRect(QPoint(), size), area});
        return true;
    }

    std::optional<Desk> current;
    QStringList unmapped;
    QList<Placed> placed;
    int attempts = 0;
    int deskQueries = 0;
};

} // namespace pindra
