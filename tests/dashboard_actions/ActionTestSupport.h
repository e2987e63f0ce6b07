#pragma once

#include "core/ClipboardItem.h"
#include "support/QtPrinting.h"

#include <QString>

#include <ostream>

namespace pindra::test {

// A case of a table prints as its name (a test file brings it in with
// `using test::PrintTo;` beside its cases).
template <typename Case>
requires requires(const Case& c)
{
    c.name;
}
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

inline ClipboardItem clipOf(ClipboardType type, const QString& content)
{
    ClipboardItem item;
    item.type = type;
    item.content = content;
    return item;
}

} // namespace pindra::test
