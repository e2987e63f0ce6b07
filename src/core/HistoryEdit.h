#pragma once

#include <QtGlobal>

namespace pindra {

// One change of the history list as the store described it while making
// it, so that a reader that noted the list can follow the change without
// comparing every clip.
struct HistoryEdit {
    enum class Kind {
        inserted, // `count` clips new to the list, at `position`
        removed, // `count` clips from `position` on
        moved, // the clip at `position` to `to` (its position once moved)
    };
    Kind kind = Kind::inserted;
    qsizetype position = 0;
    qsizetype count = 1;
    qsizetype to = 0;

    bool operator==(const HistoryEdit&) const = default;
};

} // namespace pindra
