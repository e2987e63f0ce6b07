#pragma once

#include "snippets/Snippet.h"

#include "platform/Clock.h"

#include <QString>

namespace pindra {

class SnippetStore;

// How many numbers one search for a free abbreviation tries.
inline constexpr int kFreeAbbreviationTries = 1000;

// The first of `stem` followed by `firstNumber`, `firstNumber` + 1, ... that
// the store accepts as a new abbreviation. The search is bounded: a stem no
// number can make valid (one with a space in it) falls back to ";s" and a
// number counted up from the store's size plus one; should that find
// nothing either, its last candidate is given and the editor shows why.
QString freeAbbreviation(const SnippetStore& store, const QString& stem, qint64 firstNumber);

// ";s" and the first free number from the store's size plus one.
QString newSnippetAbbreviation(const SnippetStore& store);
// The snippet's abbreviation followed by the first free number from 2.
QString duplicateAbbreviation(const SnippetStore& store, const Snippet& snippet);

// A snippet made from a clip's text ("Save as Snippet"): named after its
// first five words (at most 40 characters, "New snippet" when empty), with a
// new free abbreviation. Not yet in the store.
Snippet snippetFromText(const SnippetStore& store, const QString& text, const Clock& clock = SystemClock::instance());

} // namespace pindra
