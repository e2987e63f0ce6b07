/*
 * Builds what the popup model's tests stand on: real stores over fake services, and a log in place
 * of the popup's host. SetUp makes the manager first, because the rule store is built on it, and
 * TearDown releases the stores in the opposite order. A test fills the stores, calls makeModel for
 * a model that has already appeared, drives it, and reads the log to see what would have been
 * pasted or opened. Models refer to the stores and the log, so they must be gone before TearDown
 * runs.
 */
#pragma once

#include "core/PrivacySettings.h"
#include "panels/cursor/CursorPasteModel.h"
#include "paste/AppRuleStore.h"
#include "snippets/SnippetStore.h"
#include "support/HistoryFixture.h"

#include <QDir>

#include <memory>

namespace pindra::test {

// What the popup handed to its host, one line per call.
struct CallbackLog {
    QStringList calls;
    QList<ClipboardItem> stacked;
    QString text;
    int caretOffset = -1;

    // The lambdas capture this, so the log must stay at its address and outlive each model that
    // was given them. Without a dashboard, onOpenDashboard is left unassigned, which lets a test
    // cover a host that offers none.
    CursorPasteModel::Callbacks callbacks(bool withDashboard = true)
    {
        CursorPasteModel::Callbacks c;
        c.onSelect = [this](const ClipboardItem& item, bool plain) {
            calls << QStringLiteral("select %1%2").arg(item.content, plain ? QStringLiteral(" plain") : QString());
        };
        // The separator is logged by its raw value, so two clips with a new line read "stack 2
        // newLine".
        c.onPasteStack = [this](const QList<ClipboardItem>& items, StackSeparator separator) {
            stacked = items;
            calls << QStringLiteral("stack %1 %2").arg(items.size()).arg(rawValue(separator));
        };
        c.onPasteText = [this](const QString& t, int offset) {
            text = t;
            caretOffset = offset;
            calls << QStringLiteral("text");
        };
        c.onOpenSource = [this](const ClipboardItem& item) { calls << "source " + item.content; };
        if (withDashboard)
            c.onOpenDashboard = [this] { calls << QStringLiteral("dashboard"); };
        c.onCancel = [this] { calls << QStringLiteral("cancel"); };
        return c;
    }
};

// A history, snippets and rules over fakes, and the popup's model on them.
class CursorFixture : public HistoryFixture {
public:
    std::unique_ptr<ClipboardManager> manager;
    std::unique_ptr<SnippetStore> snippets;
    std::unique_ptr<AppRuleStore> rules;
    PrivacySettings privacySettings{preferences};
    CallbackLog log;
    // Passed on when makeModel builds the services, so a test sets it before making the model.
    std::function<bool(const ClipboardItem&)> canOpenSource;

    void SetUp() override
    {
        manager = makeManager();
        // The folder has to exist before the snippet store is given its path.
        QDir().mkpath(storeFolder());
        snippets = std::make_unique<SnippetStore>(
            SnippetStore::Dependencies{preferences, secureStore, scheduler, executor, clock, storeFolder()});
        rules = std::make_unique<AppRuleStore>(preferences, *manager);
    }

    void TearDown() override
    {
        // The rule store was built on *manager, so it goes before the manager does.
        rules.reset();
        snippets.reset();
        manager.reset();
    }

    // Each call gives an independent model over the same stores and the same log, so two models in
    // one test can be compared.
    std::unique_ptr<CursorPasteModel> makeModel(std::optional<RunningApplication> target = std::nullopt,
                                                bool withDashboard = true)
    {
        auto model = std::make_unique<CursorPasteModel>(
            *manager, *snippets, *rules, std::move(target), log.callbacks(withDashboard),
            CursorPasteModel::Services{preferences, pasteboard, scheduler, clock, canOpenSource});
        model->appear();
        return model;
    }

    static ClipboardItem typed(const QString& content, ClipboardType type, double time)
    {
        ClipboardItem item = clip(content, time);
        item.type = type;
        return item;
    }

    static Snippet snippet(const QString& name, const QString& abbreviation, const QString& content)
    {
        Snippet s;
        s.name = name;
        s.abbreviation = abbreviation;
        s.content = content;
        return s;
    }

    static QStringList snippetNames(const QList<Snippet>& list)
    {
        QStringList names;
        for (const Snippet& s : list)
            names << s.name;
        return names;
    }

    // The defaults describe a board the popup offers: shown there and not locked.
    static ClipboardCollection board(const QString& name, bool inPopup = true, bool locked = false)
    {
        ClipboardCollection b;
        b.name = name;
        b.icon = QStringLiteral("star.fill");
        b.colorHex = QStringLiteral("F59E0B");
        b.showInPopup = inPopup;
        b.isLocked = locked;
        return b;
    }
};

} // namespace pindra::test
