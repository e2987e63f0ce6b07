#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

namespace pindra::test {

// Collects the Qt log messages written while it lives, in place of the
// previous handler, which it puts back on destruction. One at a time.
class LogCapture {
public:
    struct Entry {
        QtMsgType type;
        QString category;
        QString message;
    };

    LogCapture()
    {
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        current() = this;
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Entry> entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }

    // The entries of one category, e.g. "com.pindra.app".
    QList<Entry> entries(const QString& category) const
    {
        QList<Entry> matching;
        for (const Entry& entry : entries()) {
            if (entry.category == category)
                matching.append(entry);
        }
        return matching;
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (LogCapture* capture = current()) {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_entries.append({type, QString::fromUtf8(context.category), message});
        }
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};

} // namespace pindra::test
