/*
 * Hands out an embedder whose load() fails and which yields no vectors.
 */
#include "platform/linux/UnavailableSentenceEmbedder.h"

namespace pindra {

std::unique_ptr<SentenceEmbedder> makeSentenceEmbedder()
{
    return std::make_unique<UnavailableSentenceEmbedder>();
}

} // namespace pindra
