#include "search/ClipMatching.h"

#include "content/ColorParsing.h"
#include "content/Graphemes.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace pindra {

namespace {

const QString kImageWords = QStringLiteral("image screenshot photo picture");
constexpr qsizetype kWordFieldLimit = 2000;

const QRegularExpression& quotedPhraseExpression()
{
    static const QRegularExpression expression(QStringLiteral("\"([^\"]+)\""));
    return expression;
}

std::optional<QString> hostOf(const QString& candidate)
{
    const QString text = candidate.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // QUrl lower-cases the host; hosts are kept as written, so cut it from the text.
    qsizetype start = -1;
    const QString scheme = url.scheme();
    if (!scheme.isEmpty() && text.size() > scheme.size() + 2 && text.at(scheme.size()) == u':'
        && QStringView(text).sliced(scheme.size() + 1, 2) == u"//")
        start = scheme.size() + 3;
    else if (text.startsWith(QLatin1String("//")))
        start = 2;
    if (start < 0)
        return std::nullopt;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    QStringView authority = QStringView(text).sliced(start, end - start);
    authority = authority.sliced(authority.lastIndexOf(u'@') + 1);
    QStringView host;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        host = close < 0 ? QStringView() : authority.sliced(1, close - 1);
    } else {
        const qsizetype colon = authority.lastIndexOf(u':');
        host = colon < 0 ? authority : authority.first(colon);
    }
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(u"www."))
        host = host.sliced(4);
    return host.toString();
}

// The fields of one clip, held as views so that a search allocates nothing
// per clip once its buffers have grown.
struct ClipFields {
    std::vector<QStringView> fields;
    qsizetype primaryCount = 0;
    QString colorName;

    void collect(const ClipboardItem& item, bool extended)
    {
        fields.clear();
        fields.push_back(item.content);
        for (const std::optional<QString>* field :
             {&item.title, &item.linkTitle, &item.linkDescription, &item.extractedText, &item.barcodePayload}) {
            if (*field)
                fields.push_back(**field);
        }
        for (const ClipTag& tag : item.tags)
            fields.push_back(tag.name);
        if (item.type == ClipboardType::color) {
            if (const auto color = parseColor(item.content)) {
                colorName = nearestColorName(color->red, color->green, color->blue);
                fields.push_back(colorName);
            }
        }
        primaryCount = qsizetype(fields.size());
        if (!extended)
            return;
        for (const std::optional<QString>* field : {&item.sourceAppName, &item.language, &item.sourceTitle, &item.sourceURL}) {
            if (*field)
                fields.push_back(**field);
        }
        if (item.type == ClipboardType::image)
            fields.push_back(kImageWords);
    }
};

QStringList toList(const std::vector<QStringView>& views, qsizetype count)
{
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(views[size_t(i)].toString());
    return list;
}

bool isLetterOrNumber(char32_t point)
{
    return QChar::isLetterOrNumber(point);
}

bool isMark(char32_t point)
{
    const auto category = QChar::category(point);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

char32_t nextCodePoint(QStringView text, qsizetype& i)
{
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        const char32_t point = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
        i += 2;
        return point;
    }
    ++i;
    return unit;
}

// At most `limit` code units, never splitting a surrogate pair.
QStringView leadingUnits(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (QChar::isHighSurrogate(text[limit - 1].unicode()))
        --limit;
    return text.first(limit);
}

// Runs of letters and numbers of folded text (a mark stays with the letter
// before it): calls `word(start, end)` for each, as code-unit offsets.
template<typename Callback>
void forEachRun(QStringView folded, Callback&& word)
{
    qsizetype i = 0;
    while (i < folded.size()) {
        qsizetype next = i;
        if (!isLetterOrNumber(nextCodePoint(folded, next))) {
            i = next;
            continue;
        }
        const qsizetype start = i;
        i = next;
        while (i < folded.size()) {
            next = i;
            const char32_t point = nextCodePoint(folded, next);
            if (!isLetterOrNumber(point) && !isMark(point))
                break;
            i = next;
        }
        word(start, i);
    }
}

// Optimal string alignment over any sequences of comparable characters,
// stopping early once no alignment can come back within `limit`.
template<typename Character>
int alignmentDistance(const Character* a, qsizetype n, const Character* b, qsizetype m, int limit,
                      std::vector<int>& rows)
{
    if (n == m && std::equal(a, a + n, b))
        return 0;
    if (n == 0 || m == 0)
        return int(std::max(n, m));
    rows.assign(size_t(3 * (m + 1)), 0);
    int* older = rows.data();
    int* previous = older + (m + 1);
    int* current = previous + (m + 1);
    for (qsizetype j = 0; j <= m; ++j)
        previous[j] = int(j);
    int previousMinimum = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = int(i);
        int minimum = current[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int best = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, older[j - 2] + 1);
            current[j] = best;
            minimum = std::min(minimum, best);
        }
        // A swap reaches back two rows, so both must be past the limit.
        if (minimum > limit && previousMinimum > limit)
            return minimum;
        previousMinimum = minimum;
        std::swap(older, previous);
        std::swap(previous, current);
    }
    return previous[m];
}

// Buffers of one thread's searches, reused from clip to clip.
struct Scratch {
    ClipFields fields;
    std::vector<QString> folded;
    std::vector<bool> foldedValid;
    QString cut;
    std::vector<CharacterKey> wordCharacters;
    std::vector<std::pair<qsizetype, qsizetype>> words; // offset and length in wordCharacters
    std::vector<CharacterKey> runCharacters;
    std::vector<int> rows;
};

Scratch& scratch()
{
    thread_local Scratch buffers;
    return buffers;
}

} // namespace

SearchTerms searchTerms(const QString& text)
{
    SearchTerms terms;
    QString working = text;
    const QRegularExpression& expression = quotedPhraseExpression();
    if (expression.isValid()) {
        QList<QRegularExpressionMatch> matches;
        for (auto it = expression.globalMatch(text); it.hasNext();)
            matches.append(it.next());
        for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
            terms.phrases.append(match->captured(1));
            working.remove(match->capturedStart(0), match->capturedLength(0));
        }
    }
    working.replace(u'"', u' ');
    terms.words = working.split(u' ', Qt::SkipEmptyParts);
    return terms;
}

QStringList searchableFields(const ClipboardItem& item)
{
    ClipFields fields;
    fields.collect(item, false);
    return toList(fields.fields, fields.primaryCount);
}

QStringList extendedSearchText(const ClipboardItem& item)
{
    ClipFields fields;
    fields.collect(item, true);
    return toList(fields.fields, qsizetype(fields.fields.size()));
}

QStringList clipHosts(const ClipboardItem& item)
{
    QStringList hosts;
    if (item.sourceURL) {
        if (auto host = hostOf(*item.sourceURL))
            hosts.append(*host);
    }
    if (item.type == ClipboardType::link) {
        if (auto host = hostOf(item.content))
            hosts.append(*host);
    }
    return hosts;
}

QList<QStringList> clipWords(const QStringList& fields)
{
    QList<QStringList> words;
    for (const QString& field : fields) {
        const QString folded = searchFolded(leadingUnits(field, kWordFieldLimit));
        forEachRun(folded, [&](qsizetype start, qsizetype end) {
            QStringList characters = graphemes(folded.mid(start, end - start));
            if (characters.size() >= 3)
                words.append(characters);
        });
    }
    return words;
}

int editDistance(const QStringList& a, const QStringList& b)
{
    std::vector<int> rows;
    return alignmentDistance(a.constData(), a.size(), b.constData(), b.size(), int(std::max(a.size(), b.size())), rows);
}

int editDistance(const QString& a, const QString& b)
{
    auto characters = [](const QString& text) {
        QStringList list = graphemes(text);
        for (QString& character : list)
            character = character.normalized(QString::NormalizationForm_C);
        return list;
    };
    return editDistance(characters(a), characters(b));
}

// MARK: SearchMatcher

SearchMatcher::SearchMatcher(const SearchQuery& resolved, bool relaxed, const SearchContext& context)
    : m_relaxed(relaxed)
    , m_context(context)
{
    for (const SearchToken& token : resolved.tokens) {
        PreparedToken prepared{token, std::nullopt, {}, {}};
        switch (token.kind) {
        case SearchToken::Kind::date:
            prepared.interval = token.scope.interval(context);
            break;
        case SearchToken::Kind::app:
            prepared.foldedName = searchFolded(token.text);
            break;
        case SearchToken::Kind::site: {
            QString host = token.text.toLower();
            while (host.startsWith(u'.'))
                host.remove(0, 1);
            while (host.endsWith(u'.'))
                host.chop(1);
            prepared.siteNeedle = u'.' + host + u'.';
            break;
        }
        default:
            break;
        }
        auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&](const auto& existing) { return existing.front().token.kind == token.kind; });
        if (group == m_groups.end())
            m_groups.push_back({std::move(prepared)});
        else
            group->push_back(std::move(prepared));
    }
    m_terms = searchTerms(resolved.text.trimmed()).all();
    for (const QString& term : std::as_const(m_terms)) {
        const QString folded = searchFolded(term);
        m_foldedTerms.append(folded);
        std::vector<CharacterKey> characters;
        if (relaxed && graphemes(term).size() > 3) {
            m_relaxedTerms.insert(folded);
            appendCharacterKeys(folded, characters);
        }
        m_termCharacters.push_back(std::move(characters));
    }
}

bool SearchMatcher::tokenHolds(const PreparedToken& prepared, const ClipboardItem& item) const
{
    const SearchToken& token = prepared.token;
    switch (token.kind) {
    case SearchToken::Kind::app: {
        if (token.bundleID && item.sourceAppBundleID)
            return *token.bundleID == *item.sourceAppBundleID;
        const QString name = searchFolded(item.sourceAppName.value_or(QString()));
        if (name.startsWith(prepared.foldedName))
            return true;
        const QStringList pieces = name.split(u' ', Qt::SkipEmptyParts);
        return std::any_of(pieces.begin(), pieces.end(),
                           [&](const QString& piece) { return piece.startsWith(prepared.foldedName); });
    }
    case SearchToken::Kind::type:
        return item.type == token.clipType;
    case SearchToken::Kind::date:
        return prepared.interval && item.timestamp >= prepared.interval->from
            && (!prepared.interval->until || item.timestamp < *prepared.interval->until);
    case SearchToken::Kind::site:
        for (const QString& host : clipHosts(item)) {
            if ((u'.' + host.toLower() + u'.').contains(prepared.siteNeedle))
                return true;
        }
        return false;
    case SearchToken::Kind::board:
        return item.collectionID && *item.collectionID == token.boardID;
    case SearchToken::Kind::tag:
        return std::any_of(item.tags.begin(), item.tags.end(), [&](const ClipTag& tag) {
            return tag.name.compare(token.text, Qt::CaseInsensitive) == 0;
        });
    case SearchToken::Kind::pinned:
        return item.isPinned;
    }
    return false;
}

bool SearchMatcher::tokensHold(const ClipboardItem& item) const
{
    for (const auto& group : m_groups) {
        if (std::none_of(group.begin(), group.end(),
                         [&](const PreparedToken& prepared) { return tokenHolds(prepared, item); }))
            return false;
    }
    return true;
}

SearchMatcher::Outcome SearchMatcher::evaluate(const ClipboardItem& item, bool tryTypos) const
{
    if (!tokensHold(item))
        return Outcome::rejected;
    if (m_terms.isEmpty())
        return Outcome::mainText;

    Scratch& s = scratch();
    s.fields.collect(item, true);
    const size_t fieldCount = s.fields.fields.size();
    if (s.folded.size() < fieldCount)
        s.folded.resize(fieldCount);
    s.foldedValid.assign(fieldCount, false);
    auto folded = [&](size_t index) -> const QString& {
        if (!s.foldedValid[index]) {
            searchFold(s.fields.fields[index], s.folded[index]);
            s.foldedValid[index] = true;
        }
        return s.folded[index];
    };

    bool wordsBuilt = false;
    auto buildWords = [&] {
        s.wordCharacters.clear();
        s.words.clear();
        for (size_t index = 0; index < fieldCount; ++index) {
            const QStringView field = s.fields.fields[index];
            QStringView text;
            if (field.size() <= kWordFieldLimit) {
                text = folded(index);
            } else {
                searchFold(leadingUnits(field, kWordFieldLimit), s.cut);
                text = s.cut;
            }
            forEachRun(text, [&](qsizetype start, qsizetype end) {
                const qsizetype offset = qsizetype(s.wordCharacters.size());
                appendCharacterKeys(text.sliced(start, end - start), s.wordCharacters);
                const qsizetype length = qsizetype(s.wordCharacters.size()) - offset;
                if (length >= 3)
                    s.words.emplace_back(offset, length);
                else
                    s.wordCharacters.resize(size_t(offset));
            });
        }
        wordsBuilt = true;
    };

    bool typo = false;
    bool secondary = false;
    for (qsizetype t = 0; t < m_terms.size(); ++t) {
        const QString& term = m_foldedTerms[t];
        qsizetype foundIn = -1;
        if (!term.isEmpty()) {
            for (size_t index = 0; index < fieldCount; ++index) {
                if (folded(index).contains(term)) {
                    foundIn = qsizetype(index);
                    break;
                }
            }
        }
        if (foundIn >= 0) {
            secondary = secondary || foundIn >= s.fields.primaryCount;
            continue;
        }
        const std::vector<CharacterKey>& query = m_termCharacters[size_t(t)];
        if (!tryTypos || !m_relaxed || query.empty())
            return Outcome::rejected;
        if (!wordsBuilt)
            buildWords();
        const qsizetype n = qsizetype(query.size());
        const int budget = n < 8 ? 1 : 2;
        bool close = false;
        for (const auto& [offset, m] : s.words) {
            const CharacterKey* word = s.wordCharacters.data() + offset;
            qsizetype length;
            if (m > n + budget)
                length = n; // a long word is compared on its beginning
            else if (std::abs(m - n) <= budget)
                length = m;
            else
                continue;
            if (alignmentDistance(query.data(), n, word, length, budget, s.rows) <= budget) {
                close = true;
                break;
            }
        }
        if (!close)
            return Outcome::rejected;
        typo = true;
    }
    if (typo)
        return Outcome::typoTolerant;
    return secondary ? Outcome::secondary : Outcome::mainText;
}

// MARK: SearchQuery

SearchQuery SearchQuery::resolvingTypedFilters(const QList<ClipboardCollection>& collections,
                                               const SearchContext& context) const
{
    if (!text.contains(u':'))
        return *this;
    SearchQuery copy = *this;
    // The space makes the last word count as complete.
    copy.text += u' ';
    copy.absorbTypedFilters({}, collections, context);
    QStringList kept;
    for (const QString& piece : copy.text.split(u' ', Qt::SkipEmptyParts)) {
        // A key still waiting for its value: "type:", "From:".
        if (piece.endsWith(u':') && SearchToken::filterKeys().contains(piece.left(piece.size() - 1).toLower()))
            continue;
        kept.append(piece);
    }
    copy.text = kept.join(u' ');
    return copy;
}

SearchMatcher SearchQuery::matcher(const QList<ClipboardCollection>& collections, bool relaxed,
                                   const SearchContext& context) const
{
    return SearchMatcher(resolvingTypedFilters(collections, context), relaxed, context);
}

QList<ClipboardItem> SearchQuery::filter(const QList<ClipboardItem>& items,
                                         const QList<ClipboardCollection>& collections,
                                         const SearchContext& context) const
{
    // One pass: typo tolerance is tried only while no clip matched as typed,
    // since its results count only when none does.
    const SearchMatcher matcher = this->matcher(collections, true, context);
    QList<ClipboardItem> mainText;
    QList<ClipboardItem> secondary;
    QList<ClipboardItem> relaxed;
    for (const ClipboardItem& item : items) {
        const bool strictFound = !mainText.isEmpty() || !secondary.isEmpty();
        switch (matcher.evaluate(item, !strictFound)) {
        case SearchMatcher::Outcome::mainText:
            mainText.append(item);
            break;
        case SearchMatcher::Outcome::secondary:
            secondary.append(item);
            break;
        case SearchMatcher::Outcome::typoTolerant:
            relaxed.append(item);
            break;
        case SearchMatcher::Outcome::rejected:
            break;
        }
    }
    if (mainText.isEmpty() && secondary.isEmpty())
        return relaxed;
    return mainText + secondary;
}

} // namespace pindra

namespace pindra {

bool SearchToken::matches(const ClipboardItem& item, const SearchContext& context) const
{
    return SearchMatcher(SearchQuery{QString(), {*this}}, false, context).matches(item);
}

} // namespace pindra
