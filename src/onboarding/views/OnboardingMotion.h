#pragma once

#include "ui/DesignTokens.h"

#include <QtGlobal>

namespace pindra {

// The timing of a page change in the sidebar rows: a spring, or the quick
// ease-out under Reduce Motion.
Animation onboardingStepAnimation(bool reduceMotion);
// The page area keeps its own spring whatever the motion setting.
Animation onboardingPageAnimation();

// Where a page stands while the page area changes: the incoming page moves
// in from the trailing edge while fading in, the outgoing one moves out
// towards the leading edge while fading out, forwards and backwards alike.
// `progress` runs from 0 to 1 (a spring may overshoot); `distance` is the
// width of the page area.
struct PageSlideFrame {
    qreal offsetX = 0;
    qreal opacity = 1;
    bool operator==(const PageSlideFrame&) const = default;
};
PageSlideFrame pageSlideFrame(bool incoming, qreal progress, qreal distance, bool rightToLeft = false);

// How far a sidebar row shows each look, from 0 to 1: the current row's
// highlight and filled badge, and a passed row's checkmark. A row that is
// neither shows the outlined badge.
struct StepRowLook {
    qreal current = 0;
    qreal done = 0;
    bool operator==(const StepRowLook&) const = default;
};
StepRowLook stepRowLook(int index, int currentStep);

} // namespace pindra
