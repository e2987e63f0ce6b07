/*
 * Picks numbered abbreviations that the store accepts and builds a new snippet from a text. The
 * functions for new and duplicated snippets differ only in the stem and first number they pass to
 * freeAbbreviation(). Nothing is reserved or added to the store here, so the caller should add one
 * snippet before asking for the next abbreviation.
 */
#include "snippets/SnippetCreation.h"

#include "snippets/SnippetStore.h"

#include "content/Graphemes.h"

#include <QRegularExpression>
#include <QStringList>

namespace pindra {

namespace {

constexpr QLatin1StringView kFallbackStem(";s");

// Leaves the latest candidate in *last even when it fails, so the caller has something to return.
// From ";s" and 4 it tries ";s4" up to ";s1003".
std::optional<QString> searchFree(const SnippetStore& store, const QString& stem, qint64 firstNumber, QString* last)
{
    for (int i = 0; i < kFreeAbbreviationTries; ++i) {
        const QString candidate = stem + QString::number(firstNumber + i);
        *last = candidate;
        if (!store.validationMessage(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

QString freeAbbreviation(const SnippetStore& store, const QString& stem, qint64 firstNumber)
{
    QString last;
    if (std::optional<QString> found = searchFree(store, stem, firstNumber, &last))
        return *found;
    if (stem != kFallbackStem) {
        if (std::optional<QString> found = searchFree(store, kFallbackStem, store.snippets().size() + 1, &last))
            return *found;
    }
    return last;
}

QString newSnippetAbbreviation(const SnippetStore& store)
{
    return freeAbbreviation(store, kFallbackStem, store.snippets().size() + 1);
}

QString duplicateAbbreviation(const SnippetStore& store, const Snippet& snippet)
{
    // A copy of ";sig" gets ";sig2", or ";sig3" if that is refused.
    return freeAbbreviation(store, snippet.abbreviation, 2);
}

Snippet snippetFromText(const SnippetStore& store, const QString& text, const Clock& clock)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    QString name = words.mid(0, 5).join(u' ');
    // Cutting by graphemes keeps a character made of several code units, such as an emoji, whole.
    const QStringList characters = graphemes(name);
    if (characters.size() > 40)
        name = characters.mid(0, 40).join(QString());
    Snippet snippet;
    snippet.name = name.isEmpty() ? QStringLiteral("New snippet") : name;
    snippet.abbreviation = newSnippetAbbreviation(store);
    snippet.content = text;
    snippet.createdAt = clock.now();
    return snippet;
}

} // namespace pindra
