/*
 * Answers desktop queries from public fields and records what callers ask for. A successful
 * activate() feeds the next frontmostApplication(), while the running list stays as the test set
 * it.
 */
#pragma once

#include "platform/Workspace.h"

namespace pindra {

// A desktop whose applications the test sets.
class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override
    {
        ++frontQueries;
        return front;
    }
    QList<RunningApplication> runningApplications() const override { return running; }
    bool activate(const RunningApplication& application) override
    {
        // Recorded before the check, so refused activations are listed too.
        activated.append(application);
        if (!canActivate)
            return false;
        front = application;
        return true;
    }
    bool canHideOthers() const override { return hidesOthers; }
    bool hideOthers() override
    {
        // Counts calls, including those answered with false.
        ++othersHidden;
        return hidesOthers;
    }

    std::optional<RunningApplication> front;
    QList<RunningApplication> running;
    QList<RunningApplication> activated;
    bool canActivate = true;
    bool hidesOthers = false;
    int othersHidden = 0;
    mutable int frontQueries = 0;
};

// An application as the fake desktop reports it.
inline RunningApplication fakeApplication(const QString& bundleID, const QString& name, bool regular = true)
{
    // The process and window ids stay 0, so two results with the same arguments compare equal.
    RunningApplication app;
    app.bundleIdentifier = bundleID;
    app.localizedName = name;
    app.isRegular = regular;
    return app;
}

} // namespace pindra
