#pragma once

#include "core/ClipboardItem.h"

#include <QString>

#include <ostream>

namespace pindra {

// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test {

inline ClipboardItem clipOf(ClipboardType type, const QString& content)
{
    ClipboardItem item;
    item.type = type;
    item.content = content;
    return item;
}

} // namespace test
} // namespace pindra
