/*
 * Sends feedback through the real network code to a small HTTP server inside the test process,
 * then checks the request that arrived and the outcome reported back. Each test gets its own
 * fixture with fresh preferences, server and log capture; it sets the server's answer, sends, and
 * waits while the event loop runs both ends of the connection. The form tests add validation and
 * the states before, during and after a send on top of the same sender. The parsing of the system
 * version is checked on plain strings.
 */
#include "settings/FeedbackForm.h"
#include "settings/FeedbackSender.h"

#include "platform/fake/InMemoryPreferences.h"
#include "support/LogCapture.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// A one-request-at-a-time HTTP server on 127.0.0.1 that answers with the
// status and body the test sets, and keeps what it was sent.
class LocalHttpServer {
public:
    LocalHttpServer()
    {
        // Port 0 lets the system choose a free port, so test runs side by side do not collide.
        // url() asks the server for the number that was chosen.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied. The
            // socket is also the context object, which ends the connection to the lambda when the
            // socket is destroyed.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort())); }

    int status = 201;
    QByteArray body;
    int requests = 0;
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;
    QByteArray requestBody;

private:
    // Runs whenever bytes arrive, which may be in the middle of the headers or the body. It
    // collects them in the buffer and returns until the request is complete; only then does it
    // count the request and answer. The buffer is shared by all sockets, so requests must not
    // overlap.
    void read(QTcpSocket* socket)
    {
        m_buffer += socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        headers.clear();
        // A first line of "POST /path HTTP/1.1" gives the method at 0 and the path at 1. value()
        // yields an empty array on a malformed line, where an index would be out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        method = first.value(0);
        path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without the header the length becomes 0, and the request is complete at the blank line.
        const qsizetype length = headers.value("content-length").toLongLong();
        // The 4 is the blank line's "\r\n\r\n". With the headers ending at 100 and a body of 50
        // bytes, at least 154 bytes must be there.
        if (m_buffer.size() < end + 4 + length)
            return;
        requestBody = m_buffer.mid(end + 4, length);
        m_buffer.clear();
        ++requests;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the written answer has gone out, as disconnectFromHost() waits for
        // pending data.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_buffer;
};

class FeedbackSenderTest : public ::testing::Test {
protected:
    // The key is passed as a callback, and the two version strings reappear in the uploaded row.
    // An empty key stands for one that is not configured.
    FeedbackSender sender(QUrl base, QString key = u"k3y"_s)
    {
        return FeedbackSender(preferences, {base, [key] { return key; }, 2000}, u"2.4"_s, u"12.0.0"_s);
    }

    std::optional<FeedbackSender::Failure> send(FeedbackSender& s, std::optional<QString> email = std::nullopt)
    {
        // Two levels, because "no failure" is itself a valid answer: the outer optional tells
        // whether the callback has run, the inner one is empty on success.
        std::optional<std::optional<FeedbackSender::Failure>> result;
        s.send(u"idea"_s, u"More colours"_s, email, [&](auto failure) { result = failure; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        // If the wait runs out, a made-up failure with status -1 is returned, so a missing answer
        // cannot pass for a success.
        return result.value_or(FeedbackSender::Failure{FeedbackSender::FailureKind::server, -1});
    }

    InMemoryPreferences preferences;
    LocalHttpServer server;
    test::LogCapture log;
};

TEST_F(FeedbackSenderTest, PostsOneRowWithTheHeadersAndKeys)
{
    FeedbackSender s = sender(server.url());
    EXPECT_EQ(send(s), std::nullopt);
    EXPECT_EQ(server.method, "POST");
    EXPECT_EQ(server.path, "/rest/v1/pindra_feedback");
    EXPECT_EQ(server.headers.value("apikey"), "k3y");
    EXPECT_EQ(server.headers.value("authorization"), "Bearer k3y");
    EXPECT_EQ(server.headers.value("content-type"), "application/json");
    EXPECT_EQ(server.headers.value("prefer"), "return=minimal");
    const QString id = preferences.text(FeedbackSender::kInstallationIDKey).value_or(QString());
    ASSERT_FALSE(id.isEmpty());
    // Compares the raw bytes, which pins the order of the keys and the absence of spaces as well
    // as the values. The id is the one the sender stored in the preferences during the first send.
    EXPECT_EQ(server.requestBody, (u"{\"product_slug\":\"pindra\",\"installation_id\":\"%1\",\"app_version\":\"2.4\","
                                   "\"os_version\":\"12.0.0\",\"category\":\"idea\",\"message\":\"More colours\"}"_s)
                                      .arg(id)
                                      .toUtf8());

    // With an e-mail the row has a seventh key, and the same installation id.
    EXPECT_EQ(send(s, u"me@example.org"_s), std::nullopt);
    const QJsonObject row = QJsonDocument::fromJson(server.requestBody).object();
    EXPECT_EQ(row.size(), 7);
    EXPECT_EQ(row.value(u"contact_email"_s).toString(), u"me@example.org"_s);
    EXPECT_EQ(row.value(u"installation_id"_s).toString(), id);
}

TEST_F(FeedbackSenderTest, EveryAnswerHasItsText)
{
    using Kind = FeedbackSender::FailureKind;
    struct Case {
        int status;
        QByteArray body;
        std::optional<QString> text;
    };
    // The body can outweigh the status: a 404 that mentions "Too much feedback" gets the text
    // about the hourly limit, and a 400 with PGRST205 reads like a plain 404. Both 200 and 299
    // count as success, whatever the body says.
    const Case cases[] = {
        {200, "", std::nullopt},
        {299, "ok", std::nullopt},
        {429, "Too much feedback", u"You’ve sent a lot of feedback this hour. Please try again later."_s},
        {404, "{\"m\":\"Too much feedback\"}", u"You’ve sent a lot of feedback this hour. Please try again later."_s},
        {404, "anything", u"Feedback can’t be received right now. Please email us instead."_s},
        {400, "{\"code\":\"PGRST205\"}", u"Feedback can’t be received right now. Please email us instead."_s},
        {500, "boom", u"Couldn’t send feedback (error 500). Please try again."_s},
    };
    FeedbackSender s = sender(server.url());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.status = c.status;
        server.body = c.body;
        const std::optional<FeedbackSender::Failure> failure = send(s);
        // Turns the failure into optional text, so that success and an expected empty text compare
        // as equal.
        EXPECT_EQ(failure ? std::optional(failure->message()) : std::nullopt, c.text);
    }
    EXPECT_EQ((FeedbackSender::Failure{Kind::server, 0}).message(),
              u"Couldn’t send feedback (error 0). Please try again."_s);
}

TEST_F(FeedbackSenderTest, TheLogKeepsThreeHundredCharactersAndAMissingKeyIsLoggedTwice)
{
    FeedbackSender s = sender(server.url(), QString());
    server.status = 500;
    // Longer than the 300 characters the log keeps, so the exact message below proves the cut.
    server.body = QByteArray(1000, 'x');
    send(s);
    QStringList messages;
    for (const auto& entry : log.entries())
        messages << entry.message;
    EXPECT_EQ(messages.filter(u"BACKEND_KEY is not configured"_s).size(), 2);
    EXPECT_TRUE(messages.contains(u"Feedback upload failed (HTTP 500): "_s + QString(300, u'x')));
    // The server trims header values, so a "Bearer " followed by an empty key arrives here as the
    // bare word.
    EXPECT_EQ(server.headers.value("authorization"), "Bearer");
}

TEST_F(FeedbackSenderTest, NothingLeavesWithoutASetUpBackend)
{
    // One address has a reserved host name that never resolves, the other uses plain http to a
    // host that is not local. The loopback address of the other tests is accepted with http.
    for (const QUrl& base : {QUrl(u"https://backend.invalid/"_s), QUrl(u"http://feedback.example.org/"_s)}) {
        SCOPED_TRACE(base.toString().toStdString());
        FeedbackSender s = sender(base);
        const std::optional<FeedbackSender::Failure> failure = send(s);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, FeedbackSender::FailureKind::notSetUp);
    }
    EXPECT_TRUE(FeedbackSender::isSetUp(QUrl(u"https://api.example.org"_s)));
    EXPECT_EQ(server.requests, 0);
}

TEST_F(FeedbackSenderTest, NoServerMeansOffline)
{
    // Starting a server and deleting it again yields a port on which nothing listens any more. The
    // address has to be read before the deletion.
    LocalHttpServer* gone = new LocalHttpServer;
    const QUrl url = gone->url();
    delete gone;
    FeedbackSender s = sender(url);
    const std::optional<FeedbackSender::Failure> failure = send(s);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), u"Couldn’t reach the server. Check your connection and try again."_s);
}

TEST(OsVersionTest, DistributionVersionIsPaddedToThreeNumbers)
{
    EXPECT_EQ(osVersionFromOsRelease(u"NAME=\"Debian\"\nVERSION_ID=\"12\"\n"_s), u"12.0.0"_s);
    EXPECT_EQ(osVersionFromOsRelease(u"VERSION_ID=24.04\n"_s), u"24.04.0"_s);
    EXPECT_EQ(osVersionFromOsRelease(u"VERSION_ID=1.2.3.4\n"_s), u"1.2.3"_s);
    EXPECT_EQ(osVersionFromOsRelease(u"NAME=Arch\n"_s), u"0.0.0"_s);
}

// Deriving keeps the whole fixture but gives the form tests a suite name of their own.
class FeedbackFormTest : public FeedbackSenderTest { };

TEST_F(FeedbackFormTest, Validation)
{
    FeedbackSender s = sender(server.url());
    FeedbackForm form(s);
    EXPECT_EQ(form.category(), FeedbackForm::Category::idea);
    struct Case {
        QString message;
        QString email;
        bool canSend;
        QString counter;
    };
    // Length is counted after trimming, so "  abc \n" is 3, and both limits, 3 and 5000, are
    // allowed. A letter with a combining accent counts once: six code units give 3. A blank e-mail
    // is fine; otherwise it needs one @, a dot after it and no space inside.
    const Case cases[] = {
        {u"ab"_s, u""_s, false, u"2/5000"_s},
        {u"   "_s, u""_s, false, u"0/5000"_s},
        {u"  abc \n"_s, u""_s, true, u"3/5000"_s},
        {QString(5000, u'a'), u""_s, true, u"5000/5000"_s},
        {QString(5001, u'a'), u""_s, false, u"5001/5000"_s},
        {u"e\u0301e\u0301e\u0301"_s, u""_s, true, u"3/5000"_s},
        {u"hello"_s, u"   "_s, true, u"5/5000"_s},
        {u"hello"_s, u"a@b"_s, false, u"5/5000"_s},
        {u"hello"_s, u"a b@c.d"_s, false, u"5/5000"_s},
        {u"hello"_s, u"a@b@c.d"_s, false, u"5/5000"_s},
        {u"hello"_s, u"a@b.c"_s, true, u"5/5000"_s},
    };
    for (const Case& c : cases) {
        // Shortens the message, as two of the cases would put 5000 characters into a failure
        // report.
        SCOPED_TRACE(c.message.left(10).toStdString() + " " + c.email.toStdString());
        form.setMessage(c.message);
        form.setEmail(c.email);
        EXPECT_EQ(form.canSend(), c.canSend);
        EXPECT_EQ(form.counterText(), c.counter);
    }
    EXPECT_EQ(form.hint(FeedbackForm::Category::bug), u"What happened, and what did you expect?"_s);
    EXPECT_EQ(form.hint(FeedbackForm::Category::praise), u"Tell us as much as you like."_s);
}

TEST_F(FeedbackFormTest, SuccessEmptiesTheMessageAndFailureKeepsIt)
{
    FeedbackSender s = sender(server.url());
    FeedbackForm form(s);
    form.setCategory(FeedbackForm::Category::bug);
    form.setMessage(u"  It broke  "_s);
    form.setEmail(u"  me@example.org "_s);
    form.send();
    // The state changes within send() itself, before the event loop runs, so a second send is
    // blocked at once.
    EXPECT_TRUE(form.isSending());
    EXPECT_FALSE(form.canSend());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isSending(); }, 5000));
    EXPECT_EQ(form.result(), (FeedbackForm::Result{u"Thanks! Your feedback was sent."_s, false}));
    EXPECT_EQ(form.message(), QString());
    // The address stays in the form exactly as typed, spaces included; only the copy in the
    // uploaded row is trimmed.
    EXPECT_EQ(form.email(), u"  me@example.org "_s);
    const QJsonObject row = QJsonDocument::fromJson(server.requestBody).object();
    EXPECT_EQ(row.value(u"message"_s).toString(), u"It broke"_s);
    EXPECT_EQ(row.value(u"category"_s).toString(), u"bug"_s);
    EXPECT_EQ(row.value(u"contact_email"_s).toString(), u"me@example.org"_s);

    server.status = 500;
    form.setMessage(u"Again"_s);
    form.send();
    // Starting a new send clears the old result, so the earlier thanks does not stand beside a
    // pending upload.
    EXPECT_FALSE(form.result());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isSending(); }, 5000));
    EXPECT_EQ(form.result(), (FeedbackForm::Result{u"Couldn’t send feedback (error 500). Please try again."_s, true}));
    EXPECT_EQ(form.message(), u"Again"_s);
}

} // namespace
} // namespace pindra
