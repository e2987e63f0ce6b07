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
    DashboardCategory::all,      DashboardCategory::pinned,     DashboardCategory::text,
    DashboardCategory::links,    DashboardCategory::images,     DashboardCategory::colors,
    DashboardCategory::code,     DashboardCategory::snippets,   DashboardCategory::pasteRules,
    DashboardCategory::aiTools,  DashboardCategory::stats,      DashboardCategory::trash,
    DashboardCategory::settings,
};

// "All Clips", "Pinned", ...
QString rawValue(DashboardCategory category);
// Exact, case-sensitive match of a whole title.
std::optional<DashboardCategory> dashboardCategoryFromRawValue(const QString& raw);
// The symbol name of the section's icon.
QString icon(DashboardCategory category);

} // namespace pindra
