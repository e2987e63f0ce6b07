// What a user types into a search field: free text, typed filters such as
// "app:" and "date:", and date phrases, matched against a few clips.
#include "FuzzTarget.h"

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "search/ClipMatching.h"
#include "search/SearchQuery.h"

#include <QLocale>
#include <QTimeZone>

namespace {

QList<pindra::ClipboardItem> sampleItems()
{
    QList<pindra::ClipboardItem> items;
    // Each clip sets only its content, so its other fields keep their defaults; the texts are an
    // invoice line, a link, a colour and code.
    for (const char* content : {"Invoice 2024-03 for Ada", "https://example.com/path?q=1", "#ff8800", "fn main() {}"}) {
        pindra::ClipboardItem item;
        item.content = QString::fromUtf8(content);
        items << item;
    }
    return items;
}

} // namespace

PINDRA_FUZZ_TARGET(search_query, data, size)
{
    pindra::fuzz::ensureApplication();
    static const QList<pindra::ClipboardItem> items = sampleItems();
    static const QList<pindra::ClipboardCollection> collections;
    // A fixed moment, locale and time zone make relative dates resolve alike on each run, so a
    // kept input replays the same way.
    static const pindra::SearchContext context{pindra::Date::fromUnixSeconds(1765000000),
                                               QLocale(QLocale::English, QLocale::UnitedStates),
                                               QTimeZone("Europe/Berlin"), QCalendar()};
    const QString text = pindra::fuzz::text(data, size);
    (void)pindra::DateScope::parse(text, context);
    pindra::SearchQuery query{text, {}};
    (void)query.filter(items, collections, context);
    // The appended space gives the absorbing call a text whose last word is finished; the same
    // query is then filtered again in the state that call left it.
    query.text = text + u' ';
    query.absorbTypedFilters(items, collections, context);
    (void)query.filter(items, collections, context);
    return 0;
}
