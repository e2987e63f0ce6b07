#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <array>
#include <optional>

namespace pindra {

class Preferences;

// The key pressed between two clips of a stack.
enum class StackSeparator { newLine, tab, space, nothing };

constexpr std::array<StackSeparator, 4> allStackSeparators{StackSeparator::newLine, StackSeparator::tab,
                                                           StackSeparator::space, StackSeparator::nothing};
QString rawValue(StackSeparator separator);
std::optional<StackSeparator> stackSeparatorFromRawValue(const QString& raw);
QString label(StackSeparator separator);
// Return, Tab or Space; none for `nothing`.
std::optional<Qt::Key> separatorKey(StackSeparator separator);

// How the texts of several clips are joined into one.
enum class MergeSeparator { newLine, blankLine, bullets, numbered, comma, space };

constexpr std::array<MergeSeparator, 6> allMergeSeparators{MergeSeparator::newLine, MergeSeparator::blankLine,
                                                           MergeSeparator::bullets, MergeSeparator::numbered,
                                                           MergeSeparator::comma,   MergeSeparator::space};
QString rawValue(MergeSeparator separator);
std::optional<MergeSeparator> mergeSeparatorFromRawValue(const QString& raw);
QString label(MergeSeparator separator);
QString systemImage(MergeSeparator separator);

// The last choices, kept under "stackSeparator" and "mergeSeparator";
// `newLine` when missing or not one of the raw values.
struct SavedSeparators {
    static inline const QString kStackKey = QStringLiteral("stackSeparator");
    static inline const QString kMergeKey = QStringLiteral("mergeSeparator");

    static StackSeparator stack(const Preferences& preferences);
    static void save(StackSeparator separator, Preferences& preferences);
    static MergeSeparator merge(const Preferences& preferences);
    static void save(MergeSeparator separator, Preferences& preferences);
};

// Joins texts as the separator says; `numbered` counts the texts from 1.
QString joinTexts(const QStringList& texts, MergeSeparator separator);

} // namespace pindra
