#pragma once

#include "core/BoardRules.h"
#include "search/SearchQuery.h"

#include <QList>
#include <QString>

namespace pindra {

// A ready-made smart board the editor offers to start from.
struct BoardTemplate {
    QString name; // its identity
    QString icon; // symbol name or one emoji
    QString colorHex;
    QString summary;
    BoardRules rules;
};

// The built-in templates, made once: their rule ids stay the same for the
// life of the process.
const QList<BoardTemplate>& boardTemplates();

// A search field's chips and free text as smart-board rules: one rule per
// chip in chip order (a chip for a particular day, weekday or month gives
// none), then a search rule for the trimmed text when any is left. All
// rules must hold; hand-added clips show; newest first; no limit.
BoardRules boardRulesFromSearch(const QString& searchText, const QList<SearchToken>& tokens);

} // namespace pindra
