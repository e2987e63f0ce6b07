/*
 * Checks how a copied clip is tied to the place it came from: reading a title and an address from
 * the front window, turning them into a label or a link to the copied text, and opening that
 * source again. Reading goes through a fake application with one window. The asynchronous look-up
 * takes two steps, a job on a manual worker and then an answer delivered by the main thread's
 * event loop, so tests must drain both in that order. Opening is recorded as text by the opener
 * instead of starting programs. The resolver and its record of processes asked for a fuller tree
 * last for one test.
 */
#include "app/ClipSourceResolver.h"

#include "core/ClipboardItem.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/RecordingOpener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

using Element = std::shared_ptr<FakeAccessibleElement>;

// Passing no role gives an element that can't say what it is, which the web area search has to
// step over.
Element element(std::optional<AccessibleRole> role = AccessibleRole::other)
{
    auto e = std::make_shared<FakeAccessibleElement>();
    e->roleValue = role;
    return e;
}

Element webArea(const QString& url)
{
    Element e = element(AccessibleRole::webArea);
    e->urlText = url;
    return e;
}

ClipboardItem textClip(const QString& content, ClipboardType type = ClipboardType::text)
{
    ClipboardItem item;
    item.content = content;
    item.type = type;
    return item;
}

class ClipSourceResolverTest : public ::testing::Test {
protected:
    // The window is the application's focused one, and both are shared pointers, so a test can
    // change its title or children after the resolver is built.
    ClipSourceResolverTest()
    {
        app = element();
        window = element();
        app->window = window;
        accessibility.applications.insert(kPid, app);
        browser.processIdentifier = kPid;
        browser.bundleIdentifier = u"firefox"_s;
    }

    static constexpr qint64 kPid = 77;
    FakeAccessibility accessibility;
    EnhancedAccessibilityRequests enhanced;
    ManualExecutor worker;
    RecordingOpener opener;
    QList<int> sleeps;
    Element app;
    Element window;
    RunningApplication browser;
    // Declared last because it is built from the members above: they exist before it and outlive
    // it.
    ClipSourceResolver resolver{{accessibility, enhanced, worker, opener, [this](int ms) { sleeps << ms; }}};
};

TEST_F(ClipSourceResolverTest, WindowTitlesLoseBrowserSuffixesAndLength)
{
    // One visible character made of two code points, four UTF-16 units in all. Cutting 301 of them
    // by units would keep far fewer than 300 and could split one, so the limit has to count whole
    // characters.
    const QString thumbs = u"👍🏽"_s;
    struct Case {
        std::optional<QString> title;
        std::optional<QString> expected;
    };
    // Suffixes are taken off in a fixed order, with Google Chrome tried before Chromium. That is
    // why "A - Chromium - Google Chrome" loses both, while "A - Google Chrome - Chromium" loses
    // just the last. The bare name "Google Chrome" has no separator before it and stays, so a
    // title is not emptied. A title of exactly 300 characters is left whole.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {u"Docs - Google Chrome"_s, u"Docs"_s},
        {u"Page — Mozilla Firefox"_s, u"Page"_s},
        {u"Page - Mozilla Firefox"_s, u"Page"_s},
        {u"A - Chromium - Google Chrome"_s, u"A"_s},
        {u"A - Google Chrome - Chromium"_s, u"A - Google Chrome"_s},
        {u"Google Chrome"_s, u"Google Chrome"_s},
        {QString(301, u'x'), QString(300, u'x')},
        {QString(300, u'x'), QString(300, u'x')},
        {thumbs.repeated(301), thumbs.repeated(300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipSourceResolver::cleanWindowTitle(c.title), c.expected)
            << c.title.value_or(u"-"_s).left(40).toStdString();
}

TEST_F(ClipSourceResolverTest, TextFragmentLinks)
{
    // Kept one short of the limit so that the case can add the last character itself: 70 letters,
    // a space and 8 more make 79, and the added "j" makes 80.
    const QString eighty = u"a"_s.repeated(70) + u" bcdefghi"_s; // 79
    ASSERT_EQ(eighty.size() + 1, 80);
    // Fourteen words. One character over the limit, the link names the first six and the last six,
    // and "seven eight" falls out between them.
    const QString long81 = u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen!"_s;
    ASSERT_EQ(long81.size(), 81);
    struct Case {
        const char* name;
        QString url;
        ClipboardItem clip;
        QString expected;
    };
    // Text needs at least three characters: "ab" leaves the address alone and "abc" is linked. A
    // page that already has a fragment gets the directive appended to it without a second "#".
    // Several lines become a start and an end, trimmed and with the middle left out. A bare comma
    // separates those two parts and a dash has a meaning of its own in a text directive, so a
    // comma or dash in the copied text must be escaped as %2C or %2D.
    const Case cases[] = {
        {"one line", u"https://e.com/p"_s, textClip(u"hello world"_s), u"https://e.com/p#:~:text=hello%20world"_s},
        {"existing fragment", u"https://e.com/p#top"_s, textClip(u"abc"_s, ClipboardType::code),
         u"https://e.com/p#top:~:text=abc"_s},
        {"two characters", u"https://e.com/"_s, textClip(u"ab"_s), u"https://e.com/"_s},
        {"image clip", u"https://e.com/"_s, textClip(u"hello world"_s, ClipboardType::image), u"https://e.com/"_s},
        {"link clip", u"https://e.com/"_s, textClip(u"https://x.org"_s, ClipboardType::link), u"https://e.com/"_s},
        {"blank lines only", u"https://e.com/"_s, textClip(u" \t\n \n"_s), u"https://e.com/"_s},
        {"80 characters whole", u"https://e.com/"_s, textClip(eighty + u"j"_s),
         u"https://e.com/#:~:text="_s + u"a"_s.repeated(70) + u"%20bcdefghij"_s},
        {"81 characters in words", u"https://e.com/"_s, textClip(long81),
         u"https://e.com/#:~:text=one%20two%20three%20four%20five%20six,nine%20ten%20eleven%20twelve%20thirteen%20fourteen%21"_s},
        {"first and last lines", u"https://e.com/"_s, textClip(u"  Hello, world!\n\nmiddle\n\tthe end-\r\n"_s),
         u"https://e.com/#:~:text=Hello%2C%20world%21,the%20end%2D"_s},
        {"letters stay, escaped as UTF-8", u"https://e.com/"_s, textClip(u"café & crème"_s),
         u"https://e.com/#:~:text=caf%C3%A9%20%26%20cr%C3%A8me"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipSourceResolver::textFragmentLink(c.url, c.clip), c.expected) << c.name;
}

TEST_F(ClipSourceResolverTest, SecretsAndOneTimeCodesNeverGoIntoTheLink)
{
    // Long enough plain text to be linked otherwise, so it is the flag alone that keeps it out of
    // the address.
    ClipboardItem secret = textClip(u"hunter2-password"_s);
    secret.isSensitive = true;
    ClipboardItem code = textClip(u"Your code is 483920"_s);
    code.isOneTimeCode = true;
    for (const ClipboardItem& clip : {secret, code})
        EXPECT_EQ(ClipSourceResolver::textFragmentLink(u"https://e.com/login#top"_s, clip),
                  u"https://e.com/login#top"_s)
            << clip.content.toStdString();

    // Opening the source of such a clip opens the page without it.
    RecordingOpener& opened = opener;
    secret.sourceURL = u"https://e.com/login"_s;
    opened.opened.clear();
    resolver.openClipSource(secret);
    ASSERT_EQ(opened.opened.size(), 1);
    // The recorder puts the kind of call before the address, hence the checks on what the entry
    // contains and how it ends rather than on equality.
    EXPECT_FALSE(opened.opened.first().contains(u"hunter2"_s)) << opened.opened.first().toStdString();
    EXPECT_TRUE(opened.opened.first().endsWith(u"https://e.com/login"_s)) << opened.opened.first().toStdString();
}

TEST_F(ClipSourceResolverTest, Labels)
{
    struct Case {
        std::optional<QString> url;
        std::optional<QString> appName;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {u"https://www.example.com/a/b?q=1"_s, u"Firefox"_s, u"example.com"_s},
        {u"https://docs.example.com/"_s, u"Firefox"_s, u"docs.example.com"_s},
        {u"file:///home/me/notes%20today.txt"_s, u"Editor"_s, u"notes today.txt"_s},
        {u"mailto:me@example.com"_s, u"Mail"_s, u"Mail"_s},
        {u"not a url"_s, u"Editor"_s, u"Editor"_s},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ClipboardItem item;
        item.sourceURL = c.url;
        item.sourceAppName = c.appName;
        EXPECT_EQ(ClipSourceResolver::clipSourceLabel(item), c.expected) << c.url.value_or(u"-"_s).toStdString();
    }
}

TEST_F(ClipSourceResolverTest, WebAreaSearchIsBreadthFirstAndStopsAtWebAreas)
{
    // The nearer web area wins over a deeper one found first in a depth-first walk.
    Element deepParent = element();
    // Builds window, branch, parent, web area: the deep page is three levels down, while the near
    // one is a direct child of the window. A depth-first walk would enter the branch first and
    // return the deep page.
    deepParent->childList = QList<AccessibleElementPtr>{webArea(u"https://deep.example/"_s)};
    Element branch = element();
    branch->childList = QList<AccessibleElementPtr>{deepParent};
    // A web area without a web address hides what is below it.
    Element local = webArea(u"about:blank"_s);
    local->childList = QList<AccessibleElementPtr>{webArea(u"https://inner.example/"_s)};
    // The near page comes last among its siblings, so the search must get past the branch, the
    // blank page and the element without a role to reach it. The spaces around its address are to
    // be trimmed.
    window->childList = QList<AccessibleElementPtr>{branch, local, element(std::nullopt),
                                                    webArea(u" https://near.example/ "_s)};
    EXPECT_EQ(ClipSourceResolver::webAreaURL(*window), u"https://near.example/"_s);

    // With the blank page as the sole child, the inner address could only be reached through it,
    // and the search gives nothing.
    window->childList = QList<AccessibleElementPtr>{local};
    EXPECT_EQ(ClipSourceResolver::webAreaURL(*window), std::nullopt);
    window->childList = QList<AccessibleElementPtr>{branch};
    EXPECT_EQ(ClipSourceResolver::webAreaURL(*window), u"https://deep.example/"_s);
}

TEST_F(ClipSourceResolverTest, WebAreaSearchLimits)
{
    // A chain: the web area at the given depth below the window.
    auto chain = [](int depth) {
        Element top = element();
        Element current = top;
        // Adds depth - 1 plain elements below the top, so the web area ends up exactly depth
        // levels down: 14 is still found, 15 is not.
        for (int d = 1; d < depth; ++d) {
            Element next = element();
            current->childList = QList<AccessibleElementPtr>{next};
            current = next;
        }
        current->childList = QList<AccessibleElementPtr>{webArea(u"https://x.example/"_s)};
        return top;
    };
    EXPECT_EQ(ClipSourceResolver::webAreaURL(*chain(14)), u"https://x.example/"_s);
    EXPECT_EQ(ClipSourceResolver::webAreaURL(*chain(15)), std::nullopt);

    // A wide window: the web area as the n-th element examined.
    auto wide = [](int position) {
        Element top = element();
        QList<AccessibleElementPtr> children;
        // The window itself is the first element examined, so fillers are numbered from 2 and the
        // web area takes the given position. For 600 that makes 598 fillers.
        for (int i = 2; i < position; ++i)
            children << element();
        children << webArea(u"https://x.example/"_s);
        top->childList = children;
        return top;
    };
    EXPECT_EQ(ClipSourceResolver::webAreaURL(*wide(600)), u"https://x.example/"_s);
    Element tooFar = wide(601);
    EXPECT_EQ(ClipSourceResolver::webAreaURL(*tooFar), std::nullopt);
    // The window and its 600 children make 601 elements. The last child is number 601 and its role
    // must never be read, while the one before it, number 600, is read once. This pins the limit
    // to the reading itself, not just to the result.
    const auto& children = *tooFar->childList;
    EXPECT_EQ(static_cast<FakeAccessibleElement&>(*children.last()).roleReads, 0);
    EXPECT_EQ(static_cast<FakeAccessibleElement&>(*children.at(children.size() - 2)).roleReads, 1);
}

TEST_F(ClipSourceResolverTest, FrontWindowOfABrowser)
{
    window->titleText = u"  Release notes - Google Chrome \n"_s;
    window->childList = QList<AccessibleElementPtr>{webArea(u"https://example.com/notes#v2"_s)};
    // The title is trimmed before its browser suffix is removed, since the trailing space and line
    // break would otherwise hide the suffix. The address keeps its own fragment.
    EXPECT_EQ(resolver.readFrontWindowSource(kPid, u"google-chrome"_s),
              (ClipSource{u"https://example.com/notes#v2"_s, u"Release notes"_s}));
    EXPECT_EQ(accessibility.lastTimeout, 0.25);

    // The main window stands in for a missing focused one.
    app->window = nullptr;
    app->main = window;
    EXPECT_EQ(resolver.readFrontWindowSource(kPid, u"com.google.Chrome"_s)->title, u"Release notes"_s);
    // With neither a focused nor a main window there is no source at all, the same answer as for a
    // process that accessibility doesn't know.
    app->main = nullptr;
    EXPECT_EQ(resolver.readFrontWindowSource(kPid, u"com.google.Chrome"_s), std::nullopt);
    EXPECT_EQ(resolver.readFrontWindowSource(9999, u"firefox"_s), std::nullopt);
}

TEST_F(ClipSourceResolverTest, BrowserAsksForTheFullerTreeOnceAndLooksAgain)
{
    app->manualAccepted = true;
    Element page = webArea(u"https://example.com/"_s);
    window->titleText = u"T"_s;
    // The page is not in the window yet, so the first search fails, the application is asked for
    // the fuller tree, and after a wait of 150 the second search fails too. The title is still
    // returned without an address.
    EXPECT_EQ(resolver.readFrontWindowSource(kPid, u"firefox"_s), (ClipSource{std::nullopt, u"T"_s}));
    EXPECT_EQ(sleeps, QList<int>{150});
    EXPECT_EQ(app->manualRequests, 1);

    window->childList = QList<AccessibleElementPtr>{page};
    EXPECT_EQ(resolver.readFrontWindowSource(kPid, u"firefox"_s), (ClipSource{u"https://example.com/"_s, u"T"_s}));
    // Takes the page away again, so the search fails as it did at first. The process has been
    // asked already, so there must be no second request and no further wait.
    window->childList.reset();
    resolver.readFrontWindowSource(kPid, u"firefox"_s);
    EXPECT_EQ(sleeps, QList<int>{150});
    EXPECT_EQ(app->manualRequests, 1);
}

TEST_F(ClipSourceResolverTest, DocumentsGiveFileAddressesOnly)
{
    struct Case {
        std::optional<QString> bundleID;
        std::optional<QString> title;
        std::optional<QString> document;
        std::optional<ClipSource> expected;
    };
    // A document address is used only if it is a file address; the https one is dropped and the
    // title kept. Either part alone makes a source, but a blank title with a blank document makes
    // none. An application without an identifier is read like any other that isn't a browser.
    const Case cases[] = {
        {u"org.gnome.TextEditor"_s, u"notes.txt"_s, u"file:///home/me/notes.txt"_s,
         ClipSource{u"file:///home/me/notes.txt"_s, u"notes.txt"_s}},
        {u"org.gnome.TextEditor"_s, u"notes"_s, u"https://example.com/notes"_s, ClipSource{std::nullopt, u"notes"_s}},
        {u"org.gnome.TextEditor"_s, std::nullopt, u"file:///tmp/a.txt"_s,
         ClipSource{u"file:///tmp/a.txt"_s, std::nullopt}},
        {u"org.gnome.TextEditor"_s, u"   "_s, u"  "_s, std::nullopt},
        {std::nullopt, u"Untitled"_s, std::nullopt, ClipSource{std::nullopt, u"Untitled"_s}},
    };
    // Outside the browsers no web area is looked for.
    window->childList = QList<AccessibleElementPtr>{webArea(u"https://example.com/"_s)};
    for (const Case& c : cases) {
        window->titleText = c.title;
        window->documentText = c.document;
        EXPECT_EQ(resolver.readFrontWindowSource(kPid, c.bundleID), c.expected)
            << c.document.value_or(u"-"_s).toStdString();
    }
    // The fuller tree is a matter for browsers, so reading documents must not trigger the request.
    EXPECT_EQ(app->manualRequests, 0);
}

TEST_F(ClipSourceResolverTest, LookUpRunsOnTheWorkerAndAnswersOnTheMainThreadOnce)
{
    window->titleText = u"Page - Brave"_s;
    QList<std::optional<ClipSource>> answers;
    QList<QThread*> threads;
    auto completion = [&](const std::optional<ClipSource>& source) {
        answers << source;
        threads << QThread::currentThread();
    };
    // Nothing may happen on the caller's thread beyond queueing one job, so there is no answer
    // when the call returns.
    resolver.resolveClipSource(browser, completion);
    EXPECT_TRUE(answers.isEmpty());
    ASSERT_EQ(worker.pendingCount(), 1);
    worker.runAll();
    // The job is done, but its answer waits as an event for the main thread; it arrives once
    // events are processed.
    EXPECT_TRUE(answers.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first(), (ClipSource{std::nullopt, u"Page"_s}));
    EXPECT_EQ(threads.first(), QCoreApplication::instance()->thread());
    // A further round of events shows that the answer was not queued twice.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.size(), 1);
}

// No app and our own are answered at once; whether accessibility may be
// asked is a round trip to its bus, asked on the worker.
TEST_F(ClipSourceResolverTest, NothingIsLookedUpForNoAppOwnAppOrWithoutTrust)
{
    // Gives the window a readable title, so a look-up made by mistake would produce a source
    // instead of nothing.
    window->titleText = u"Page"_s;
    RunningApplication own = browser;
    own.bundleIdentifier = u"com.pindra.app"_s;
    struct Case {
        const char* name;
        std::optional<RunningApplication> app;
        bool trusted;
        int workerJobs;
    };
    // The first two cases are settled without a worker job. The untrusted one needs a job, because
    // finding out about trust is itself a question for the worker.
    const Case cases[] = {
        {"no app", std::nullopt, true, 0}, {"own app", own, true, 0}, {"untrusted", browser, false, 1}};
    for (const Case& c : cases) {
        accessibility.trusted = c.trusted;
        accessibility.trustChecks = 0;
        int calls = 0;
        // Starts as an empty source rather than no value, so that a completion called with no
        // value can be told from one that left the variable alone.
        std::optional<ClipSource> answer = ClipSource{};
        resolver.resolveClipSource(c.app, [&](const std::optional<ClipSource>& source) {
            ++calls;
            answer = source;
        });
        // Read before the worker runs: the caller's thread must not have asked about trust, even
        // in the case that ends for lack of it.
        EXPECT_EQ(accessibility.trustChecks, 0) << c.name;
        EXPECT_EQ(worker.pendingCount(), c.workerJobs) << c.name;
        worker.runAll();
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(answer, std::nullopt) << c.name;
        EXPECT_EQ(accessibility.applicationLookups, 0) << c.name;
    }
}

// On Wayland the desktop tells the front window's title with the window:
// it is the clip's title with or without accessibility, which may still
// give the address.
TEST_F(ClipSourceResolverTest, TheTitleToldWithTheWindowIsTheSourcesTitle)
{
    window->titleText = u"Title read by accessibility"_s;
    window->childList = QList<AccessibleElementPtr>{webArea(u"https://example.com/notes"_s)};
    RunningApplication unknownToAccessibility = browser;
    // No application is registered under process 0, so accessibility is trusted but finds nothing,
    // and the title told with the window is the whole source.
    unknownToAccessibility.processIdentifier = 0;
    struct Case {
        const char* name;
        RunningApplication app;
        std::optional<QString> told;
        bool trusted;
        std::optional<ClipSource> expected;
    };
    // A told title is cleaned like one that was read, with its spaces and browser suffix removed.
    // If it is not blank it wins over the title read by accessibility, which then adds the address
    // alone. If it is blank the title that was read takes its place, and without accessibility
    // nothing is left to answer.
    const Case cases[] = {
        {"without accessibility", browser, u" Release notes - Google Chrome "_s, false,
         ClipSource{std::nullopt, u"Release notes"_s}},
        {"blank, without accessibility", browser, u"  "_s, false, std::nullopt},
        {"with accessibility", browser, u"Release notes"_s, true,
         ClipSource{u"https://example.com/notes"_s, u"Release notes"_s}},
        {"blank, with accessibility", browser, u""_s, true,
         ClipSource{u"https://example.com/notes"_s, u"Title read by accessibility"_s}},
        {"a window accessibility does not know", unknownToAccessibility, u"Release notes"_s, true,
         ClipSource{std::nullopt, u"Release notes"_s}},
    };
    // Taken by copy because the told title is written into the case's application.
    for (Case c : cases) {
        accessibility.trusted = c.trusted;
        c.app.windowTitle = c.told;
        QList<std::optional<ClipSource>> answers;
        resolver.resolveClipSource(c.app, [&](const std::optional<ClipSource>& source) { answers << source; });
        worker.runAll();
        QCoreApplication::processEvents();
        ASSERT_EQ(answers.size(), 1) << c.name;
        EXPECT_EQ(answers.first(), c.expected) << c.name;
    }
}

class OpeningTest : public ClipSourceResolverTest {
protected:
    OpeningTest()
    {
        // The opener knows a single installed application; "gone-app" in the cases is missing from
        // it and stands for one that can't be started.
        opener.installed.insert(u"firefox"_s, u"/usr/share/applications/firefox.desktop"_s);
        existing = dir.filePath(u"kept.txt"_s);
        // The file must really be on disk, since the cases tell a kept file from a deleted one.
        QFile file(existing);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }

    ClipboardItem clip(const std::optional<QString>& url, const std::optional<QString>& app,
                       ClipboardType type = ClipboardType::text)
    {
        ClipboardItem item = textClip(u"hello world"_s, type);
        item.sourceURL = url;
        item.sourceAppBundleID = app;
        return item;
    }

    QTemporaryDir dir;
    QString existing;
};

TEST_F(OpeningTest, OpensWebAndFileAddressesOnly)
{
    const QString app = u"/usr/share/applications/firefox.desktop"_s;
    // Fully encoded, so that the address given to the clip and the one expected from the opener
    // are spelled alike.
    const QString fileURL = QUrl::fromLocalFile(existing).toString(QUrl::FullyEncoded);
    const QString goneURL = QUrl::fromLocalFile(dir.filePath(u"gone.txt"_s)).toString(QUrl::FullyEncoded);
    struct Case {
        const char* name;
        ClipboardItem clip;
        bool canOpen;
        QStringList opened;
    };
    // An http or https page, or a file that exists, is opened with the source's app if that is
    // installed and without one otherwise. Other schemes are never handed on: the javascript
    // address with a known app just starts the app, and with no app a custom scheme or an smb
    // share opens nothing. Whether a source can be opened is listed apart from what gets opened
    // because the two can differ: a deleted file without an app counts as openable, yet nothing is
    // recorded.
    const Case cases[] = {
        {"page with its browser",
         clip(u"https://e.com/#x"_s, u"firefox"_s),
         true,
         {u"urls "_s + app + u" https://e.com/#x:~:text=hello%20world"_s}},
        {"page without a known app",
         clip(u"http://e.com/"_s, u"gone-app"_s),
         true,
         {u"url http://e.com/#:~:text=hello%20world"_s}},
        {"image clip's page unchanged",
         clip(u"https://e.com/"_s, std::nullopt, ClipboardType::image),
         true,
         {u"url https://e.com/"_s}},
        {"existing file with its app", clip(fileURL, u"firefox"_s), true, {u"urls "_s + app + u' ' + fileURL}},
        {"deleted file opens the app", clip(goneURL, u"firefox"_s), true, {u"app "_s + app}},
        {"deleted file without an app", clip(goneURL, std::nullopt), true, {}},
        {"script address opens the app only", clip(u"javascript:alert(1)"_s, u"firefox"_s), true, {u"app "_s + app}},
        {"custom scheme without an app", clip(u"x-handler:run?cmd=rm"_s, std::nullopt), false, {}},
        {"smb share", clip(u"smb://host/share"_s, std::nullopt), false, {}},
        {"no address", clip(std::nullopt, u"firefox"_s), true, {u"app "_s + app}},
        {"own app", clip(std::nullopt, u"com.pindra.app"_s), false, {}},
        {"unknown app", clip(std::nullopt, u"gone-app"_s), false, {}},
        {"nothing", clip(std::nullopt, std::nullopt), false, {}},
    };
    for (const Case& c : cases) {
        // The recorder lasts for the whole test, so entries of the case before must go first.
        opener.opened.clear();
        EXPECT_EQ(resolver.canOpenClipSource(c.clip), c.canOpen) << c.name;
        resolver.openClipSource(c.clip);
        EXPECT_EQ(opener.opened, c.opened) << c.name;
    }
}

TEST(BrowserBundleIDs, KeepTheListAndAddDesktopIDs)
{
    // The set mixes reverse-domain identifiers with the short names of Linux desktop files, as an
    // application may report itself either way.
    const QSet<QString>& ids = ClipSourceResolver::browserBundleIDs();
    for (const char* id :
         {"com.apple.Safari", "com.google.Chrome", "org.mozilla.firefox", "ai.perplexity.comet", "firefox",
          "firefox-esr", "google-chrome", "chromium", "brave-browser", "microsoft-edge", "vivaldi-stable", "opera"})
        EXPECT_TRUE(ids.contains(QString::fromLatin1(id))) << id;
    // Membership is an exact match of case: "firefox" is in the set, "Firefox" is not.
    EXPECT_FALSE(ids.contains(u"Firefox"_s));
}

} // namespace
} // namespace pindra
