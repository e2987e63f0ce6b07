#pragma once

#include "search/SearchQuery.h"
#include "ui/DSTextField.h"
#include "ui/DesignTokens.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <Qt>

#include <functional>
#include <optional>

namespace pindra {

// ---- Search field ----------------------------------------------------------

// What a key-down did while the search field's window had it: whether the
// field consumed it and, when it edited the query, the new query.
struct SearchFieldKeyOutcome {
    bool consumed = false;
    std::optional<SearchQuery> query;

    bool operator==(const SearchFieldKeyOutcome&) const = default;
};

// The modifiers that make a key a different key for the field; keypad and
// group-switch flags do not count.
Qt::KeyboardModifiers searchFieldModifiers(Qt::KeyboardModifiers modifiers);

// The field's own keys, only while it has focus: Tab without modifiers takes
// the first suggestion; Backspace without modifiers on an exactly empty text
// removes the last chip. Everything else passes through.
SearchFieldKeyOutcome searchFieldKey(const SearchQuery& query, bool focused, const QList<SearchToken>& suggestions,
                                     int key, Qt::KeyboardModifiers modifiers,
                                     const SearchContext& context = SearchContext::current());

// The edits the field makes.
SearchQuery acceptingSuggestion(const SearchQuery& query, const SearchToken& token,
                                const SearchContext& context = SearchContext::current());
SearchQuery removingToken(const SearchQuery& query, const SearchToken& token);
SearchQuery clearedQuery();

// The prompt of the text: the host's placeholder without chips, "Refine…" with.
QString searchFieldPrompt(const SearchQuery& query, const QString& placeholder);

// The element at the field's trailing end.
enum class SearchFieldTrailing { none, clearButton, shortcutHint };
SearchFieldTrailing searchFieldTrailing(const SearchQuery& query, const std::optional<QString>& shortcutHint);
// The host's shortcut (written with the Mac glyphs, "⌘K") as this desktop
// shows it ("Ctrl+K").
QString searchFieldHintText(const QString& shortcutHint);

// How the field's box and glyph look with and without focus.
struct SearchFieldLook {
    Color fill;
    Color stroke;
    qreal strokeWidth = 0;
    Color glyph;

    bool operator==(const SearchFieldLook&) const = default;
};
SearchFieldLook searchFieldLook(bool focused);

inline constexpr int searchFieldSpacing = 6;
inline constexpr int searchFieldPadding = 12;
inline constexpr int searchFieldTextMinimumWidth = 60;
inline constexpr qreal searchFieldCornerRadius = textFieldCornerRadius;
inline const QString clearSearchText = QStringLiteral("Clear search");
inline const QString refinePrompt = QStringLiteral("Refine\u2026");

// ---- Chips and token icons -------------------------------------------------

// Paddings of a chip: the trailing one is smaller when a remove button ends it.
struct SearchTokenChipMetrics {
    int leading = 6;
    int trailing = 7;
    int height = 22;
    int spacing = 4;
    int iconSize = 12;

    bool operator==(const SearchTokenChipMetrics&) const = default;
};
SearchTokenChipMetrics searchTokenChipMetrics(bool removable);
// Accessible name of a chip's remove button: "Remove <label> filter".
QString removeChipText(const SearchToken& token, const SearchContext& context = SearchContext::current());
// The remove button's circle: the hover fill while the pointer is over the chip.
Color chipRemoveFill(bool hovering);

// The icon of an application chip, looked up by the host's means (desktop
// entry id first, then name); a null icon when there is none.
using AppIconLookup = std::function<QIcon(const std::optional<QString>& bundleID, const QString& name)>;
// The icon theme's icon named by the desktop entry id, else by the
// lowercased name.
QIcon themeAppIcon(const std::optional<QString>& bundleID, const QString& name);

// What a token icon draws: an application's icon, or a symbol in the accent.
struct SearchTokenIconContent {
    bool appIcon = false;
    QString symbol; // empty for an application
    qreal symbolPointSize = 0;

    bool operator==(const SearchTokenIconContent&) const = default;
};
SearchTokenIconContent searchTokenIconContent(const SearchToken& token, qreal size);
// An application without icon: the grey "app.fill" at three quarters size.
inline const QString missingAppSymbol = QStringLiteral("app.fill");
Color missingAppIconColor();
qreal appIconCornerRadius(qreal size);

// ---- Suggestions -----------------------------------------------------------

// The small word naming a suggestion's kind.
QString suggestionKindName(const SearchToken& token);
// "Filter by app: Notes".
QString suggestionHelpText(const SearchToken& token, const SearchContext& context = SearchContext::current());

// One item of the suggestion bar or menu, in list order.
struct SuggestionItem {
    SearchToken token;
    bool isFirst = false;
    QString label;
    QString kindName;
    QString helpText;
    // The Tab key's cap, on the first item only.
    std::optional<QString> keycap;

    bool operator==(const SuggestionItem&) const = default;
};
QList<SuggestionItem> suggestionItems(const QList<SearchToken>& suggestions,
                                      const SearchContext& context = SearchContext::current());
inline const QString tabKeycap = QStringLiteral("Tab");

// A bar item: tinted when it is the Tab target, else the subtle fill.
Color suggestionBarItemFill(bool isFirst);
// A menu row: tinted while hovered and always for the Tab target.
Color suggestionMenuRowFill(bool isFirst, bool hovering);

// The menu's card.
inline const QString suggestionMenuHeading = QStringLiteral("Filter by");
inline constexpr int suggestionMenuWidth = 280;
Color suggestionMenuFill();
Color suggestionMenuStroke();
DSShadow suggestionMenuShadow();

} // namespace pindra
