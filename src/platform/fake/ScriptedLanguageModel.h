#pragma once

#include "platform/LanguageModel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <deque>
#include <utility>
#include <vector>

namespace pindra {

// A language model that answers from a script. Every request is recorded;
// answers and errors are handed out in the order they were scripted. While
// holding, requests wait until the test releases them; otherwise the answer
// arrives through the event loop, like a real model's.
class ScriptedLanguageModel final : public LanguageModel {
public:
    struct Request {
        QString instructions;
        QString prompt;
    };

    static constexpr const char* kErrorDomain = "ScriptedLanguageModel";
    static constexpr int kNoScriptCode = 1;

    Availability availability() const override { return m_availability; }

    void respond(const QString& instructions, const QString& prompt, Completion done) override
    {
        m_requests.push_back({instructions, prompt});
        if (m_holding) {
            m_waiting.push_back(std::move(done));
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done), result = nextResult()] { done(result); },
            Qt::QueuedConnection);
    }

    void setAvailability(Availability availability) { m_availability = availability; }
    void answer(const QString& text) { m_script.emplace_back(text); }
    void fail(const Error& error) { m_script.emplace_back(error); }
    void setHolding(bool holding) { m_holding = holding; }

    // Answers the oldest waiting request now, with the next scripted result.
    void releaseNext()
    {
        if (m_waiting.empty())
            return;
        Completion done = std::move(m_waiting.front());
        m_waiting.pop_front();
        done(nextResult());
    }

    const std::vector<Request>& requests() const { return m_requests; }
    int waitingCount() const { return int(m_waiting.size()); }

private:
    Result<QString> nextResult()
    {
        if (m_script.empty())
            return Error{QString::fromLatin1(kErrorDomain), kNoScriptCode, QStringLiteral("No scripted answer left.")};
        Result<QString> result = std::move(m_script.front());
        m_script.pop_front();
        return result;
    }

    Availability m_availability = Availability::available;
    bool m_holding = false;
    std::deque<Result<QString>> m_script;
    std::deque<Completion> m_waiting;
    std::vector<Request> m_requests;
};

} // namespace pindra
