#pragma once

#include "platform/fake/FakeAppearance.h"
#include "ui/DesignTokens.h"

#include <optional>

namespace pindra::test {

// Registers a fake appearance as the shared one for the guard's lifetime.
class SharedAppearanceGuard {
public:
    explicit SharedAppearanceGuard(bool dark = false, bool reduceMotion = false)
        : appearance(dark, reduceMotion)
    {
        Appearance::setShared(&appearance);
    }
    ~SharedAppearanceGuard() { Appearance::setShared(nullptr); }
    SharedAppearanceGuard(const SharedAppearanceGuard&) = delete;
    SharedAppearanceGuard& operator=(const SharedAppearanceGuard&) = delete;

    FakeAppearance appearance;
};

// A short name for checking which timing a transition took.
inline bool isQuickEaseOut(const std::optional<Animation>& animation)
{
    return animation && animation->kind == Animation::Kind::easeOut && animation->durationMs == 120;
}
inline bool isSpring(const std::optional<Animation>& animation)
{
    return animation && animation->kind == Animation::Kind::spring;
}

} // namespace pindra::test
