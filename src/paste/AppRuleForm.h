#pragma once

#include "core/ClipboardCollection.h"
#include "paste/AppRules.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pindra {

// What the rule form and the rules list show of one rule, without widgets.

// The one-line summary under an application's name: the phrases of the
// settings in effect, in setting order, joined by " · "; "No settings yet"
// when none is. `isExcluded`: the application's clips are not saved.
QString ruleSummary(const AppRule& rule, bool isExcluded);

// The form's second line under "Paste as" for the stored format.
QString formatExplanation(PasteFormat format);

// One entry of a menu picker: its title and whether it stands for the value
// shown now.
template <typename Value> struct PickerItem {
    QString title;
    Value value;

    bool operator==(const PickerItem&) const = default;
};

// "No board", then the manual boards in the given order; an emoji icon goes
// before the name (`isEmoji` tells an emoji from a symbol name). Smart
// boards are never offered.
QList<PickerItem<std::optional<QUuid>>> boardPickerItems(const QList<ClipboardCollection>& boards,
                                                         const std::function<bool(const QString&)>& isEmoji);
// "Never", then "After <label>" for each fixed erase time.
QList<PickerItem<qint64>> erasePickerItems();
// The position of the item standing for `value`; none when no item does.
template <typename Value>
std::optional<qsizetype> chosenIndex(const QList<PickerItem<Value>>& items, const Value& value)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].value == value)
            return i;
    }
    return std::nullopt;
}

// The tag to write after the tag field changed: the typed text without
// surrounding blanks and tabs and without "#"; none when it equals the
// rule's tag (unset counts as empty).
std::optional<QString> tagToCommit(const QString& draft, const AppRule& rule);

// The form's own texts, by application name.
struct AppRuleFormTexts {
    static QString captureHeader(const QString& appName);
    static QString excludedFooter(const QString& appName);
    static QString pasteHeader(const QString& appName);
    static QString pasteFooter();
    static QString removeButton(const QString& appName);
    static QString confirmTitle(const QString& appName);
    static QString confirmMessage(const QString& appName);
};

} // namespace pindra
