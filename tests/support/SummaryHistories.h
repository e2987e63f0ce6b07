#pragma once

#include "core/ClipboardItem.h"
#include "platform/Date.h"

#include <QList>
#include <QStringList>
#include <QUuid>

namespace pindra::test {

// Histories whose applications and tags change from one to the next, and the
// words whose suggestions and typed app filters read them: a search field
// that keeps what it read of the history must follow every change.
struct SummaryHistories {
    static ClipboardItem from(const QString& text, const QString& app, const QStringList& tags, double time)
    {
        ClipboardItem item;
        item.content = text;
        item.timestamp = Date::fromReferenceSeconds(time);
        item.sourceAppName = app;
        for (const QString& name : tags)
            item.tags.append(ClipTag{QUuid::createUuid(), name, QStringLiteral("ff0000")});
        return item;
    }

    static QList<QList<ClipboardItem>> histories()
    {
        return {
            {from("mail one", "Thunderbird", {"Travel"}, 500),
             from("mail two", "Thunderbird", {"tRAVEL", "Taxes"}, 400), from("ls -la", "Terminal", {}, 300)},
            {from("new files", "Thunar", {"Tickets"}, 600), from("mail one", "Thunderbird", {"Travel"}, 500),
             from("ls -la", "Terminal", {}, 300)},
            {from("ls -la", "Terminal", {"Taxes"}, 300)},
        };
    }

    // Words typed into the field, each completed from the history's
    // applications, tags or texts.
    static QStringList typed() { return {"th", "te", "ta", "tic", "app:th", "tag:t", "thunderbird"}; }
    // Typed app filters, each naming an application of every history.
    static QStringList appWords() { return {"app:thunderb", "app:thu", "app:te"}; }
};

} // namespace pindra::test
