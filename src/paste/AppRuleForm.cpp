/*
 * Turns an application's rule into the words and choices that the rule form and rules list show,
 * and turns typed tag text back into a value to store. The functions hold no state and change
 * nothing: they read the rule, boards or draft they are given and return strings or lists.
 * Optional results and values carry meaning, since an empty optional stands for "no board" in one
 * place and "nothing to write" in another.
 */
#include "paste/AppRuleForm.h"

namespace pindra {

namespace {

// Words one setting on the assumption that the caller has found it in effect. The fallbacks for
// unset values keep the call defined for a rule without them, such as "Formatted" for a missing
// format.
QString phrase(AppRuleSetting setting, const AppRule& rule)
{
    switch (setting) {
    case AppRuleSetting::dontSave:
        return QStringLiteral("Don't save clips");
    case AppRuleSetting::skipImages:
        return QStringLiteral("Don't save images");
    case AppRuleSetting::saveToBoard:
        return QStringLiteral("Save to board");
    case AppRuleSetting::addTag:
        return u'#' + rule.tag.value_or(QString());
    case AppRuleSetting::autoPin:
        return QStringLiteral("Pin automatically");
    case AppRuleSetting::keepPrivate:
        return QStringLiteral("Keep private");
    case AppRuleSetting::cleanLinks:
        return QStringLiteral("Remove link tracking");
    case AppRuleSetting::eraseAfter:
        return QStringLiteral("Erase after ") + eraseAfterLabel(rule.eraseAfterMinutes.value_or(0));
    case AppRuleSetting::pasteAs:
        switch (rule.format.value_or(PasteFormat::keepFormatting)) {
        case PasteFormat::keepFormatting:
            return QStringLiteral("Formatted");
        case PasteFormat::plainText:
            return QStringLiteral("Plain text");
        case PasteFormat::markdown:
            return QStringLiteral("Markdown");
        }
        // Leaves the outer switch, so a format outside the listed ones ends in the empty string
        // below.
        break;
    case AppRuleSetting::snippetsOff:
        return QStringLiteral("Snippets off");
    }
    return {};
}

} // namespace

QString ruleSummary(const AppRule& rule, bool isExcluded)
{
    QStringList phrases;
    for (AppRuleSetting setting : allAppRuleSettings) {
        // Not saving is the one setting that the rule itself doesn't answer. It comes from the
        // caller's exclusion state, so a rule with nothing set can still have a summary.
        const bool counts = setting == AppRuleSetting::dontSave ? isExcluded : rule.isSet(setting);
        if (counts)
            phrases.append(phrase(setting, rule));
    }
    if (phrases.isEmpty())
        return QStringLiteral("No settings yet");
    // A rule that pins and pastes as plain text reads "Pin automatically · Plain text", given that
    // setting order.
    return phrases.join(QStringLiteral(" \u00B7 "));
}

QString formatExplanation(PasteFormat format)
{
    switch (format) {
    case PasteFormat::keepFormatting:
        return QStringLiteral("Fonts, colours and links as copied");
    case PasteFormat::plainText:
        return QStringLiteral("Just the text, no styling");
    case PasteFormat::markdown:
        return QStringLiteral("Bold, italic, links and lists as Markdown");
    }
    return {};
}

QList<PickerItem<std::optional<QUuid>>> boardPickerItems(const QList<ClipboardCollection>& boards,
                                                         const std::function<bool(const QString&)>& isEmoji)
{
    // The first entry carries an empty optional, so choosing it clears the board.
    QList<PickerItem<std::optional<QUuid>>> items{{QStringLiteral("No board"), std::nullopt}};
    for (const ClipboardCollection& board : boards) {
        // A board with rules is a smart board, and clips can't be assigned to it by hand.
        if (board.rules)
            continue;
        // An icon that isn't an emoji is a symbol name, which would show up as plain words in a
        // menu title.
        const QString title = isEmoji(board.icon) ? board.icon + u' ' + board.name : board.name;
        items.append({title, board.id});
    }
    return items;
}

QList<PickerItem<qint64>> erasePickerItems()
{
    // Zero stands for no erase time, the value that AppRuleStore::setEraseAfter stores as unset.
    QList<PickerItem<qint64>> items{{QStringLiteral("Never"), 0}};
    for (const EraseAfterOption& option : eraseAfterOptions)
        items.append({QStringLiteral("After ") + QString::fromUtf8(option.label), option.minutes});
    return items;
}

// An empty optional means there is nothing to write, while an empty string means the tag is to be
// cleared. With the stored tag "work", the draft " #work " gives no value, "#home" gives "home",
// and a blank draft gives the empty string.
std::optional<QString> tagToCommit(const QString& draft, const AppRule& rule)
{
    qsizetype start = 0;
    qsizetype end = draft.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(draft[start]))
        ++start;
    // The bound on start keeps a draft made only of blanks from running past the front; it ends as
    // an empty string.
    while (end > start && blank(draft[end - 1]))
        --end;
    QString cleaned = draft.mid(start, end - start);
    cleaned.remove(u'#');
    if (cleaned == rule.tag.value_or(QString()))
        return std::nullopt;
    return cleaned;
}

QString AppRuleFormTexts::captureHeader(const QString& appName)
{
    return QStringLiteral("When you copy in ") + appName;
}

QString AppRuleFormTexts::excludedFooter(const QString& appName)
{
    return QStringLiteral("Nothing copied in ") + appName
           + QStringLiteral(" is saved, so the other copy settings don\u2019t apply.");
}

QString AppRuleFormTexts::pasteHeader(const QString& appName)
{
    return QStringLiteral("When you paste or type in ") + appName;
}

QString AppRuleFormTexts::pasteFooter()
{
    return QStringLiteral("Need plain text just once? Press Shift+Enter in the cursor popup, whatever the rule.");
}

QString AppRuleFormTexts::removeButton(const QString& appName)
{
    // The character is a single ellipsis, written by its code point.
    return QStringLiteral("Remove Rule for ") + appName + QChar(0x2026);
}

QString AppRuleFormTexts::confirmTitle(const QString& appName)
{
    return QStringLiteral("Remove the rule for ") + appName + u'?';
}

QString AppRuleFormTexts::confirmMessage(const QString& appName)
{
    return appName + QStringLiteral(" goes back to the defaults. Your clips aren\u2019t changed.");
}

} // namespace pindra
