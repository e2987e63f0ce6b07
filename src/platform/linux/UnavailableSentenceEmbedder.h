#pragma once

#include "platform/SentenceEmbedder.h"

namespace pindra {

// Linux ships no sentence-embedding model: meaning search stays off.
class UnavailableSentenceEmbedder final : public SentenceEmbedder {
public:
    bool load() override { return false; }
    std::optional<std::vector<double>> vector(const QString&) override { return std::nullopt; }
};

} // namespace pindra
