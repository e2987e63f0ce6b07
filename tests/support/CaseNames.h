#pragma once

// Names of parameterised cases: ctest lists each case by this name, so it
// must stay the same from build to build and say what the case is. Google
// Test accepts letters, digits and underscores only.

#include <QString>

#include <string>
#include <string_view>

namespace pindra::test {

// The words of `text` joined by underscores, at most `limit` characters.
inline std::string caseName(std::string_view text, std::size_t limit = 48)
{
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!word) {
            gap = !name.empty();
            continue;
        }
        if (gap)
            name += '_';
        gap = false;
        name += c;
        if (name.size() >= limit)
            break;
    }
    return name.empty() ? std::string("empty") : name;
}

inline std::string caseName(const char* text, std::size_t limit = 48)
{
    return caseName(std::string_view(text), limit);
}

inline std::string caseName(const std::string& text, std::size_t limit = 48)
{
    return caseName(std::string_view(text), limit);
}

inline std::string caseName(const QString& text, std::size_t limit = 48)
{
    const std::string utf8 = text.toStdString();
    return caseName(std::string_view(utf8), limit);
}

// For tables whose rows may share words: the row number first.
template <typename Text> std::string numberedCaseName(std::size_t index, const Text& text)
{
    return std::to_string(index) + '_' + caseName(text);
}

} // namespace pindra::test
