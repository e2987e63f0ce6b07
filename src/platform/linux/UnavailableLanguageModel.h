#pragma once

#include "platform/LanguageModel.h"

namespace pindra {

// Linux ships no on-device language model: the feature reports itself as
// unsupported and every request fails.
class UnavailableLanguageModel final : public LanguageModel {
public:
    static constexpr const char* kErrorDomain = "LanguageModel";
    static constexpr int kNoModelCode = 1;

    Availability availability() const override { return Availability::unsupported; }
    void respond(const QString& instructions, const QString& prompt, Completion done) override;
};

} // namespace pindra
