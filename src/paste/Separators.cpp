/*
 * Gives each separator its stored name, its label and its key or icon, keeps the last choices in
 * Preferences, and joins texts for merging. Saving writes rawValue(); loading compares the stored
 * text with the raw values of the all... arrays. A new separator therefore needs its array entry
 * as well as a case in each switch, or its saved choice can't be read back.
 */
#include "paste/Separators.h"

#include "platform/Preferences.h"

namespace pindra {

// These strings are what gets saved. Changing one makes choices saved under the old name load as
// newLine.
QString rawValue(StackSeparator separator)
{
    switch (separator) {
    case StackSeparator::newLine:
        return QStringLiteral("newLine");
    case StackSeparator::tab:
        return QStringLiteral("tab");
    case StackSeparator::space:
        return QStringLiteral("space");
    case StackSeparator::nothing:
        return QStringLiteral("nothing");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // about a missing case.
    return {};
}

// Compares exactly, including case: "newLine" is found, "newline" is not.
std::optional<StackSeparator> stackSeparatorFromRawValue(const QString& raw)
{
    for (const StackSeparator separator : allStackSeparators) {
        if (rawValue(separator) == raw)
            return separator;
    }
    return std::nullopt;
}

// Named after the key that is pressed, hence "Return" here and "New line" for the merge separator.
QString label(StackSeparator separator)
{
    switch (separator) {
    case StackSeparator::newLine:
        return QStringLiteral("Return");
    case StackSeparator::tab:
        return QStringLiteral("Tab");
    case StackSeparator::space:
        return QStringLiteral("Space");
    case StackSeparator::nothing:
        return QStringLiteral("Nothing");
    }
    return {};
}

// None means that no key is to be pressed between the clips.
std::optional<Qt::Key> separatorKey(StackSeparator separator)
{
    switch (separator) {
    case StackSeparator::newLine:
        return Qt::Key_Return;
    case StackSeparator::tab:
        return Qt::Key_Tab;
    case StackSeparator::space:
        return Qt::Key_Space;
    case StackSeparator::nothing:
        return std::nullopt;
    }
    return std::nullopt;
}

QString rawValue(MergeSeparator separator)
{
    switch (separator) {
    case MergeSeparator::newLine:
        return QStringLiteral("newLine");
    case MergeSeparator::blankLine:
        return QStringLiteral("blankLine");
    case MergeSeparator::bullets:
        return QStringLiteral("bullets");
    case MergeSeparator::numbered:
        return QStringLiteral("numbered");
    case MergeSeparator::comma:
        return QStringLiteral("comma");
    case MergeSeparator::space:
        return QStringLiteral("space");
    }
    return {};
}

// Some raw values, such as "space", exist in both enums, so the caller's choice of function
// decides which one a string means.
std::optional<MergeSeparator> mergeSeparatorFromRawValue(const QString& raw)
{
    for (const MergeSeparator separator : allMergeSeparators) {
        if (rawValue(separator) == raw)
            return separator;
    }
    return std::nullopt;
}

QString label(MergeSeparator separator)
{
    switch (separator) {
    case MergeSeparator::newLine:
        return QStringLiteral("New line");
    case MergeSeparator::blankLine:
        return QStringLiteral("Blank line");
    case MergeSeparator::bullets:
        return QStringLiteral("Bullet list");
    case MergeSeparator::numbered:
        return QStringLiteral("Numbered list");
    case MergeSeparator::comma:
        return QStringLiteral("Comma");
    case MergeSeparator::space:
        return QStringLiteral("Space");
    }
    return {};
}

QString systemImage(MergeSeparator separator)
{
    switch (separator) {
    case MergeSeparator::newLine:
        return QStringLiteral("return");
    case MergeSeparator::blankLine:
        return QStringLiteral("text.justify");
    case MergeSeparator::bullets:
        return QStringLiteral("list.bullet");
    case MergeSeparator::numbered:
        return QStringLiteral("list.number");
    case MergeSeparator::comma:
        return QStringLiteral("textformat.abc");
    case MergeSeparator::space:
        return QStringLiteral("space");
    }
    return {};
}

StackSeparator SavedSeparators::stack(const Preferences& preferences)
{
    const std::optional<QString> raw = preferences.text(kStackKey);
    // Falls back without writing, so an unknown stored value stays until save() replaces it.
    return raw ? stackSeparatorFromRawValue(*raw).value_or(StackSeparator::newLine) : StackSeparator::newLine;
}

void SavedSeparators::save(StackSeparator separator, Preferences& preferences)
{
    preferences.setValue(kStackKey, rawValue(separator));
}

MergeSeparator SavedSeparators::merge(const Preferences& preferences)
{
    const std::optional<QString> raw = preferences.text(kMergeKey);
    return raw ? mergeSeparatorFromRawValue(*raw).value_or(MergeSeparator::newLine) : MergeSeparator::newLine;
}

void SavedSeparators::save(MergeSeparator separator, Preferences& preferences)
{
    preferences.setValue(kMergeKey, rawValue(separator));
}

// The plain separators go only between texts, so a single text comes back unchanged. Bullets and
// numbers go before each text, even a single one. An empty list gives an empty string in every
// case.
QString joinTexts(const QStringList& texts, MergeSeparator separator)
{
    switch (separator) {
    case MergeSeparator::newLine:
        return texts.join(QLatin1Char('\n'));
    case MergeSeparator::blankLine:
        return texts.join(QStringLiteral("\n\n"));
    case MergeSeparator::comma:
        return texts.join(QStringLiteral(", "));
    case MergeSeparator::space:
        return texts.join(QLatin1Char(' '));
    case MergeSeparator::bullets:
    case MergeSeparator::numbered: {
        QStringList lines;
        // "a" and "b" become "1. a" and "2. b" on two lines. The mark goes before the whole text,
        // so further lines of a multi-line text get none, and an empty text still uses up its
        // number.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString mark = separator == MergeSeparator::bullets ? QStringLiteral("- ")
                                                                      : QString::number(i + 1) + QStringLiteral(". ");
            lines.append(mark + texts[i]);
        }
        return lines.join(QLatin1Char('\n'));
    }
    }
    return {};
}

} // namespace pindra
