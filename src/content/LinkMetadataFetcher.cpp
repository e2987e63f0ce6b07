/*
 * Gathers a link's title, summary, site name, preview image and icon through a chain of callbacks
 * over the transport. Each run asks for the page with one user agent after another until a preview
 * image turns up, then tries the site's favicon if no icon was found. Every request goes through
 * the same redirect loop, which checks the host before each hop. Page text is parsed on a worker
 * and the answer is queued back to the asking thread. The run object holds the partial record and
 * is kept alive by the callbacks that wait on it.
 */
#include "content/LinkMetadataFetcher.h"

#include "content/HostSafety.h"
#include "platform/Utf8.h"
#include "platform/WorkerPool.h"

#include <QBuffer>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <memory>
#include <utility>

namespace pindra {

namespace {

using OptionalBytes = std::optional<QByteArray>;
using DataCompletion = std::function<void(const OptionalBytes&)>;
using ResponseCompletion = std::function<void(const LinkResponse&, const QUrl& finalUrl)>;

bool isAllowedScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// Every address we are about to contact, the first and each redirect target.
bool mayContact(const QUrl& url)
{
    return url.isValid() && isAllowedScheme(url) && !url.host().isEmpty() && !HostSafety::isBlockedLinkHost(url.host());
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSuccess(const LinkResponse& response)
{
    return response.completed && response.status >= 200 && response.status <= 299;
}

// Follows redirects itself, checking each hop before it is requested, so a
// public page cannot bounce the fetch onto a private host.
void getFollowingRedirects(LinkTransport& transport, LinkRequest request, int redirectsLeft,
                           ResponseCompletion completion)
{
    // Because each redirect calls this function again, this one test covers the first address and
    // every later target. A refused address is answered without a request.
    if (!mayContact(request.url)) {
        completion(LinkResponse{}, request.url);
        return;
    }
    const QUrl url = request.url;
    transport.get(request, [&transport, request, redirectsLeft, completion = std::move(completion),
                            url](const LinkResponse& response) {
        // A failed response, a final status or a redirect without a target ends the chain and is
        // handed on as it is.
        if (!response.completed || !isRedirect(response.status) || response.location.isEmpty()) {
            completion(response, url);
            return;
        }
        // Starting from 16, the seventeenth request is the last one; if that one redirects too,
        // the caller gets an empty response.
        if (redirectsLeft == 0) {
            completion(LinkResponse{}, url);
            return;
        }
        // Copying the request keeps its headers and size limit for the next hop.
        LinkRequest next = request;
        next.url = url.resolved(response.location);
        getFollowingRedirects(transport, std::move(next), redirectsLeft - 1, completion);
    });
}

void get(LinkTransport& transport, LinkRequest request, ResponseCompletion completion)
{
    getFollowingRedirects(transport, std::move(request), LinkMetadataFetcher::maximumRedirects, std::move(completion));
}

void fetchLinkPage(LinkTransport& transport, const QUrl& address, const QString& userAgent,
                   std::function<void(const std::optional<LinkPage>&)> completion)
{
    LinkRequest request;
    request.url = address;
    request.headers = {
        {"User-Agent", userAgent.toUtf8()},
        {"Accept", "text/html,application/xhtml+xml"},
        {"Accept-Language", "en-US,en;q=0.9"},
    };
    request.maxBytes = LinkMetadataFetcher::pageBytesDecoded;
    // A cut page is still useful because its head comes first, so reaching the limit is no failure
    // here.
    request.truncateAtLimit = true;
    get(transport, request, [completion = std::move(completion)](const LinkResponse& response, const QUrl& finalUrl) {
        if (!isSuccess(response)) {
            completion(std::nullopt);
            return;
        }
        // A page can be anything its site wants it to be: decode and scan it
        // on a worker, then answer on the thread that asked.
        // Always answered later through the event loop: a worker that is
        // done before the continuation is attached would otherwise answer
        // inside this call.
        auto* context = new QObject;
        // The body and final address are captured by value, since the response reference need not
        // outlive this callback.
        QtConcurrent::run(&workerPool(), [body = response.body, finalUrl] {
            return LinkPageParser::parseLinkPage(LinkMetadataFetcher::pageHeadText(body), finalUrl);
        }).then([context, completion](const LinkPage& page) {
            // The context object was created on the asking thread, so a queued call bound to it
            // runs there and not on the worker.
            QMetaObject::invokeMethod(
                context,
                [context, completion, page] {
                    completion(page);
                    // The context serves a single answer and is released through the event loop
                    // after it.
                    context->deleteLater();
                },
                Qt::QueuedConnection);
        });
    });
}

// Answers with bytes only when they decode as an image at least minimumWidth wide; a minimum of 0
// accepts any image that decodes.
void loadImageData(LinkTransport& transport, const QUrl& url, const QString& userAgent, int minimumWidth,
                   DataCompletion completion)
{
    LinkRequest request;
    request.url = url;
    request.headers = {{"User-Agent", userAgent.toUtf8()}, {"Accept", "image/*"}};
    request.maxBytes = LinkMetadataFetcher::largestImageBytes;
    // Unlike a page, a partial image is of no use, so an oversized one is not to be cut.
    request.truncateAtLimit = false;
    get(transport, request,
        [minimumWidth, completion = std::move(completion)](const LinkResponse& response, const QUrl&) {
            if (!isSuccess(response) || response.body.size() > LinkMetadataFetcher::largestImageBytes) {
                completion(std::nullopt);
                return;
            }
            // QBuffer needs a pointer to a non-const array, and the response is const.
            QByteArray body = response.body;
            QBuffer buffer(&body);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // The full decode is what proves the data is an image, whatever type the server
            // claimed.
            const QImage image = reader.read();
            if (image.isNull() || image.width() < minimumWidth) {
                completion(std::nullopt);
                return;
            }
            // The original encoded bytes are passed on; the decoded image served only for the
            // check.
            completion(response.body);
        });
}

// Tries the candidates one at a time, in order, and stops at the first that loads. An empty or
// exhausted list answers with nothing.
void firstData(LinkTransport& transport, QList<QUrl> candidates, qsizetype index, QString userAgent, int minimumWidth,
               DataCompletion completion)
{
    if (index >= candidates.size()) {
        completion(std::nullopt);
        return;
    }
    // The address is copied out because the list itself is moved into the callback below.
    const QUrl url = candidates.at(index);
    loadImageData(transport, url, userAgent, minimumWidth,
                  [&transport, candidates = std::move(candidates), index, userAgent, minimumWidth,
                   completion = std::move(completion)](const OptionalBytes& data) mutable {
                      if (data) {
                          completion(data);
                          return;
                      }
                      firstData(transport, std::move(candidates), index + 1, std::move(userAgent), minimumWidth,
                                std::move(completion));
                  });
}

void fillMissing(std::optional<QString>& field, const std::optional<QString>& value)
{
    // The first agent to give a value wins. Text that cleans to nothing leaves the field unset, so
    // a later agent can still fill it.
    if (!field)
        field = LinkMetadataFetcher::cleanedLinkText(value);
}

// One fetch's state; it lives as long as one of its steps is waiting.
struct FetchRun : std::enable_shared_from_this<FetchRun> {
    FetchRun(LinkTransport& transport, QUrl address, LinkMetadataFetcher::Completion completion)
        : transport(transport)
        , address(std::move(address))
        , completion(std::move(completion))
    {
    }

    LinkTransport& transport;
    QUrl address;
    LinkMetadataFetcher::Completion completion;
    // Filled in step by step and shared by all agents, so what one page gave survives the next
    // attempt.
    LinkMetadata record;
    qsizetype agentIndex = 0;

    // Starts the round for the current agent, or moves on to the favicon once the agents are used
    // up.
    void tryNextAgent()
    {
        const QStringList& agents = LinkMetadataFetcher::pageUserAgents();
        if (agentIndex >= agents.size()) {
            fetchFallbackIcon();
            return;
        }
        const QString agent = agents.at(agentIndex);
        // The callback holds a shared pointer to the run, which keeps it alive while the request
        // is pending.
        fetchLinkPage(transport, address, agent,
                      [self = shared_from_this(), agent](const std::optional<LinkPage>& page) {
                          if (!page) {
                              self->nextAgent();
                              return;
                          }
                          fillMissing(self->record.title, page->metadata.title);
                          fillMissing(self->record.summary, page->metadata.summary);
                          fillMissing(self->record.siteName, page->metadata.siteName);
                          // The image and icon are requested with the agent that received the
                          // page, and the image comes first.
                          self->loadPageImage(*page, agent);
                      });
    }

    void loadPageImage(const LinkPage& page, const QString& agent)
    {
        if (record.imageData) {
            loadPageIcon(page, agent);
            return;
        }
        firstData(transport, page.imageCandidates, 0, agent, LinkMetadataFetcher::smallestPreviewImageWidth,
                  [self = shared_from_this(), page, agent](const OptionalBytes& image) {
                      self->record.imageData = image;
                      self->loadPageIcon(page, agent);
                  });
    }

    void loadPageIcon(const LinkPage& page, const QString& agent)
    {
        // An icon found in an earlier round is kept, and the page's candidates are not requested
        // again.
        if (record.iconData) {
            afterPage();
            return;
        }
        firstData(transport, page.iconCandidates, 0, agent, 0, [self = shared_from_this()](const OptionalBytes& icon) {
            self->record.iconData = icon;
            self->afterPage();
        });
    }

    void afterPage()
    {
        // The second agent only gets a try while no preview image was found.
        if (record.imageData)
            fetchFallbackIcon();
        else
            nextAgent();
    }

    void nextAgent()
    {
        ++agentIndex;
        tryNextAgent();
    }

    void fetchFallbackIcon()
    {
        // The favicon is only a last resort, so a page's own icon ends the run here.
        if (record.iconData || address.host().isEmpty()) {
            finish();
            return;
        }
        QUrl favicon;
        favicon.setScheme(address.scheme().isEmpty() ? QStringLiteral("https") : address.scheme());
        favicon.setHost(address.host());
        favicon.setPath(QStringLiteral("/favicon.ico"));
        if (!favicon.isValid()) {
            finish();
            return;
        }
        loadImageData(transport, favicon, LinkMetadataFetcher::pageUserAgents().first(), 0,
                      [self = shared_from_this()](const OptionalBytes& icon) {
                          self->record.iconData = icon;
                          self->finish();
                      });
    }

    void finish()
    {
        // A summary or site name alone is not worth showing, so a record with only those counts as
        // nothing found.
        if (!record.title && !record.imageData && !record.iconData)
            completion(std::nullopt);
        else
            completion(record);
    }
};

} // namespace

LinkMetadataFetcher::LinkMetadataFetcher(LinkTransport& transport)
    : transport_(transport)
{
}

const QStringList& LinkMetadataFetcher::pageUserAgents()
{
    // The order matters: the first entry starts each run and also requests the fallback favicon.
    static const QStringList agents{
        QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                       "Version/17.0 Safari/605.1.15"),
        QStringLiteral("Twitterbot/1.0"),
    };
    return agents;
}

std::optional<QUrl> LinkMetadataFetcher::normalizedLinkURL(const QString& linkText)
{
    QString text = linkText.trimmed();
    const QString lower = text.toLower();
    if (!lower.startsWith(u"http://") && !lower.startsWith(u"https://"))
        text.prepend(QStringLiteral("https://"));
    // Strict mode rejects malformed text where the tolerant default would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !isAllowedScheme(url))
        return std::nullopt;
    const QString host = url.host();
    // Requiring a dot turns away single words such as "hello", which would otherwise parse as a
    // host.
    if (host.isEmpty() || !host.contains(u'.'))
        return std::nullopt;
    // The same host test runs again before each request; testing here lets fetch answer at once
    // with nothing.
    if (HostSafety::isBlockedLinkHost(host))
        return std::nullopt;
    return url;
}

std::optional<QString> LinkMetadataFetcher::cleanedLinkText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // With Unicode properties on, \s also matches characters such as the no-break space. The
    // pattern is compiled once and reused.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = *text;
    // Each run of whitespace shrinks to one space, so a title broken over several lines becomes a
    // single line.
    cleaned.replace(whitespace, QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

QString LinkMetadataFetcher::pageHeadText(const QByteArray& body)
{
    const QByteArray kept = body.left(pageBytesDecoded);
    // A character cut off by the limit makes the page Latin-1, as any other
    // invalid UTF-8 does.
    QString text = decodeUtf8Strictly(kept).value_or(QString::fromLatin1(kept));
    // The search ignores case, so "</HEAD>" is found too; without a closing tag the whole text is
    // kept.
    const qsizetype headEnd = text.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive);
    // The 7 is the length of "</head>", which keeps the tag itself in the result.
    if (headEnd >= 0)
        text.truncate(headEnd + 7);
    return text;
}

void LinkMetadataFetcher::fetch(const QString& linkText, Completion completion) const
{
    const auto address = normalizedLinkURL(linkText);
    if (!address) {
        completion(std::nullopt);
        return;
    }
    // No desktop service here describes a link, so what the page itself
    // gives is all there is.
    auto run = std::make_shared<FetchRun>(transport_, *address, std::move(completion));
    // The local pointer ends with this function; from then on only the waiting callbacks own the
    // run. It has to be held by a shared pointer before this call, because the steps use
    // shared_from_this.
    run->tryNextAgent();
}

} // namespace pindra
