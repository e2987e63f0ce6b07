#pragma once

#include "core/PrivacySettings.h"
#include "support/HistoryFixture.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/fake/FakeWorkspace.h"

#include <QCoreApplication>
#include <QMimeData>

#include <functional>

namespace pindra::test {

// Rules by application, answering what capture asks.
class FakeAppRules final : public AppRuleLookup {
public:
    struct Rule {
        bool skipImages = false;
        bool cleanLinks = false;
        bool keepPrivate = false;
        bool autoPin = false;
        std::optional<QString> tag;
        std::optional<QUuid> boardID;
    };
    QHash<QString, Rule> rules;
    mutable QStringList applied; // contents of the clips a rule was applied to

    std::optional<qint64> eraseAfterMinutes(const QString&) const override { return std::nullopt; }
    bool skipsImages(const std::optional<QString>& id) const override { return id && rules.value(*id).skipImages; }
    bool cleansLinks(const std::optional<QString>& id) const override { return id && rules.value(*id).cleanLinks; }
    void applyRule(ClipboardItem& item, const QList<ClipboardCollection>& collections) const override
    {
        applied << item.content;
        if (!item.sourceAppBundleID || !rules.contains(*item.sourceAppBundleID))
            return;
        const Rule& rule = rules[*item.sourceAppBundleID];
        if (rule.keepPrivate)
            item.isSensitive = true;
        if (rule.autoPin)
            item.isPinned = true;
        if (rule.tag)
            item.tags.append(ClipTag{QUuid::createUuid(), *rule.tag, QStringLiteral("6B7280")});
        if (rule.boardID && !item.collectionID
            && std::any_of(collections.cbegin(), collections.cend(),
                           [&](const ClipboardCollection& b) { return b.id == *rule.boardID; }))
            item.collectionID = rule.boardID;
    }
};

// Kept formats: whatever rich type is on the clipboard, recorded per clip.
class FakeFormatting final : public ClipFormattingStore {
public:
    QHash<QUuid, ClipFlavors> saved;
    QList<QUuid> removed;

    std::optional<ClipFlavors> captureClipFormatting(const Pasteboard& pasteboard) override
    {
        ClipFlavors flavors;
        for (const QString& type : {QStringLiteral("text/html"), QStringLiteral("text/rtf")}) {
            if (const QByteArray bytes = pasteboard.data(type); !bytes.isEmpty())
                flavors.insert(type, bytes);
        }
        return flavors.isEmpty() ? std::nullopt : std::optional(flavors);
    }
    void saveClipFormatting(const ClipFlavors& flavors, const QUuid& id) override { saved.insert(id, flavors); }
    std::optional<QString> formattingLabel(const ClipFlavors& flavors) const override
    {
        return flavors.contains(QStringLiteral("text/rtf")) ? QStringLiteral("Rich Text") : QStringLiteral("HTML");
    }
    void removeClipFormatting(const QUuid& id) override { removed.append(id); }
};

// Answers source look-ups when the test says so.
class FakeClipSources final : public ClipSourceResolving {
public:
    struct Request {
        std::optional<RunningApplication> app;
        std::function<void(const std::optional<ClipSource>&)> completion;
    };
    QList<Request> requests;
    void resolveClipSource(const std::optional<RunningApplication>& app,
                           std::function<void(const std::optional<ClipSource>&)> completion) override
    {
        requests.append({app, std::move(completion)});
    }
};

// Page metadata handed out when the test answers a request.
class FakeLinkMetadata final : public LinkMetadataSource {
public:
    struct Request {
        QString linkText;
        std::function<void(const std::optional<LinkMetadata>&)> completion;
    };
    QList<Request> requests;
    void fetchLinkMetadata(const QString& linkText,
                           std::function<void(const std::optional<LinkMetadata>&)> completion) override
    {
        requests.append({linkText, std::move(completion)});
    }
    void answer(const std::optional<LinkMetadata>& metadata)
    {
        auto request = requests.takeFirst();
        request.completion(metadata);
    }
};

// A history store watching the in-memory clipboard, with a fake desktop and
// fakes of every neighbour capture calls.
class CaptureFixture : public HistoryFixture {
public:
    FakeWorkspace workspace;
    FakeTextRecognizer recognizer;
    TextRecognizer* textRecognizer = &recognizer;
    FakeAppRules rules;
    FakeFormatting formatting;
    FakeClipSources sources;
    FakeLinkMetadata linkMetadata;
    std::unique_ptr<ClipboardManager> manager;

    void SetUp() override
    {
        workspace.front = fakeApplication(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
        // Capture reads these switches; tests turn them on where they matter.
        preferences.setValue(QLatin1String(PrivacySettings::kCleanLinksKey), false);
        preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), false);
        preferences.setValue(QLatin1String(PrivacySettings::kRecordClipSourcesKey), false);
    }

    void start()
    {
        manager.reset();
        HistoryServices services = recorder.services();
        services.appRules = &rules;
        services.formatting = &formatting;
        services.clipSources = &sources;
        services.linkMetadata = &linkMetadata;
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, executor, notifications, dataHome(), services, &pasteboard,
            &sounds, &authenticator, &sessionEvents, nullptr, &workspace, textRecognizer});
    }

    // Runs the queued steps of capture, after the classifier's.
    void settle()
    {
        if (manager)
            manager->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
    }
    void poll()
    {
        manager->checkPasteboard();
        settle();
    }
    void copyAndPoll(const QString& text)
    {
        pasteboard.copyString(text);
        poll();
    }
    void copyFiles(const QStringList& paths)
    {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        pasteboard.copy(std::move(mime));
    }
    void copyImage(const QImage& image, const QString& text = {})
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setImageData(image);
        if (!text.isEmpty())
            mime->setText(text);
        pasteboard.copy(std::move(mime));
    }
    QStringList contents() const { return HistoryFixture::contents(manager->items()); }
    const ClipboardItem& first() const { return manager->items().first(); }
    const ClipboardItem* find(const QString& content) const
    {
        for (const auto& item : manager->items()) {
            if (item.content == content)
                return &item;
        }
        return nullptr;
    }

    static QImage picture(QRgb colour = qRgb(10, 120, 200))
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

} // namespace pindra::test
