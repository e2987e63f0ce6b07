#pragma once

#include <QObject>

#include <iosfwd>

namespace pindra::test {

// Counts the QObjects alive in the process while it exists, those no widget
// owns (a layout never added anywhere) included, through Qt's object hooks
// that debugging tools use. One counter at a time.
class LiveObjects {
public:
    LiveObjects();
    ~LiveObjects();
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;

    // Objects made since this counter began, less those destroyed since.
    qint64 count() const;
};

// What a page holds and what the process holds, to compare between repeats
// of the same work: a leak grows one of them on every repeat.
struct ObjectCensus {
    qsizetype childObjects = 0; // every descendant of the page
    qsizetype childLayouts = 0;
    qsizetype widgets = 0; // every widget of the application, owned or not
    qint64 objects = 0; // every QObject counted by `LiveObjects`

    static ObjectCensus take(const QObject& page, const LiveObjects& live);
    bool operator==(const ObjectCensus&) const = default;
};
void PrintTo(const ObjectCensus& census, std::ostream* out);

// Runs deferred deletions so objects handed to deleteLater are counted gone.
void settleDeletions();

} // namespace pindra::test
