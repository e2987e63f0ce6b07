#pragma once

// The actions on selected text as a desktop key runs them: the application's
// objects on the session bus over a real clipboard and real keys, each
// action called by the line the settings give for it, run by a shell. The
// desktop's tests say how a text is selected in their target window and
// read the target and the clipboard back.

#include "app/AppBusService.h"
#include "paste/ClipCopier.h"
#include "paste/PasteEngine.h"
#include "platform/QtScheduler.h"
#include "shell/CompositorBindings.h"
#include "support/CaptureHistory.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pindra::test {

using namespace Qt::StringLiterals;

class SelectionServicesDesktop {
public:
    virtual ~SelectionServicesDesktop() = default;
    // The target window shows `before`, `selected` and `after`, with
    // `selected` selected, and the test's own client makes `selected` the
    // primary selection; an empty `selected`: nothing is.
    virtual ::testing::AssertionResult select(const QString& before, const QString& selected, const QString& after) = 0;
    // The target's text now.
    virtual QString targetText() = 0;
    // The clipboard's text as another client reads it.
    virtual std::optional<QString> clipboardText() = 0;
    // Another client copies `text`.
    virtual ::testing::AssertionResult copy(const QString& text) = 0;
};

class SelectionServicesFixture : protected CaptureHistory {
protected:
    static constexpr int kWaitMs = 10000;

    class NoConfirmation final : public IntentConfirmation {
        void confirm(const QString&, std::function<void(bool)> answer) override { answer(false); }
    };

    // The history, the paste engine and the bus objects over the
    // desktop's clipboard and keys.
    ::testing::AssertionResult startServices(Pasteboard& pasteboard, KeyInjector& keys)
    {
        startCapture(pasteboard);
        // Only what the actions hand in becomes a clip, not the test's copies.
        manager->pause();
        ClipboardManager::setShared(manager.get());
        m_copier = std::make_unique<ClipCopier>(
            ClipCopier::Dependencies{*manager, pasteboard, preferences, secureStore, nullptr});
        PasteEngine::Dependencies deps{m_copier.get(), pasteboard, preferences, keys, m_pasteScheduler};
        deps.showNotice = [this](const QString& text) { notices << text; };
        m_engine = std::make_unique<PasteEngine>(std::move(deps));
        PasteEngine::setShared(m_engine.get());
        m_bus = std::make_unique<AppBusService>(notifications, m_confirmation, &pasteboard);
        if (!m_bus->registerOn(QDBusConnection::sessionBus()))
            return ::testing::AssertionFailure() << "the services could not take their name on the session bus";
        return ::testing::AssertionSuccess();
    }

    void stopServices()
    {
        m_bus.reset();
        PasteEngine::setShared(nullptr);
        m_engine.reset();
        m_copier.reset();
        ClipboardManager::setShared(nullptr);
        manager.reset();
    }

    // Runs the settings' line of the action (`index` in their order), with
    // `text` in place of the empty text when one is given; its output, or
    // none when it failed.
    static std::optional<QString> runAction(qsizetype index, const std::optional<QString>& text = std::nullopt)
    {
        QString command = compositor_bindings::serviceActions().at(index).command;
        QStringList arguments{QStringLiteral("-c")};
        if (text) {
            EXPECT_TRUE(command.endsWith(QStringLiteral(" ''")));
            command.chop(3);
            arguments << command + QStringLiteral(" \"$1\"") << QStringLiteral("sh") << *text;
        } else {
            arguments << command;
        }
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), arguments);
        // This thread answers the call: the event loop runs while it waits.
        if (!QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, kWaitMs)) {
            shell.kill();
            shell.waitForFinished();
            ADD_FAILURE() << "the action's line did not finish";
            return std::nullopt;
        }
        if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
            ADD_FAILURE() << "the action's line failed: " << shell.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    }

    // Each action with and without a text, on what the desktop selected.
    void runTable(SelectionServicesDesktop& desktop)
    {
        enum Action : qsizetype { save = 0, clean = 2 };
        const QString link = QStringLiteral("https://example.com/page?utm_source=news&id=7&fbclid=abc");
        const QString cleaned = QStringLiteral("https://example.com/page?id=7");
        const QString copied = QStringLiteral("copied before");
        struct Case {
            const char* name;
            Action action;
            std::optional<QString> given;
            QString before, selected, after;
            QString reply; // gdbus's print of the answer
            QStringList clips; // the history afterwards
            QString target; // the target's text afterwards
            QString clipboard; // the clipboard afterwards
        };
        const QList<Case> cases{
            {"save, selection",
             save,
             {},
             "see ",
             "picked on screen",
             " here",
             "()",
             {"picked on screen"},
             "see picked on screen here",
             copied},
            {"save, given",
             save,
             QStringLiteral("handed in"),
             "",
             "picked on screen",
             "",
             "()",
             {"handed in"},
             "picked on screen",
             copied},
            {"save, nothing selected", save, {}, "typed", "", "", "()", {}, "typed", copied},
            {"clean, selected link",
             clean,
             {},
             "see ",
             link,
             " now",
             "('" + cleaned + "',)",
             {},
             "see " + cleaned + " now",
             cleaned},
            {"clean, given link", clean, link, "", link, "", "('" + cleaned + "',)", {}, link, copied},
            {"clean, plain word", clean, {}, "a ", "word", "", "('word',)", {}, "a word", copied},
            {"clean, nothing selected", clean, {}, "typed", "", "", "('',)", {}, "typed", copied},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            manager->setItems({});
            ASSERT_TRUE(desktop.copy(copied));
            ASSERT_TRUE(desktop.select(c.before, c.selected, c.after));
            EXPECT_EQ(runAction(c.action, c.given).value_or(u"<failed>"_s).toStdString(), c.reply.toStdString());
            EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.targetText() == c.target; }, kWaitMs))
                << desktop.targetText().toStdString();
            manager->waitForBackgroundWork();
            QCoreApplication::sendPostedEvents();
            QStringList clips;
            for (const ClipboardItem& item : manager->items())
                clips << item.content;
            EXPECT_EQ(clips.join(u'|').toStdString(), c.clips.join(u'|').toStdString());
            EXPECT_EQ(desktop.clipboardText().value_or(u"<none>"_s).toStdString(), c.clipboard.toStdString());
            // The paste key went only where something was replaced.
            QTest::qWait(300);
            EXPECT_EQ(desktop.targetText().toStdString(), c.target.toStdString());
        }
        EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();
    }

    QStringList notices;

private:
    QtScheduler m_pasteScheduler;
    NoConfirmation m_confirmation;
    std::unique_ptr<ClipCopier> m_copier;
    std::unique_ptr<PasteEngine> m_engine;
    std::unique_ptr<AppBusService> m_bus;
};

} // namespace pindra::test
