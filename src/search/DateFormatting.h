#pragma once

#include "search/SearchContext.h"

#include <QDate>
#include <QString>

#include <optional>

namespace pindra {

// The locale's own pattern for the fields a template names ("EEE d MMM"
// may come out as "EEE, MMM d"); none when the locale offers none.
std::optional<QString> preferredDatePattern(const QLocale& locale, const QString& dateTemplate);
// The start of `day` written with the locale's pattern for the template.
QString formatDay(QDate day, const QString& dateTemplate, const SearchContext& context);

} // namespace pindra
