#pragma once

#include "core/BoardRules.h"

#include <QList>
#include <QString>

#include <array>

namespace pindra {

// The words and symbols the rule editor shows for the rule vocabulary.

// Every field in declaration order.
const std::array<BoardRule::Field, 22>& allBoardRuleFields();
const std::array<BoardRule::ContentKind, 8>& allContentKinds();
const std::array<BoardRules::Sort, 6>& allBoardSorts();

QString label(BoardRule::Field field);
// A symbol name shown beside the label in the field menu.
QString icon(BoardRule::Field field);
// The comparisons a field offers; the first is its default. Never empty.
QList<BoardRule::Op> operators(BoardRule::Field field);
QString defaultValue(BoardRule::Field field);
// The operator's wording for the field the condition tests.
QString label(BoardRule::Op op, BoardRule::Field field);

// A titled section of the field menu.
struct BoardRuleFieldGroup {
    QString title;
    QList<BoardRule::Field> fields;
};
// The five sections; every field stands in exactly one.
const QList<BoardRuleFieldGroup>& boardRuleFieldGroups();

// The condition made when the user picks a field: a fresh id, the field's
// first operator and its default value.
BoardRule newBoardRule(BoardRule::Field field);

} // namespace pindra
