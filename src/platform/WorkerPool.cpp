#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace pindra {

QThreadPool& workerPool()
{
    static QThreadPool* pool = [] {
        auto* workers = new QThreadPool;
        workers->setObjectName(QStringLiteral("pindra workers"));
        // Tasks still running when the application ends finish before it
        // goes, as the global pool's do.
        qAddPostRoutine([] { workerPool().waitForDone(); });
        return workers;
    }();
    return *pool;
}

} // namespace pindra
