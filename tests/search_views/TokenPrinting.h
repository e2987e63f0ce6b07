#pragma once

#include "search/SearchQuery.h"

#include <ostream>

namespace pindra {

// Readable tokens in test failures.
inline void PrintTo(const SearchToken& token, std::ostream* os)
{
    *os << token.id().toStdString();
}

} // namespace pindra
