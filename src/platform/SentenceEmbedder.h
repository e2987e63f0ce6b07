#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace pindra {

// A sentence-embedding model: one vector of fixed length per text. Used
// from one thread at a time.
class SentenceEmbedder {
public:
    virtual ~SentenceEmbedder() = default;

    // Loads the model; false when this system has none.
    virtual bool load() = 0;
    // The text's vector, or none when the model gives none.
    virtual std::optional<std::vector<double>> vector(const QString& text) = 0;
};

// The model of this system.
std::unique_ptr<SentenceEmbedder> makeSentenceEmbedder();

} // namespace pindra
