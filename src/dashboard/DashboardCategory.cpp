/*
 * Translates dashboard sections and sort orders into titles, icon names and rail buttons, and
 * titles back into values. textsOf holds the title and icon of each section, and both rawValue and
 * icon read from it. The reverse lookups keep no table of their own: they go through the arrays in
 * the header and compare each rawValue, so a changed title applies in both directions at once.
 */
#include "dashboard/DashboardCategory.h"

namespace pindra {

namespace {

// The pointers refer to string literals, which live as long as the program, so the struct can be
// returned by value without owning anything.
struct CategoryText {
    const char* title;
    const char* icon;
};

CategoryText textsOf(DashboardCategory category)
{
    switch (category) {
    case DashboardCategory::all:
        return {"All Clips", "doc.on.doc"};
    case DashboardCategory::pinned:
        return {"Pinned", "star"};
    case DashboardCategory::text:
        return {"Text", "text.alignleft"};
    case DashboardCategory::links:
        return {"Links", "link"};
    case DashboardCategory::images:
        return {"Images", "photo"};
    case DashboardCategory::colors:
        return {"Colors", "drop"};
    case DashboardCategory::code:
        return {"Code", "chevron.left.forwardslash.chevron.right"};
    case DashboardCategory::snippets:
        return {"Snippets", "text.insert"};
    case DashboardCategory::pasteRules:
        return {"App Rules", "wand.and.rays"};
    case DashboardCategory::aiTools:
        return {"AI Tools", "sparkles"};
    case DashboardCategory::stats:
        return {"Analytics", "chart.bar.xaxis"};
    case DashboardCategory::trash:
        return {"Trash", "trash"};
    case DashboardCategory::settings:
        return {"Settings", "gearshape"};
    }
    // Reached only by a number cast to the enum that matches no enumerator; it is then shown as
    // All Clips.
    return {"All Clips", "doc.on.doc"};
}

} // namespace

QString rawValue(DashboardCategory category)
{
    return QString::fromUtf8(textsOf(category).title);
}

std::optional<DashboardCategory> dashboardCategoryFromRawValue(const QString& raw)
{
    // A category missing from allDashboardCategories is never found here, even if it has a title,
    // so a new one must be added to the array too.
    for (DashboardCategory category : allDashboardCategories) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

QString icon(DashboardCategory category)
{
    return QString::fromUtf8(textsOf(category).icon);
}

QString rawValue(SortOption option)
{
    switch (option) {
    case SortOption::dateAdded:
        return QStringLiteral("Date Added");
    case SortOption::newest:
        return QStringLiteral("Newest");
    case SortOption::oldest:
        return QStringLiteral("Oldest");
    case SortOption::alphabetically:
        // The title differs from the enumerator's name, so sortOptionFromRawValue accepts
        // "Alphabetical" and not "Alphabetically".
        return QStringLiteral("Alphabetical");
    }
    return QStringLiteral("Date Added");
}

std::optional<SortOption> sortOptionFromRawValue(const QString& raw)
{
    for (SortOption option : allSortOptions) {
        if (rawValue(option) == raw)
            return option;
    }
    return std::nullopt;
}

bool isClipCategory(DashboardCategory category)
{
    switch (category) {
    case DashboardCategory::all:
    case DashboardCategory::pinned:
    case DashboardCategory::text:
    case DashboardCategory::links:
    case DashboardCategory::images:
    case DashboardCategory::colors:
    case DashboardCategory::code:
        return true;
    // A new category counts as a page without clips until it is listed above, which also affects
    // railItem.
    default:
        return false;
    }
}

DashboardRailItem railItem(DashboardCategory category, bool boardSelected)
{
    // The board is tested before the category, so a selected board gives the Clips button even
    // while the category is trash.
    if (boardSelected || isClipCategory(category))
        return DashboardRailItem::clips;
    switch (category) {
    case DashboardCategory::snippets:
        return DashboardRailItem::snippets;
    case DashboardCategory::pasteRules:
        return DashboardRailItem::rules;
    case DashboardCategory::aiTools:
        return DashboardRailItem::ai;
    case DashboardCategory::stats:
        return DashboardRailItem::stats;
    case DashboardCategory::trash:
        return DashboardRailItem::trash;
    case DashboardCategory::settings:
        return DashboardRailItem::settings;
    // The clip categories have returned above, so this covers only a category with no case here.
    default:
        return DashboardRailItem::clips;
    }
}

} // namespace pindra
