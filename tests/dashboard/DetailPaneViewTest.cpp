// The detail pane offscreen: its sections and slots, closing, the link card
// and its preview task, the buttons that open addresses, masking to the eye
// and to assistive technology, and its pictures in build/gallery.

#include "support/HistoryFixture.h"

#include "content/views/LinkCardView.h"
#include "core/PrivacySettings.h"
#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/MainDashboardView.h"
#include "dashboard/views/detail/DetailPaneView.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "shell/InstalledApps.h"
#include "ui/AppearancePalette.h"
#include "ui/ClampedText.h"
#include "ui/DSButtons.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"

#include <QAccessible>
#include <QBuffer>
#include <QPainter>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#ifndef PINDRA_GALLERY_DIR
#define PINDRA_GALLERY_DIR "gallery"
#endif

using namespace pindra;
using namespace pindra::test;

namespace {

// Link pages answer when the test says so.
class ManualLinkSource final : public LinkMetadataSource {
public:
    QStringList asked;
    std::function<void(const std::optional<LinkMetadata>&)> pending;

    void fetchLinkMetadata(const QString& linkText,
                           std::function<void(const std::optional<LinkMetadata>&)> completion) override
    {
        asked << linkText;
        pending = std::move(completion);
    }
};

// The detail column's look: the pane on the Clips column's fill.
class Column : public QWidget {
public:
    explicit Column(QWidget* pane)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pane);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color(Color::rgb(249, 250, 251), Color::rgb(20, 20, 22)).resolved(this));
    }
};

class DetailPaneViewTest : public HistoryFixture {
protected:
    PrivacySettings privacySettings{preferences};
    ManualLinkSource links;
    std::unique_ptr<ClipboardManager> manager = makeDetailManager();
    std::unique_ptr<MainDashboardModel> dashboard = std::make_unique<MainDashboardModel>(
        MainDashboardModel::Dependencies{*manager, preferences, clock, scheduler, &notifications, nullptr});
    DesktopEntryIndex entries{QStringList(), QString()};
    AppIconProvider icons{entries};
    QStringList opened;
    QStringList copied;
    bool sourceOpens = true;
    DetailPaneSlots slots;
    std::unique_ptr<QWidget> host;
    DetailPaneView* pane = nullptr;

    std::unique_ptr<ClipboardManager> makeDetailManager()
    {
        privacySettings.setHideSensitiveClips(true);
        privacy = &privacySettings;
        HistoryServices services = recorder.services();
        services.linkMetadata = &links;
        return std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, executor, notifications, dataHome(), services, &pasteboard,
            &sounds, &authenticator, &sessionEvents, privacy});
    }

    void TearDown() override
    {
        host.reset();
        QCoreApplication::processEvents();
    }

    ClipboardItem item(const QString& content, ClipboardType type = ClipboardType::text, double age = 300)
    {
        ClipboardItem clip;
        clip.content = content;
        clip.type = type;
        clip.timestamp = clock.now().addingSeconds(-age);
        return clip;
    }

    // Puts the clip into the history and shows its pane.
    DetailPaneView* show(const ClipboardItem& clip, const QString& appearance = lightAppearanceName)
    {
        QList<ClipboardItem> items = manager->items();
        items.prepend(clip);
        manager->setItems(items);
        DetailPaneActions actions;
        actions.openURL = [this](const QString& address) { opened << address; };
        actions.copyText = [this](const QString& text) { copied << text; };
        actions.copyColorHex = [this](const ClipboardItem& clip) { copied << clip.content; };
        actions.canOpenClipSource = [this](const ClipboardItem&) { return sourceOpens; };
        actions.openClipSource = [this](const ClipboardItem& clip) { opened << "source " + clip.content; };
        actions.clipSourceLabel = [](const ClipboardItem& clip) -> std::optional<QString> {
            return clip.sourceURL ? std::optional<QString>(QUrl(*clip.sourceURL).host()) : std::nullopt;
        };
        host.reset();
        pane = new DetailPaneView({*manager, *dashboard, icons, clock, &privacySettings, actions, slots}, clip);
        auto* column = new Column(pane);
        host.reset(column);
        setWidgetAppearance(*column, appearance);
        column->setAttribute(Qt::WA_DontShowOnScreen);
        column->setFixedWidth(340);
        column->show();
        settle();
        return pane;
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (host)
            host->resize(340, std::max(host->sizeHint().height(), host->heightForWidth(340)));
        QCoreApplication::processEvents();
    }

    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }

    // Every name, value and description assistive technology can read in
    // the pane, hidden parts included.
    static QStringList accessibleTexts(QAccessibleInterface* node)
    {
        QStringList texts;
        if (!node)
            return texts;
        for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
            texts << node->text(kind);
        for (int i = 0; i < node->childCount(); ++i)
            texts << accessibleTexts(node->child(i));
        return texts;
    }
    QString everythingReadable() const
    {
        return accessibleTexts(QAccessible::queryAccessibleInterface(pane)).join(u'\n');
    }

    void picture(const QString& name)
    {
        QDir().mkpath(PINDRA_GALLERY_DIR);
        const QString path = QStringLiteral(PINDRA_GALLERY_DIR "/detail-") + name + ".png";
        QTest::qWait(250);
        settle();
        EXPECT_TRUE(host->grab().save(path)) << path.toStdString();
    }

    QByteArray pngBytes(const QSize& size, const QColor& color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 6));
        painter.drawLine(0, size.height(), size.width(), 0);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

TEST_F(DetailPaneViewTest, SectionsPerKindWithTheSlotsInTheirPlaces)
{
    using S = DetailSection;
    EXPECT_EQ(show(item("Quarterly report draft"))->sections(), (QList<S>{S::header, S::content, S::information}));

    QList<QString> made;
    auto factory = [&made](const QString& name) {
        return [&made, name](const ClipboardItem& clip, MainDashboardModel&) -> QWidget* {
            made << name + " " + clip.content;
            auto* label = new QLabel(name);
            label->setObjectName(name);
            return label;
        };
    };
    slots.actionRow = factory("row");
    slots.actions = factory("actions");
    slots.board = factory("board");
    slots.tags = factory("tags");
    ClipboardItem code = item("let total = 1\nprint(total)", ClipboardType::code);
    code.sourceTitle = "main.swift";
    show(code);
    EXPECT_EQ(pane->sections(), (QList<S>{S::header, S::actionRow, S::sourceCard, S::preview, S::actions, S::board,
                                          S::tags, S::content, S::information}));
    EXPECT_EQ(made, (QStringList{"row " + code.content, "actions " + code.content, "board " + code.content,
                                 "tags " + code.content}));
    // Laid out in that order, top to bottom.
    int previous = -1;
    for (const S section : pane->sections()) {
        const int top = pane->section(section)->mapTo(pane, QPoint()).y();
        EXPECT_GT(top, previous);
        previous = top;
    }
}

TEST_F(DetailPaneViewTest, TheKindViewsComeFromTheirSlotsWhenGiven)
{
    QTemporaryDir files;
    const QString png = files.filePath("a.png");
    {
        QFile file(png);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(QSize(40, 20), Qt::red));
    }
    auto named = [](const QString& name) {
        auto* label = new QLabel(name);
        label->setObjectName(name);
        return label;
    };
    slots.emailSection = [&](const QString& address, const QString& domain) -> QWidget* {
        return named("email " + address + " " + domain);
    };
    slots.colorFormatRow = [&](const ClipboardItem& clip, MainDashboardModel&) -> QWidget* {
        return named("row " + clip.content);
    };
    slots.imagePreviewWithText = [&](const ClipboardItem& clip, MainDashboardModel&) -> QWidget* {
        return named("image " + clip.content);
    };
    slots.fileImagePreview = [&](const QString& path) -> QWidget* { return named("file " + path); };
    const QList<std::pair<ClipboardItem, QString>> cases{
        {item(" ann@example.com "), "email ann@example.com example.com"},
        {item("#10B981", ClipboardType::color), "row #10B981"},
        {storedImage("Scan", 0, pngBytes(QSize(20, 20), Qt::blue)), "image Scan"},
        {item(png, ClipboardType::file), "file " + png},
    };
    for (const auto& [clip, name] : cases) {
        show(clip);
        auto* given = pane->section(DetailSection::preview)->findChild<QLabel*>(name);
        ASSERT_NE(given, nullptr) << name.toStdString();
        EXPECT_TRUE(given->isVisible()) << name.toStdString();
    }
}

TEST_F(DetailPaneViewTest, ATallCodePreviewShowsItsFirstLinesWithNoGapAndLeavesTheWheelToThePane)
{
    QString lines = QString("let wide = 1; ").repeated(20) + u'\n';
    for (int i = 1; i <= 60; ++i)
        lines += QStringLiteral("let value%1 = %1\n").arg(i);
    ClipboardItem code = item(lines, ClipboardType::code);
    code.language = "swift";
    manager->setItems({code});
    // As the dashboard holds it: in a column that scrolls.
    auto* column = new QScrollArea;
    host.reset(column);
    column->setWidgetResizable(true);
    column->resize(340, 500);
    pane = new DetailPaneView({*manager, *dashboard, icons, clock, &privacySettings, {}, slots}, code);
    column->setWidget(pane);
    column->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(column));
    settle();

    QWidget* preview = pane->section(DetailSection::preview);
    ASSERT_NE(preview, nullptr);
    EXPECT_LE(preview->height(), 180);
    auto* codeView = preview->findChild<QAbstractScrollArea*>();
    ASSERT_NE(codeView, nullptr);
    EXPECT_FALSE(codeView->verticalScrollBar()->isVisible());

    // A turn of the wheel over the preview is left to the pane around it;
    // a sideways one stays with the code.
    const QPointF inside = QRectF(codeView->viewport()->rect()).center();
    QWheelEvent down(inside, codeView->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(codeView->viewport(), &down);
    EXPECT_FALSE(down.isAccepted());
    EXPECT_EQ(codeView->verticalScrollBar()->value(), 0) << "the preview keeps its first lines";
    QWheelEvent sideways(inside, codeView->viewport()->mapToGlobal(inside), QPoint(), QPoint(-120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(codeView->viewport(), &sideways);
    EXPECT_TRUE(sideways.isAccepted());
}

TEST_F(DetailPaneViewTest, ClosingEmptiesTheDetailClipAndKeepsTheMultiSelection)
{
    const ClipboardItem clip = item("close me");
    const ClipboardItem other = item("other");
    manager->setItems({other});
    dashboard->selectedItemID = clip.id;
    dashboard->selectedItemIDs = {clip.id, other.id};
    show(clip);
    EXPECT_EQ(pane->closeButton()->accessibleName(), "Close");
    EXPECT_EQ(pane->closeButton()->toolTip(), "Close details");
    click(pane->closeButton());
    EXPECT_EQ(dashboard->selectedItemID, std::nullopt);
    EXPECT_EQ(dashboard->selectedItemIDs, (QSet<QUuid>{clip.id, other.id}));
}

TEST_F(DetailPaneViewTest, ALinkCardFetchesItsPreviewOnceAndOpensOverHttps)
{
    const ClipboardItem link = item("example.com/docs", ClipboardType::link);
    show(link);
    ASSERT_NE(pane->linkCard(), nullptr);
    EXPECT_EQ(links.asked, QStringList{"example.com/docs"});
    EXPECT_TRUE(manager->inFlightLinkFetches().contains(link.id));
    // The pane redraws in its loading state and starts no second fetch.
    settle();
    EXPECT_EQ(links.asked.size(), 1);

    LinkMetadata metadata;
    metadata.title = "Docs home";
    metadata.summary = "Everything about the product";
    std::exchange(links.pending, nullptr)(metadata);
    settle();
    ASSERT_NE(pane->linkCard(), nullptr);
    EXPECT_EQ(pane->item().extras->linkTitle, "Docs home");
    EXPECT_EQ(pane->linkCard()->accessibleName(), "Link preview: Docs home, example.com");
    EXPECT_EQ(links.asked.size(), 1);

    click(pane->linkCard()->parentWidget());
    EXPECT_EQ(opened, QStringList{"https://example.com/docs"});
    // "Visit Site" opens only what is written as a web address.
    EXPECT_EQ(pane->informationButton(), nullptr);
}

TEST_F(DetailPaneViewTest, WithoutRichPreviewsALinkStartsNoFetch)
{
    privacySettings.setRichLinkPreviewsEnabled(false);
    show(item("https://example.com/a", ClipboardType::link));
    ASSERT_NE(pane->linkCard(), nullptr);
    EXPECT_TRUE(links.asked.isEmpty());
}

TEST_F(DetailPaneViewTest, OtherSchemesGetNoButtonToOpenThem)
{
    show(item("javascript:alert(document.cookie)", ClipboardType::link));
    EXPECT_EQ(pane->informationButton(), nullptr);
    EXPECT_EQ(pane->linkCard(), nullptr);

    show(item(" ann@example.com "));
    ASSERT_NE(pane->informationButton(), nullptr);
    EXPECT_EQ(pane->informationButton()->text(), "Send Email");
    click(pane->informationButton());
    EXPECT_EQ(opened, QStringList{"mailto:ann@example.com"});
}

TEST_F(DetailPaneViewTest, TheSourceCardOffersItsSourceOnlyWhenItCanBeOpened)
{
    ClipboardItem fromPage = item("Copied sentence");
    fromPage.sourceURL = "https://example.com/article";
    fromPage.sourceAppName = "Firefox";
    show(fromPage);
    ASSERT_NE(pane->goToSourceButton(), nullptr);
    EXPECT_EQ(pane->goToSourceButton()->text(), "Go to source");
    click(pane->goToSourceButton());
    EXPECT_EQ(opened, QStringList{"source Copied sentence"});

    ClipboardItem fromDocument = item("Budget line");
    fromDocument.sourceURL = "file:///home/ada/budget.ods";
    show(fromDocument);
    ASSERT_NE(pane->goToSourceButton(), nullptr);
    EXPECT_EQ(pane->goToSourceButton()->text(), "Open");

    sourceOpens = false;
    show(fromPage);
    EXPECT_TRUE(pane->sections().contains(DetailSection::sourceCard));
    EXPECT_EQ(pane->goToSourceButton(), nullptr);
}

TEST_F(DetailPaneViewTest, AMaskedClipExposesOnlyItsMask)
{
    struct Case {
        ClipboardItem clip;
        QStringList secrets;
    };
    ClipboardItem token = item("sk-live-51HvQ2kL9xZ8b7c6d5e4f3g2h1 and more", ClipboardType::text);
    ClipboardItem mail = item("vault@private-bank.example");
    ClipboardItem link = item("https://secret-host.example/reset?token=abc123", ClipboardType::link);
    ClipboardItem code = item("export API_KEY=abcdef123456", ClipboardType::code);
    ClipboardItem file = item("/home/ada/keys/prod-signing.pem", ClipboardType::file);
    ClipboardItem scan = storedImage("Scan", 0, pngBytes(QSize(60, 60), Qt::black));
    scan.extras.edit().extractedText = "ghp_16C7e42F292c6912E7710c838347Ae178B4a";
    const QList<Case> cases{
        {scan, {"ghp_16C7e42F"}},
        {token, {"sk-live", "51HvQ2"}},
        {mail, {"vault", "private-bank"}},
        {link, {"secret-host", "token=abc123"}},
        {code, {"API_KEY", "abcdef123456"}},
        {file, {"prod-signing", "/home/ada/keys"}},
    };
    for (Case c : cases) {
        c.clip.isSensitive = true;
        show(c.clip);
        ASSERT_TRUE(pane->isMasked());
        const QString readable = everythingReadable();
        for (const QString& secret : c.secrets)
            EXPECT_FALSE(readable.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
        EXPECT_TRUE(readable.contains("Show sensitive clip")) << c.clip.content.toStdString();
        for (SensitiveMask* mask : pane->masks())
            EXPECT_TRUE(mask->isMasked());

        // Revealed, the same pane shows the clip, its information rows too.
        privacySettings.revealClip(c.clip.id);
        settle();
        EXPECT_FALSE(pane->isMasked());
        EXPECT_TRUE(everythingReadable().contains(c.secrets.first(), Qt::CaseInsensitive))
            << c.clip.content.toStdString();
        QAccessibleInterface* information = QAccessible::queryAccessibleInterface(
            pane->section(DetailSection::information));
        EXPECT_FALSE(accessibleTexts(information).join(u'\n').contains(QString::fromUtf8(kMaskedText)))
            << c.clip.content.toStdString();
    }
}

TEST_F(DetailPaneViewTest, EveryControlHasAName)
{
    ClipboardItem link = item("https://www.example.com/blog", ClipboardType::link);
    link.sourceURL = "https://www.example.com/";
    ClipboardItem image = storedImage("Scan", 0, pngBytes(QSize(200, 100), Qt::darkGreen));
    image.extras.edit().extractedText = "  Total due  ";
    ClipboardItem secret = item("hunter2 is the password");
    secret.isSensitive = true;
    struct Case {
        ClipboardItem clip;
        QStringList buttons;
    };
    const QList<Case> cases{
        {link, {"Close", "Go to source", "Link preview: Blog, example.com", "Visit Site"}},
        {image, {"Close", "Copy text"}},
        {item("#F59E0B", ClipboardType::color), {"Close", "Copy HEX"}},
        {item("ann@example.com"), {"Close", "Send Email"}},
        {secret, {"Show sensitive clip", "Close", "Show sensitive clip"}},
    };
    for (const Case& c : cases) {
        show(c.clip);
        QStringList buttons;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (!node)
                return;
            if (node->role() == QAccessible::Button && node->state().invisible == 0)
                buttons << node->text(QAccessible::Name);
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(pane));
        EXPECT_EQ(buttons, c.buttons) << c.clip.content.toStdString();
    }
    show(link);
    EXPECT_EQ(pane->goToSourceButton()->toolTip(), "Open the page and highlight what you copied");
}

TEST_F(DetailPaneViewTest, ThePaneFollowsTheHistory)
{
    ClipboardItem clip = item("first words");
    show(clip);
    EXPECT_TRUE(everythingReadable().contains("first words"));
    QList<ClipboardItem> items = manager->items();
    items.first().content = "second words entirely";
    manager->setItems(items);
    settle();
    EXPECT_EQ(pane->item().content, "second words entirely");
    EXPECT_TRUE(everythingReadable().contains("Characters"));
    EXPECT_FALSE(everythingReadable().contains("first words"));
}

TEST_F(DetailPaneViewTest, APinACopyABoardOrATagLeavesThePaneAndItsFocusInPlace)
{
    slots.actionRow = [](const ClipboardItem&, MainDashboardModel&) -> QWidget* {
        auto* copy = new DSButton("Copy", DSButtonStyle::secondary(true, DSButtonSize::regular));
        copy->setFocusPolicy(Qt::StrongFocus);
        return copy;
    };
    const ClipboardItem clip = item("Meet at noon");
    show(clip);
    QWidget* header = pane->section(DetailSection::header);
    QWidget* row = pane->section(DetailSection::actionRow);
    row->setFocus();
    ASSERT_EQ(host->focusWidget(), row);
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"copied", [&] { manager->recordUse(clip.id); }},
        {"pinned", [&] { manager->togglePin(clip.id); }},
        {"tagged", [&] { manager->addTag("work", "3B82F6", clip.id); }},
        {"put on a board", [&] { manager->setCollection(QUuid::createUuid(), clip.id); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        settle();
        EXPECT_EQ(pane->section(DetailSection::header), header) << name;
        EXPECT_EQ(pane->section(DetailSection::actionRow), row) << name;
        EXPECT_EQ(host->focusWidget(), row) << name;
    }
    EXPECT_TRUE(pane->item().isPinned);
    EXPECT_EQ(pane->item().tags.size(), 1);

    // A change the pane draws itself redraws it.
    manager->updateTitle(QStringLiteral("Lunch"), clip.id);
    settle();
    EXPECT_NE(pane->section(DetailSection::header), header);
    EXPECT_TRUE(everythingReadable().contains("Lunch"));
}

TEST_F(DetailPaneViewTest, TheDashboardShowsThePaneForTheSelectedClip)
{
    ClipboardItem code = item("SELECT name, total\nFROM orders\nWHERE total > 100;", ClipboardType::code);
    code.language = "sql";
    code.sourceAppName = "DBeaver";
    manager->setItems({code, item("Standup notes: ship the dashboard", ClipboardType::text, 4000),
                       item("https://www.example.com/pricing", ClipboardType::link, 9000)});
    for (const QString& theme : {lightAppearanceName, darkAppearanceName}) {
        preferences.setValue("themeMode", theme);
        MainDashboardView::Services services{*manager, preferences, clock, scheduler};
        services.privacy = &privacySettings;
        int made = 0;
        services.detailPane = [&](const ClipboardItem& clip, MainDashboardView& view) -> QWidget* {
            ++made;
            return new DetailPaneView({*manager, view.model(), icons, clock, &privacySettings, {}, slots}, clip);
        };
        auto window = std::make_unique<MainDashboardView>(services);
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(1200, 760);
        window->show();
        QCoreApplication::processEvents();
        window->model().selectItem(manager->items().first());
        window->refresh();
        QTest::qWait(300);
        EXPECT_EQ(made, 1);
        auto* scroll = qobject_cast<QScrollArea*>(window->detailColumn());
        ASSERT_NE(scroll, nullptr);
        auto* shown = qobject_cast<DetailPaneView*>(scroll->widget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->item().id, code.id);
        // Everything fits the column's width.
        EXPECT_LE(shown->minimumSizeHint().width(), MainDashboardView::kDetailWidth);

        QDir().mkpath(PINDRA_GALLERY_DIR);
        EXPECT_TRUE(window->grab().save(QStringLiteral(PINDRA_GALLERY_DIR "/detail-window-") + theme + ".png"));
        click(shown->closeButton());
        window->refresh();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->detailColumn()->isVisible());
    }
}

TEST_F(DetailPaneViewTest, InTheDashboardAFetchedLinkPreviewShowsInTheOpenPane)
{
    const ClipboardItem link = item("https://www.example.com/docs", ClipboardType::link);
    manager->setItems({link, item("Standup notes", ClipboardType::text, 4000)});
    MainDashboardView::Services services{*manager, preferences, clock, scheduler};
    services.privacy = &privacySettings;
    services.detailPane = [&](const ClipboardItem& clip, MainDashboardView& view) -> QWidget* {
        return new DetailPaneView({*manager, view.model(), icons, clock, &privacySettings, {}, slots}, clip);
    };
    MainDashboardView window(services);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1200, 760);
    window.show();
    window.model().handleClick(manager->items().first(), MainDashboardModel::noModifier);
    window.refresh();
    QTest::qWait(50);
    auto* scroll = qobject_cast<QScrollArea*>(window.detailColumn());
    ASSERT_NE(scroll, nullptr);
    const auto shown = [&] { return qobject_cast<DetailPaneView*>(scroll->widget()); };
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(links.asked, QStringList{link.content});
    ASSERT_NE(shown()->linkCard(), nullptr);

    // The page answers while the pane is open: the card and the rows show it.
    LinkMetadata metadata;
    metadata.title = "Docs home";
    std::exchange(links.pending, nullptr)(metadata);
    QTest::qWait(50);
    ASSERT_NE(shown(), nullptr);
    ASSERT_NE(shown()->linkCard(), nullptr);
    EXPECT_EQ(shown()->linkCard()->accessibleName(), "Link preview: Docs home, example.com");
    EXPECT_EQ(links.asked.size(), 1);
}

TEST_F(DetailPaneViewTest, TheColumnSlidesInOnAClickAndOutOnClose)
{
    manager->setItems({item("Standup notes"), item("Second clip", ClipboardType::text, 4000)});
    MainDashboardView::Services services{*manager, preferences, clock, scheduler};
    services.privacy = &privacySettings;
    services.detailPane = [&](const ClipboardItem& clip, MainDashboardView& view) -> QWidget* {
        return new DetailPaneView({*manager, view.model(), icons, clock, &privacySettings, {}, slots}, clip);
    };
    MainDashboardView window(services);
    window.resize(1200, 760);
    window.show();
    QCoreApplication::processEvents();
    const auto ghosts = [&] { return window.findChildren<QWidget*>(QStringLiteral("transitionGhost")).size(); };

    // Chosen in code, the column simply appears.
    window.model().selectItem(manager->items().first());
    window.refresh();
    EXPECT_TRUE(window.detailColumn()->isVisible());
    EXPECT_EQ(window.detailColumn()->graphicsEffect(), nullptr);
    window.model().selectItem(manager->items().first());
    window.refresh();
    EXPECT_FALSE(window.detailColumn()->isVisible());
    EXPECT_EQ(ghosts(), 0);

    // A plain click moves it in with a fade.
    window.model().handleClick(manager->items().at(1), MainDashboardModel::noModifier);
    window.refresh();
    EXPECT_TRUE(window.detailColumn()->isVisible());
    EXPECT_NE(window.detailColumn()->graphicsEffect(), nullptr);
    QTest::qWait(400);
    EXPECT_EQ(window.detailColumn()->graphicsEffect(), nullptr) << "the column draws directly once in";

    // The close button moves it out; the column itself goes at once.
    auto* scroll = qobject_cast<QScrollArea*>(window.detailColumn());
    ASSERT_NE(scroll, nullptr);
    auto* shown = qobject_cast<DetailPaneView*>(scroll->widget());
    ASSERT_NE(shown, nullptr);
    click(shown->closeButton());
    window.refresh();
    EXPECT_FALSE(window.detailColumn()->isVisible());
    EXPECT_EQ(ghosts(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ghosts() == 0; }, 3000));
}

TEST_F(DetailPaneViewTest, ATitleThatNeedsALittleMoreThanOneLineShowsEveryWordAndALongOneEndsInAnEllipsis)
{
    for (const QString& title :
         {QStringLiteral("Done — merged and deployed."), QStringLiteral("Done — merged and deployed to staging."),
          QStringLiteral("Done — merged, deployed to staging, checked by the whole team and "
                         "announced in the release notes of this week.")}) {
        show(item(title));
        ClampedText* shown = nullptr;
        for (ClampedText* text : pane->findChildren<ClampedText*>()) {
            if (text->text() == title)
                shown = text;
        }
        ASSERT_NE(shown, nullptr) << title.toStdString();
        const QStringList lines = shown->shownLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), 2);
        EXPECT_GE(shown->height(), int(lines.size()) * shown->lineHeight()) << title.toStdString();
        QString words = lines.join(u' ');
        if (words.endsWith(QChar(0x2026))) {
            words.chop(1);
            EXPECT_TRUE(title.startsWith(words.trimmed())) << words.toStdString();
            EXPECT_EQ(lines.size(), 2) << "cut before the second line was used";
        } else {
            EXPECT_EQ(words, title);
        }
    }
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        show(item(QStringLiteral("Done — merged and deployed.")), appearance);
        picture(QStringLiteral("title-two-lines-") + appearance);
    }
}

TEST_F(DetailPaneViewTest, Gallery)
{
    QTemporaryDir files;
    const QString pngPath = files.filePath("holiday.png");
    {
        QFile png(pngPath);
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write(pngBytes(QSize(640, 400), QColor(0x38, 0xBD, 0xF8)));
    }

    auto withSource = [](ClipboardItem clip, const QString& app, const QString& id) {
        clip.sourceAppName = app;
        clip.sourceAppBundleID = id;
        return clip;
    };
    QList<std::pair<QString, ClipboardItem>> kinds;
    ClipboardItem text = withSource(item("Quarterly report draft: revenue up 12% over the last quarter, costs flat. "
                                         "The team shipped the dashboard and the new capture rules.\n\nNext steps: "
                                         "review the pricing page and book the offsite."),
                                    "Text Editor", "org.gnome.TextEditor");
    text.sourceTitle = "report.txt — Text Editor";
    kinds.append({"text", text});
    kinds.append({"email", withSource(item("ann.lee@example.com"), "Thunderbird", "thunderbird")});
    ClipboardItem link = withSource(item("https://www.example.com/blog/2026/clipboard-tips", ClipboardType::link),
                                    "Firefox", "firefox");
    link.extras.edit().linkTitle = "Ten clipboard tips for faster work";
    link.extras.edit().linkDescription = "How to keep what you copy within reach, from snippets to boards.";
    link.extras.edit().linkSiteName = "Example Blog";
    link.extras.edit().linkPreviewRevision = 2;
    link.sourceURL = "https://www.example.com/blog";
    kinds.append({"link", link});
    kinds.append({"color", withSource(item("#1877F2", ClipboardType::color), "GIMP", "gimp")});
    ClipboardItem code = withSource(
        item("func greet(name: String) -> String {\n    // Says hello.\n    return \"Hello, \\(name)\"\n}\n\n"
             "let message = greet(name: \"Ada\")\nprint(message)",
             ClipboardType::code),
        "Builder", "org.gnome.Builder");
    code.language = "swift";
    kinds.append({"code", code});
    ClipboardItem image = storedImage("Screenshot 2026-12-14", 0, pngBytes(QSize(800, 500), QColor(0x63, 0x66, 0xF1)));
    image.timestamp = clock.now().addingSeconds(-7200);
    image.extras.edit().extractedText = "Invoice 2026-114\nTotal due: 1,240.00 EUR";
    kinds.append({"image", image});
    kinds.append({"file", withSource(item(pngPath, ClipboardType::file), "Files", "org.gnome.Nautilus")});
    QString tallCode = "import json\n\n";
    for (int i = 1; i <= 30; ++i)
        tallCode += QStringLiteral("def step_%1(data):\n    return json.dumps(data)\n").arg(i);
    ClipboardItem tall = withSource(item(tallCode, ClipboardType::code), "Builder", "org.gnome.Builder");
    tall.language = "python";
    kinds.append({"code-tall", tall});
    QString longText;
    for (int i = 1; i <= 450; ++i)
        longText += QStringLiteral("Line %1 of a long log output with enough words to scroll sideways a little\n")
                        .arg(i);
    kinds.append({"long", item(longText)});
    ClipboardItem secret = withSource(item("sk-live-51HvQ2kL9xZ8b7c6d5e4f3g2h1"), "Terminal", "org.gnome.Terminal");
    secret.isSensitive = true;
    kinds.append({"sensitive", secret});
    ClipboardItem secretLink = item("https://accounts.example.com/reset?token=abc123", ClipboardType::link);
    secretLink.isSensitive = true;
    kinds.append({"sensitive-link", secretLink});
    ClipboardItem secretImage = image;
    secretImage.extras.edit().extractedText = "ghp_16C7e42F292c6912E7710c838347Ae178B4a";
    secretImage.isSensitive = true;
    kinds.append({"sensitive-image", secretImage});

    slots.actionRow = [](const ClipboardItem&, MainDashboardModel&) -> QWidget* {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new DSButton("Paste", DSButtonStyle::primary(true, DSButtonSize::regular)));
        layout->addWidget(new DSButton("Copy", DSButtonStyle::secondary(true, DSButtonSize::regular)));
        return row;
    };
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        for (auto [name, clip] : kinds) {
            // A reveal lasts; each picture shows a clip of its own.
            clip.id = QUuid::createUuid();
            if (clip.type == ClipboardType::image)
                QFile::copy(storePath("Media/" + *image.imageFileName()), storePath("Media/" + *clip.imageFileName()));
            show(clip, appearance);
            picture(name + "-" + appearance);
            if (clip.isSensitive) {
                privacySettings.revealClip(clip.id);
                settle();
                picture(name + "-revealed-" + appearance);
            }
        }
    }
}

} // namespace
