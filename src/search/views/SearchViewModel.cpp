/*
 * Decides what the search field, its chips and the suggestions show, and what the field's keys do,
 * in functions that keep no state between calls. Edits return a changed copy of the query and
 * leave the one passed in alone, so the caller has to put the result into use. suggestionItems()
 * gathers label, kind word and help text for the bar and the menu and marks the first entry, the
 * same one searchFieldKey() accepts on Tab.
 */
#include "search/views/SearchViewModel.h"

#include "ui/KeyGlyphs.h"

#include <algorithm>

namespace pindra {

Qt::KeyboardModifiers searchFieldModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

SearchFieldKeyOutcome searchFieldKey(const SearchQuery& query, bool focused, const QList<SearchToken>& suggestions,
                                     int key, Qt::KeyboardModifiers modifiers, const SearchContext& context)
{
    // An empty outcome means the key was not consumed and there is no new query.
    if (!focused)
        return {};
    // Ctrl+Backspace, for example, is not plain and passes through, while a keypad flag alone
    // makes no difference.
    const bool plain = searchFieldModifiers(modifiers) == Qt::NoModifier;
    // Without suggestions Tab is left unconsumed; the check also guards first(), which needs a
    // non-empty list.
    if (key == Qt::Key_Tab && plain && !suggestions.isEmpty())
        return {true, acceptingSuggestion(query, suggestions.first(), context)};
    if (key == Qt::Key_Backspace && plain) {
        // Only an exactly empty text: a lone space is still the user's text.
        if (!query.text.isEmpty() || query.tokens.isEmpty())
            return {};
        return {true, removingToken(query, query.tokens.last())};
    }
    return {};
}

SearchQuery acceptingSuggestion(const SearchQuery& query, const SearchToken& token, const SearchContext& context)
{
    SearchQuery edited = query;
    edited.accept(token, context);
    return edited;
}

SearchQuery removingToken(const SearchQuery& query, const SearchToken& token)
{
    SearchQuery edited = query;
    edited.remove(token);
    return edited;
}

SearchQuery clearedQuery()
{
    return {};
}

QString searchFieldPrompt(const SearchQuery& query, const QString& placeholder)
{
    return query.tokens.isEmpty() ? placeholder : refinePrompt;
}

SearchFieldTrailing searchFieldTrailing(const SearchQuery& query, const std::optional<QString>& shortcutHint)
{
    // The clear button goes before the hint, which shows only while the query is empty.
    if (!query.isEmpty())
        return SearchFieldTrailing::clearButton;
    return shortcutHint ? SearchFieldTrailing::shortcutHint : SearchFieldTrailing::none;
}

QString searchFieldHintText(const QString& shortcutHint)
{
    return linuxShortcutText(shortcutHint);
}

SearchFieldLook searchFieldLook(bool focused)
{
    // The box of every text field of the design system.
    const TextFieldLook box = textFieldLook(focused);
    // Only the glyph's colour is chosen here; fill and stroke follow the shared text field.
    return {box.fill, box.stroke, box.strokeWidth, focused ? Color::dsAccent() : Color::tertiaryLabelColor()};
}

SearchTokenChipMetrics searchTokenChipMetrics(bool removable)
{
    SearchTokenChipMetrics metrics;
    metrics.trailing = removable ? 4 : 7;
    return metrics;
}

QString removeChipText(const SearchToken& token, const SearchContext& context)
{
    return QStringLiteral("Remove %1 filter").arg(token.label(context));
}

Color chipRemoveFill(bool hovering)
{
    return hovering ? Color::dsHoverFill() : Color::clear();
}

QIcon themeAppIcon(const std::optional<QString>& bundleID, const QString& name)
{
    if (bundleID && !bundleID->isEmpty()) {
        const QIcon icon = QIcon::fromTheme(*bundleID);
        // A theme without an icon for the id is no failure yet: the name is tried next, trimmed
        // and lowercased, so " Notes " is looked up as "notes". The result may still be a null
        // icon.
        if (!icon.isNull())
            return icon;
    }
    if (!name.trimmed().isEmpty())
        return QIcon::fromTheme(name.trimmed().toLower());
    return {};
}

SearchTokenIconContent searchTokenIconContent(const SearchToken& token, qreal size)
{
    if (token.kind == SearchToken::Kind::app)
        return {true, QString(), 0};
    // The symbol is drawn smaller than its box: a 16 point icon gets a symbol of 12.48 points.
    return {false, token.systemImage(), size * 0.78};
}

Color missingAppIconColor()
{
    return Color::gray().opacity(0.6);
}

qreal appIconCornerRadius(qreal size)
{
    // The radius grows with the icon but never falls below 2.5: size 16 gives 3.52, while size 10
    // would give 2.2 and gets 2.5.
    return std::max(size * 0.22, 2.5);
}

QString suggestionKindName(const SearchToken& token)
{
    // There is no default case, so compilers that check enum switches can point out a kind added
    // later; the empty string below covers values outside the enum.
    switch (token.kind) {
    case SearchToken::Kind::app:
        return QStringLiteral("App");
    case SearchToken::Kind::type:
        return QStringLiteral("Type");
    case SearchToken::Kind::date:
        return QStringLiteral("Date");
    case SearchToken::Kind::site:
        return QStringLiteral("Site");
    case SearchToken::Kind::board:
        return QStringLiteral("Board");
    case SearchToken::Kind::tag:
        return QStringLiteral("Tag");
    case SearchToken::Kind::pinned:
        return QStringLiteral("Filter");
    }
    return QString();
}

QString suggestionHelpText(const SearchToken& token, const SearchContext& context)
{
    // Both texts go into one arg() call, which replaces the markers in a single pass. In chained
    // calls a "%2" within the first text would be taken for a marker.
    return QStringLiteral("Filter by %1: %2").arg(suggestionKindName(token).toLower(), token.label(context));
}

QList<SuggestionItem> suggestionItems(const QList<SearchToken>& suggestions, const SearchContext& context)
{
    QList<SuggestionItem> items;
    items.reserve(suggestions.size());
    for (qsizetype i = 0; i < suggestions.size(); ++i) {
        const SearchToken& token = suggestions.at(i);
        SuggestionItem item;
        item.token = token;
        // Position alone makes an item the first, so the same token gives a different item once
        // the list's order changes.
        item.isFirst = i == 0;
        item.label = token.label(context);
        item.kindName = suggestionKindName(token);
        item.helpText = suggestionHelpText(token, context);
        if (item.isFirst)
            item.keycap = tabKeycap;
        items.append(item);
    }
    return items;
}

Color suggestionBarItemFill(bool isFirst)
{
    return isFirst ? Color::dsAccentTint() : Color::dsSubtleFill();
}

Color suggestionMenuRowFill(bool isFirst, bool hovering)
{
    // Clear stands for no highlight, and the menu's rows compare against it to tell whether they
    // are highlighted.
    return isFirst || hovering ? Color::dsAccentTint() : Color::clear();
}

Color suggestionMenuFill()
{
    // Joins the light value of one colour with the dark value of another, so the card follows the
    // appearance.
    return Color(Color::white().light(), Color::dsGray950().dark());
}

Color suggestionMenuStroke()
{
    return Color(Color::dsGray200().light(), Color::dsGray800().dark());
}

DSShadow suggestionMenuShadow()
{
    // The menu derives its margins from this shadow, so a change here also changes the widget's
    // size and the card's place within it.
    return {DSShadow::modal().color, 16, 6};
}

} // namespace pindra
