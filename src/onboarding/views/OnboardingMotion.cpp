#include "onboarding/views/OnboardingMotion.h"

#include <algorithm>

namespace pindra {

Animation onboardingStepAnimation(bool reduceMotion)
{
    return Animation::springOrQuick(0.34, 0.86, reduceMotion);
}

Animation onboardingPageAnimation()
{
    return Animation::spring(0.35, 0.82);
}

PageSlideFrame pageSlideFrame(bool incoming, qreal progress, qreal distance, bool rightToLeft)
{
    // The trailing edge is on the right, or on the left in a right-to-left layout.
    const qreal towardsTrailing = rightToLeft ? -distance : distance;
    const qreal opacity = std::clamp(incoming ? progress : 1 - progress, 0.0, 1.0);
    const qreal offset = incoming ? (1 - progress) * towardsTrailing : -progress * towardsTrailing;
    return {offset, opacity};
}

StepRowLook stepRowLook(int index, int currentStep)
{
    return {index == currentStep ? 1.0 : 0.0, index < currentStep ? 1.0 : 0.0};
}

} // namespace pindra
