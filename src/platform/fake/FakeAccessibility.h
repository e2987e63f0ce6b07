/*
 * Plays the desktop's accessibility tree from public fields: a test fills in elements, registers
 * them by process id, and callers go from application() to focus, windows and children. Reads are
 * const, so the counters and logs they update are mutable. Accepted requests for a fuller tree
 * leave flags that can change which element focusedElement() returns. The mutex covers only the
 * log of asking threads.
 */
#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QThread>

#include <mutex>
#include <optional>

namespace pindra {

// An element whose answers the test sets; unset answers are none.
class FakeAccessibleElement final : public AccessibleElement {
public:
    AccessibleElementPtr focusedElement() const override
    {
        ++focusReads;
        // With focusAfterEnhancing left null, focused is returned even after an accepted request,
        // so a test without a fuller tree sets just one field.
        return focusAfterEnhancing && enhanced() ? focusAfterEnhancing : focused;
    }
    AccessibleElementPtr focusedWindow() const override { return window; }
    AccessibleElementPtr mainWindow() const override { return main; }
    std::optional<TextRange> selectedTextRange() const override { return selection; }
    std::optional<QRectF> boundsForRange(const TextRange& range) const override
    {
        // Logged before the lookup, so ranges that have no bounds are recorded too.
        boundsAsked.append(range);
        // The key is the exact pair: bounds stored for location 3, length 2 do not answer for
        // location 3, length 1.
        const auto it = bounds.find({range.location, range.length});
        if (it == bounds.end())
            return std::nullopt;
        return *it;
    }
    std::optional<QRectF> boundsForRangeInWindow(const TextRange& range) const override
    {
        const auto it = boundsInWindow.find({range.location, range.length});
        if (it == boundsInWindow.end())
            return std::nullopt;
        return *it;
    }
    std::optional<QPointF> position() const override { return pos; }
    std::optional<QSizeF> size() const override { return extent; }
    std::optional<QString> title() const override { return titleText; }
    std::optional<QString> document() const override { return documentText; }
    std::optional<AccessibleRole> role() const override
    {
        ++roleReads;
        return roleValue;
    }
    std::optional<QString> url() const override { return urlText; }
    std::optional<QList<AccessibleElementPtr>> children() const override { return childList; }
    bool setManualAccessibility() override
    {
        ++manualRequests;
        // Assigned anew by each request, so one refused later clears the flag an earlier accepted
        // one had set.
        manualSet = manualAccepted;
        return manualAccepted;
    }
    bool setEnhancedUserInterface() override
    {
        ++enhancedRequests;
        enhancedSet = enhancedAccepted;
        return enhancedAccepted;
    }
    // Either accepted request is enough to switch the focus.
    bool enhanced() const { return manualSet || enhancedSet; }

    AccessibleElementPtr focused;
    // What the focus reads as once the fuller tree was asked for.
    AccessibleElementPtr focusAfterEnhancing;
    AccessibleElementPtr window;
    AccessibleElementPtr main;
    std::optional<TextRange> selection;
    QMap<std::pair<qint64, qint64>, QRectF> bounds;
    // Relative to the element's window.
    QMap<std::pair<qint64, qint64>, QRectF> boundsInWindow;
    std::optional<QPointF> pos;
    std::optional<QSizeF> extent;
    std::optional<QString> titleText;
    std::optional<QString> documentText;
    std::optional<AccessibleRole> roleValue;
    std::optional<QString> urlText;
    std::optional<QList<AccessibleElementPtr>> childList;
    bool manualAccepted = false;
    bool enhancedAccepted = false;
    bool manualSet = false;
    bool enhancedSet = false;
    int manualRequests = 0;
    int enhancedRequests = 0;
    mutable int focusReads = 0;
    mutable int roleReads = 0;
    mutable QList<TextRange> boundsAsked;
};

// A desktop of applications the test registers by process id.
class FakeAccessibility final : public Accessibility {
public:
    bool isTrusted() const override
    {
        ++trustChecks;
        noteThread();
        return trusted;
    }
    AccessibleElementPtr application(qint64 processID, double timeoutSeconds) override
    {
        lastTimeout = timeoutSeconds;
        ++applicationLookups;
        noteThread();
        // An unregistered process id yields a null element, after the lookup has been counted.
        return applications.value(processID);
    }

    // How many questions the given thread asked; all threads' without one.
    int asked(std::optional<Qt::HANDLE> thread = std::nullopt) const
    {
        std::lock_guard lock(m_threadsMutex);
        // The log has one entry per question, so a thread that called isTrusted() twice and
        // application() once counts as 3.
        return int(thread ? m_threads.count(*thread) : m_threads.size());
    }

    bool trusted = true;
    QHash<qint64, std::shared_ptr<FakeAccessibleElement>> applications;
    double lastTimeout = 0;
    mutable int trustChecks = 0; // each a round trip to the bus on the desktop
    int applicationLookups = 0; // each a round trip per application on the bus

private:
    void noteThread() const
    {
        // Questions may come from several threads at once; asked() reads the list under the same
        // lock.
        std::lock_guard lock(m_threadsMutex);
        m_threads.append(QThread::currentThreadId());
    }

    mutable std::mutex m_threadsMutex;
    mutable QList<Qt::HANDLE> m_threads;
};

} // namespace pindra
