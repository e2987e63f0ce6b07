/*
 * Finds out where a clip was copied and later opens that place again. A look-up starts on the
 * caller's thread, reads the front window through accessibility on the serial worker, and hands
 * its answer back through the application's event loop. Titles and addresses are trimmed and
 * checked on the way, so an absent value stands for an empty one. Opening goes the other way: the
 * recorded address is checked again, a page address gains a fragment built from the clip's text,
 * and the source application is used when it can be located.
 */
#include "app/ClipSourceResolver.h"

#include "content/Graphemes.h"
#include "core/ClipboardItem.h"
#include "core/ClipboardManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQueue>

#include <chrono>
#include <thread>
#include <utility>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

// A text attribute as the look-ups use it: trimmed, and absent when empty.
std::optional<QString> trimmedText(const std::optional<QString>& value)
{
    // Trimming comes before the test for empty, so a value of spaces alone counts as absent too.
    if (!value)
        return std::nullopt;
    QString text = value->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The text as a URL, when it is one.
std::optional<QUrl> urlOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Strict mode refuses malformed text instead of repairing it. A bare word still parses as a
    // relative URL, so the checks for a web or file address are left to the callers.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// A recorded address that may be handed to the desktop: web pages and
// files. Anything else (scripts, custom handlers) could start programs.
std::optional<QUrl> openableURL(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    std::optional<QUrl> url = urlOf(*text);
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != u"http" && scheme != u"https" && scheme != u"file")
        return std::nullopt;
    return url;
}

bool isLineEnd(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isHorizontalSpace(char32_t c)
{
    // A tab is a control character and not in the space separator category, hence its own test;
    // the no-break space is in that category and is trimmed as well.
    return c == u'\t' || QChar::category(c) == QChar::Separator_Space;
}

QString trimHorizontalSpace(const QString& line)
{
    const QList<uint> codePoints = line.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codePoints.size();
    while (begin < end && isHorizontalSpace(codePoints[begin]))
        ++begin;
    // The bound is begin, not zero: for a line of spaces alone, begin has already reached end,
    // this loop stops at once and the result is empty.
    while (end > begin && isHorizontalSpace(codePoints[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData() + begin), end - begin);
}

QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    QString current;
    // Ends the current line. A "\r\n" pair calls this twice, and the second, empty line is
    // dropped, so no pair needs special handling.
    auto flush = [&] {
        const QString trimmed = trimHorizontalSpace(current);
        if (!trimmed.isEmpty())
            lines << trimmed;
        current.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        if (isLineEnd(c))
            flush();
        else
            current += QString::fromUcs4(&c, 1);
    }
    // The last line usually has no line end after it and would be lost without this call.
    flush();
    return lines;
}

QStringList words(const QString& line)
{
    QStringList list;
    QString current;
    for (const char32_t c : line.toUcs4()) {
        if (QChar::isSpace(c)) {
            // The exchange empties the current word as it is stored; a run of several spaces then
            // finds it empty and adds nothing.
            if (!current.isEmpty())
                list << std::exchange(current, {});
        } else {
            current += QString::fromUcs4(&c, 1);
        }
    }
    if (!current.isEmpty())
        list << current;
    return list;
}

// Keeps letters, marks and digits; every other character is encoded.
QString percentEncoded(const QString& text)
{
    QString encoded;
    // Works on code points, so a character outside the basic plane is encoded whole and not as two
    // surrogate halves. For example, "a-b, c" becomes "a%2Db%2C%20c"; the hyphen and comma must
    // not stay, since both have a meaning of their own in a text fragment.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            encoded += QString::fromUcs4(&c, 1);
            continue;
        }
        const QByteArray bytes = QString::fromUcs4(&c, 1).toUtf8();
        // The cast to quint8 keeps bytes above 0x7F at two digits; where char is signed, they
        // would otherwise widen to a negative value and print as eight.
        for (const char byte : bytes)
            encoded += QString::asprintf("%%%02X", unsigned(quint8(byte)));
    }
    return encoded;
}

// Characters outside ASCII as UTF-8 escapes, everything else as written.
QString asciiAddress(const QString& text)
{
    QString ascii;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        // A percent sign is ASCII and passes through, so escapes already made are not encoded
        // twice. A letter such as "é", which percentEncoded keeps, becomes %C3%A9 here.
        ascii += c < 0x80 ? character : QString::fromLatin1(character.toUtf8().toPercentEncoding());
    }
    return ascii;
}

} // namespace

ClipSourceResolver::ClipSourceResolver(Dependencies deps)
    : m_deps(std::move(deps))
{
    // Calling an empty std::function throws, so the default is put in once here and the look-ups
    // need no check.
    if (!m_deps.sleep)
        m_deps.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

ClipSourceResolver::~ClipSourceResolver()
{
    // Posted look-ups hold a plain pointer to this resolver and use its dependencies, so none may
    // still be running when the members go.
    m_deps.worker.drain();
}

const QSet<QString>& ClipSourceResolver::browserBundleIDs()
{
    // Matching is exact, case included. Ids given in both the first part and the desktop part
    // collapse into one entry of the set.
    static const QSet<QString> ids{
        u"com.apple.Safari"_s,
        u"com.apple.SafariTechnologyPreview"_s,
        u"com.google.Chrome"_s,
        u"com.google.Chrome.beta"_s,
        u"com.google.Chrome.dev"_s,
        u"com.google.Chrome.canary"_s,
        u"company.thebrowser.Browser"_s,
        u"company.thebrowser.dia"_s,
        u"com.brave.Browser"_s,
        u"com.brave.Browser.beta"_s,
        u"com.microsoft.edgemac"_s,
        u"com.operasoftware.Opera"_s,
        u"com.vivaldi.Vivaldi"_s,
        u"org.chromium.Chromium"_s,
        u"org.mozilla.firefox"_s,
        u"org.mozilla.firefoxdeveloperedition"_s,
        u"app.zen-browser.zen"_s,
        u"com.kagi.kagimacOS"_s,
        u"ai.perplexity.comet"_s,
        // The same browsers by their desktop entry ids.
        u"firefox"_s,
        u"firefox-esr"_s,
        u"firefox-developer-edition"_s,
        u"firefox_firefox"_s,
        u"google-chrome"_s,
        u"google-chrome-beta"_s,
        u"google-chrome-unstable"_s,
        u"chromium"_s,
        u"chromium-browser"_s,
        u"chromium_chromium"_s,
        u"brave-browser"_s,
        u"brave-browser-beta"_s,
        u"com.brave.Browser"_s,
        u"microsoft-edge"_s,
        u"microsoft-edge-beta"_s,
        u"microsoft-edge-dev"_s,
        u"com.microsoft.Edge"_s,
        u"vivaldi-stable"_s,
        u"com.vivaldi.Vivaldi"_s,
        u"opera"_s,
        u"com.opera.Opera"_s,
        u"app.zen_browser.zen"_s,
        u"zen"_s,
        u"io.github.zen_browser.zen"_s,
    };
    return ids;
}

void ClipSourceResolver::resolveClipSource(const std::optional<RunningApplication>& app,
                                           std::function<void(const std::optional<ClipSource>&)> completion)
{
    const QString ownID = QLatin1String(ClipboardManager::kOwnBundleID);
    // Without an application, or when the copy came from this one, the completion runs before this
    // method returns; in the other cases it runs later.
    if (!app || app->bundleIdentifier == ownID) {
        completion(std::nullopt);
        return;
    }
    // A title the desktop told with the window (Wayland) stands for the one
    // accessibility would read, and is known without it.
    std::optional<QString> toldTitle = cleanWindowTitle(trimmedText(app->windowTitle));
    // Copied out because the task outlives this call, and the reference to the application may be
    // gone by then.
    const qint64 processID = app->processIdentifier;
    const std::optional<QString> bundleID = app->bundleIdentifier;
    // Whether accessibility may be asked is itself a round trip to its bus,
    // and waits for a look-up another thread is making: not on this thread,
    // which a copy would block.
    m_deps.worker.post(
        [this, processID, bundleID, toldTitle = std::move(toldTitle), completion = std::move(completion)]() mutable {
            std::optional<ClipSource> answer;
            if (m_deps.accessibility.isTrusted())
                answer = readFrontWindowSource(processID, bundleID);
            // The told title replaces one that was read but leaves the address alone. When nothing
            // could be read, it still makes an answer with a title and no address.
            if (toldTitle) {
                if (!answer)
                    answer = ClipSource{};
                answer->title = toldTitle;
            }
            // Brings the answer from the worker to the thread of the application object. The
            // queued call holds the completion and the answer but not the resolver, so it can run
            // after the resolver is gone.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [completion = std::move(completion), answer] { completion(answer); },
                Qt::QueuedConnection);
        });
}

std::optional<ClipSource> ClipSourceResolver::readFrontWindowSource(qint64 processID,
                                                                    const std::optional<QString>& bundleID)
{
    const AccessibleElementPtr app = m_deps.accessibility.application(processID, kMessagingTimeoutSeconds);
    if (!app)
        return std::nullopt;
    // An application may report no focused window, so its main window is the second choice.
    AccessibleElementPtr window = app->focusedWindow();
    if (!window)
        window = app->mainWindow();
    if (!window)
        return std::nullopt;

    const std::optional<QString> title = cleanWindowTitle(trimmedText(window->title()));
    std::optional<QString> address;
    if (bundleID && browserBundleIDs().contains(*bundleID)) {
        address = webAreaURL(*window);
        // A browser may build its page tree only once asked to. The second search is worth its
        // wait only if the request took effect, and it happens once; the sleep holds up the serial
        // worker, and with it the look-ups queued behind.
        if (!address && m_deps.enhanced.enableEnhancedAccessibility(*app, processID)) {
            m_deps.sleep(kEnhancedWaitMilliseconds);
            address = webAreaURL(*window);
        }
    }
    if (!address) {
        // Editors name their document; only a file counts as its address.
        if (const std::optional<QString> document = trimmedText(window->document())) {
            if (const std::optional<QUrl> url = urlOf(*document); url && url->isLocalFile())
                address = document;
        }
    }
    const bool hasAddress = address && !address->isEmpty();
    const bool hasTitle = title && !title->isEmpty();
    // An empty source is reported as none, so that callers need not tell the two apart.
    if (!hasAddress && !hasTitle)
        return std::nullopt;
    return ClipSource{hasAddress ? address : std::nullopt, hasTitle ? title : std::nullopt};
}

std::optional<QString> ClipSourceResolver::webAreaURL(const AccessibleElement& window)
{
    struct Entry {
        // A plain pointer because the starting window comes as a reference without an owner; for
        // children, the owner beside it keeps the element alive.
        const AccessibleElement* element;
        AccessibleElementPtr owner; // keeps children alive while queued
        int depth;
    };
    QQueue<Entry> queue;
    queue.enqueue({&window, nullptr, 0});
    int examined = 0;
    while (true) {
        const Entry entry = queue.dequeue();
        const std::optional<AccessibleRole> role = entry.element->role();
        if (role == AccessibleRole::webArea) {
            if (const std::optional<QString> text = trimmedText(entry.element->url())) {
                if (const std::optional<QUrl> url = urlOf(*text)) {
                    const QString scheme = url->scheme().toLower();
                    if (scheme == u"http" || scheme == u"https")
                        return text;
                }
            }
            // Nothing below a web area is searched.
        } else if (entry.depth <= kWebAreaMaxDepth - 1) {
            if (const auto children = entry.element->children()) {
                for (const AccessibleElementPtr& child : *children) {
                    if (child)
                        queue.enqueue({child.get(), child, entry.depth + 1});
                }
            }
        }
        if (queue.isEmpty())
            return std::nullopt;
        // Counted after each element that gave no address: the 600th ends the search even if
        // others are queued. This bounds the round trips a large window can cost.
        if (++examined >= kWebAreaMaxElements)
            return std::nullopt;
    }
}

std::optional<QString> ClipSourceResolver::cleanWindowTitle(const std::optional<QString>& title)
{
    if (!title)
        return std::nullopt;
    static const QStringList suffixes{
        u" - Google Chrome"_s, u" — Mozilla Firefox"_s, u" - Mozilla Firefox"_s, u" - Microsoft Edge"_s,
        u" - Brave"_s,         u" - Opera"_s,           u" - Vivaldi"_s,         u" - Chromium"_s,
    };
    QString text = *title;
    // Each suffix is tried once, in list order, on what the earlier ones left.
    for (const QString& suffix : suffixes) {
        if (text.endsWith(suffix))
            text.chop(suffix.size());
    }
    // Counted in graphemes, so the cut does not split an accented letter or an emoji. The limit
    // applies after the suffix is gone: 310 graphemes are cut to the first 300.
    if (hasMoreGraphemesThan(text, kTitleLimit))
        text = leadingGraphemes(text, kTitleLimit);
    return text;
}

QString ClipSourceResolver::textFragmentLink(const QString& url, const ClipboardItem& clip)
{
    if (clip.type != ClipboardType::text && clip.type != ClipboardType::code)
        return url;
    // The link lands on the browser's command line, which other local users
    // can read, and in its history: no secret goes into it.
    if (clip.isSensitive || clip.isOneTimeCode)
        return url;
    const QStringList lines = nonEmptyLines(clip.content);
    if (lines.isEmpty())
        return url;
    // One or two characters would match almost anywhere on a page, so they get no fragment.
    if (!hasMoreGraphemesThan(clip.content, 2))
        return url;

    QString directive;
    if (lines.size() == 1 && !hasMoreGraphemesThan(lines.first(), 80)) {
        directive = percentEncoded(lines.first());
    } else {
        // A longer text is given as a range: up to six words from the start of the first line and
        // up to six from the end of the last. "Red fox" above "runs off" becomes
        // "Red%20fox,runs%20off"; the bare comma separates the two ends, while commas in the text
        // are encoded.
        const QString start = words(lines.first()).mid(0, 6).join(u' ');
        const QStringList lastWords = words(lines.last());
        const QString end = lastWords.mid(qMax<qsizetype>(0, lastWords.size() - 6)).join(u' ');
        if (start.isEmpty() || end.isEmpty())
            return url;
        directive = percentEncoded(start) + u',' + percentEncoded(end);
    }
    // An address that already has a fragment keeps it and gets the directive appended; otherwise
    // the "#" is added first. Should the result not parse, the plain address is returned.
    const QString link = asciiAddress(url + (url.contains(u'#') ? u":~:text="_s : u"#:~:text="_s) + directive);
    return urlOf(link) ? link : url;
}

std::optional<QString> ClipSourceResolver::clipSourceLabel(const ClipboardItem& clip)
{
    if (clip.sourceURL) {
        if (const std::optional<QUrl> url = urlOf(*clip.sourceURL)) {
            if (url->isLocalFile())
                return QFileInfo(url->path()).fileName();
            const QString host = url->host();
            if (!host.isEmpty())
                return host.startsWith(u"www."_s) ? host.mid(4) : host;
            return clip.sourceAppName;
        }
    }
    return clip.sourceAppName;
}

bool ClipSourceResolver::canOpenClipSource(const ClipboardItem& item) const
{
    // An openable address is enough, whether or not the source application can be located. Without
    // one, the clip needs another application that the opener can locate.
    if (openableURL(item.sourceURL))
        return true;
    if (!item.sourceAppBundleID)
        return false;
    if (*item.sourceAppBundleID == QLatin1String(ClipboardManager::kOwnBundleID))
        return false;
    return m_deps.opener.applicationLocation(*item.sourceAppBundleID).has_value();
}

void ClipSourceResolver::openClipSource(const ClipboardItem& item)
{
    std::optional<QString> application;
    if (item.sourceAppBundleID)
        application = m_deps.opener.applicationLocation(*item.sourceAppBundleID);

    const std::optional<QUrl> address = openableURL(item.sourceURL);
    if (!address) {
        if (application)
            m_deps.opener.openApplication(*application);
        return;
    }
    // A recorded file may have been moved or deleted since the copy. The application is then
    // opened alone, and with no application either, nothing happens.
    if (address->isLocalFile() && !QFileInfo::exists(address->toLocalFile())) {
        if (application)
            m_deps.opener.openApplication(*application);
        return;
    }
    // File addresses go out as recorded; the text fragment is for web pages.
    const QString target = address->isLocalFile() ? *item.sourceURL : textFragmentLink(*item.sourceURL, item);
    if (application)
        m_deps.opener.openURLs({target}, *application);
    else
        m_deps.opener.openURL(target);
}

} // namespace pindra
