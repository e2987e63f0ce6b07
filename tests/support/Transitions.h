#pragma once

// Stepping animations by hand, so a test reads the state a transition comes
// to rest in without waiting for it (a fixed wait can fall short under load).

#include "ui/Painting.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariantAnimation>

namespace pindra::test {

// Brings every running transition under `root` to its end.
inline void finishTransitions(QObject* root)
{
    for (QVariantAnimation* run : root->findChildren<QVariantAnimation*>()) {
        if (run->state() == QAbstractAnimation::Running && run->duration() >= 0)
            run->setCurrentTime(run->duration());
    }
    for (Transition* transition : root->findChildren<Transition*>())
        transition->finish();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace pindra::test
