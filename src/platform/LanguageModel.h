#pragma once

#include "platform/Error.h"

#include <QString>

#include <functional>
#include <memory>

namespace pindra {

// The device's own language model, for one-shot text rewrites. Nothing goes
// over the network and no conversation is kept between calls.
class LanguageModel {
public:
    enum class Availability {
        available,
        // The system has no on-device model at all; nothing is ever sent.
        unsupported,
        deviceNotEligible,
        appleIntelligenceNotEnabled,
        modelNotReady,
        // Any reason not named above, including ones a later system adds.
        otherReason,
    };

    using Completion = std::function<void(Result<QString>)>;

    virtual ~LanguageModel() = default;

    // Asked afresh on every call, never cached. Main thread, cheap.
    virtual Availability availability() const = 0;

    // Opens a new session with `instructions` and no tools, sends `prompt`
    // with default generation options and drops the session afterwards.
    // `done` runs once, on the main thread and never from inside this call,
    // with the answer's text or the model's own error.
    virtual void respond(const QString& instructions, const QString& prompt, Completion done) = 0;
};

// The model of this system.
std::unique_ptr<LanguageModel> makeLanguageModel();

} // namespace pindra
