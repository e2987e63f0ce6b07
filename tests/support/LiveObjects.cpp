/*
 * Keeps one process-wide tally of QObjects through two functions placed in Qt's hook table. Making
 * a LiveObjects zeroes the tally and fills the slots; destroying it empties them.
 * ObjectCensus::take reads the tally beside Qt's own lists, so settleDeletions has to run first if
 * pending deletions are to be left out.
 */
#include "support/LiveObjects.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <atomic>
#include <ostream>

// Qt's hook table for debugging tools (qhooks_p.h, not installed without the
// private headers): slots 3 and 4 are called as every QObject is made and
// destroyed.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace pindra::test {
namespace {

constexpr int kAddQObject = 3;
constexpr int kRemoveQObject = 4;

// Atomic because Qt calls the hooks on whichever thread makes or destroys an object. Signed, since
// destroying objects older than the counter can take it below zero.
std::atomic<qint64> liveObjects{0};
bool counting = false;

void added(QObject*)
{
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

void removed(QObject*)
{
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

LiveObjects::LiveObjects()
{
    if (counting || qtHookData[kAddQObject] || qtHookData[kRemoveQObject])
        qFatal("LiveObjects: Qt's object hooks are taken");
    counting = true;
    liveObjects = 0;
    qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&removed);
}

LiveObjects::~LiveObjects()
{
    qtHookData[kAddQObject] = 0;
    qtHookData[kRemoveQObject] = 0;
    counting = false;
}

qint64 LiveObjects::count() const
{
    return liveObjects.load(std::memory_order_relaxed);
}

ObjectCensus ObjectCensus::take(const QObject& page, const LiveObjects& live)
{
    ObjectCensus census;
    census.childObjects = page.findChildren<QObject*>().size();
    census.childLayouts = page.findChildren<QLayout*>().size();
    census.widgets = QApplication::allWidgets().size();
    census.objects = live.count();
    return census;
}

void PrintTo(const ObjectCensus& census, std::ostream* out)
{
    *out << census.childObjects << " child objects (" << census.childLayouts << " layouts), " << census.widgets
         << " widgets, " << census.objects << " objects";
}

void settleDeletions()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // processEvents can leave deferred deletions posted at this loop level, so they are sent
        // by type; later rounds catch what destructors post in turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace pindra::test
