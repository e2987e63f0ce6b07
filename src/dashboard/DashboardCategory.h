#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pindra {

// A section of the dashboard window: the clip categories, the Trash and the
// pages of the icon rail. The raw value is the title shown for it.
enum class DashboardCategory {
    all,
    pinned,
    text,
    links,
    images,
    colors,
    code,
    snippets,
    pasteRules,
    aiTools,
    stats,
    trash,
    settings,
};

inline constexpr std::array<DashboardCategory, 13> allDashboardCategories{
    DashboardCategory::all,        DashboardCategory::pinned,  DashboardCategory::text,  DashboardCategory::links,
    DashboardCategory::images,     DashboardCategory::colors,  DashboardCategory::code,  DashboardCategory::snippets,
    DashboardCategory::pasteRules, DashboardCategory::aiTools, DashboardCategory::stats, DashboardCategory::trash,
    DashboardCategory::settings,
};

// "All Clips", "Pinned", ...
QString rawValue(DashboardCategory category);
// Exact, case-sensitive match of a whole title.
std::optional<DashboardCategory> dashboardCategoryFromRawValue(const QString& raw);
// The symbol name of the section's icon.
QString icon(DashboardCategory category);

// The orders of the clip list's "Sort by" menu; the raw value is the title.
enum class SortOption { dateAdded, newest, oldest, alphabetically };

inline constexpr std::array<SortOption, 4> allSortOptions{SortOption::dateAdded, SortOption::newest, SortOption::oldest,
                                                          SortOption::alphabetically};

// "Date Added", "Newest", "Oldest", "Alphabetical".
QString rawValue(SortOption option);
std::optional<SortOption> sortOptionFromRawValue(const QString& raw);

// The icon-rail button a selection belongs to; derived, never stored.
enum class DashboardRailItem { clips, snippets, rules, ai, stats, trash, settings };

// Any board belongs to the Clips button, whatever the category.
DashboardRailItem railItem(DashboardCategory category, bool boardSelected);
// The categories that show the Clips column: All Clips, Pinned and the kinds.
bool isClipCategory(DashboardCategory category);

} // namespace pindra
