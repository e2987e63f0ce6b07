#include "dashboard/DashboardCategory.h"

namespace pindra {

namespace {

struct CategoryText {
    const char* title;
    const char* icon;
};

CategoryText textsOf(DashboardCategory category)
{
    switch (category) {
    case DashboardCategory::all: return {"All Clips", "doc.on.doc"};
    case DashboardCategory::pinned: return {"Pinned", "star"};
    case DashboardCategory::text: return {"Text", "text.alignleft"};
    case DashboardCategory::links: return {"Links", "link"};
    case DashboardCategory::images: return {"Images", "photo"};
    case DashboardCategory::colors: return {"Colors", "drop"};
    case DashboardCategory::code: return {"Code", "chevron.left.forwardslash.chevron.right"};
    case DashboardCategory::snippets: return {"Snippets", "text.insert"};
    case DashboardCategory::pasteRules: return {"App Rules", "wand.and.rays"};
    case DashboardCategory::aiTools: return {"AI Tools", "sparkles"};
    case DashboardCategory::stats: return {"Analytics", "chart.bar.xaxis"};
    case DashboardCategory::trash: return {"Trash", "trash"};
    case DashboardCategory::settings: return {"Settings", "gearshape"};
    }
    return {"All Clips", "doc.on.doc"};
}

} // namespace

QString rawValue(DashboardCategory category)
{
    return QString::fromUtf8(textsOf(category).title);
}

std::optional<DashboardCategory> dashboardCategoryFromRawValue(const QString& raw)
{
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

} // namespace pindra
