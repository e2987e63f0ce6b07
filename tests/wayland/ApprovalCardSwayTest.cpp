// The approval card on sway. Without layer-shell a panel is an ordinary
// window that keeps a fixed size while it maps, so that sway floats it
// instead of tiling it; the sizes the card takes while it stays on screen
// must still reach the compositor. The card runs in this test program
// started with --approval-card (see SwayTestMain.cpp), with larger fonts, as
// a user who set them has: its requests then need frames of different
// heights (and at the usual size, to see what lies around the card).

#include "Screenshot.h"
#include "SwayIpc.h"
#include "TextWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int approvalWaitMs = 20000;
const QString kTitle = u"PindraApprovalCard"_s;

class ApprovalCard {
public:
    ~ApprovalCard()
    {
        m_process.kill();
        m_process.waitForFinished(approvalWaitMs);
    }

    // `largeText`: text twice as large, the rest of the card at its size.
    bool start(bool largeText = true)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
        if (largeText) {
            environment.insert(u"QT_FONT_DPI"_s, u"192"_s);
            environment.insert(u"QT_ENABLE_HIGHDPI_SCALING"_s, u"0"_s);
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] {
            const QByteArray output = m_process.readAllStandardError();
            errors += output;
            std::fwrite(output.constData(), 1, size_t(output.size()), stderr);
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            static const QRegularExpression line(u"^view:(\\d+)x(\\d+)$"_s);
            static const QRegularExpression cardLine(u"^card:(-?\\d+),(-?\\d+),(\\d+),(\\d+)$"_s);
            while (m_process.canReadLine()) {
                const QString text = QString::fromUtf8(m_process.readLine()).trimmed();
                if (const auto match = line.match(text); match.hasMatch())
                    viewSize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
                if (const auto match = cardLine.match(text); match.hasMatch())
                    cardRect = QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                     match.captured(4).toInt());
            }
        });
        m_process.start(QCoreApplication::applicationFilePath(), {u"--approval-card"_s});
        return m_process.waitForStarted(approvalWaitMs);
    }

    void ask(const QString& summary) { m_process.write(u"ask:%1\n"_s.arg(summary).toUtf8()); }
    void answer() { m_process.write("answer\n"); }

    // The size the card's view last took, and where the card lies in its window.
    QSize viewSize;
    QRect cardRect;
    // What the card's process printed on its error output.
    QByteArray errors;

private:
    QProcess m_process;
};

TEST(ApprovalCardSwayTest, theCardTakesTheSizeOfEachRequestWhileShown)
{
    const test::SwayIpc sway;
    ASSERT_TRUE(sway.isValid());
    ApprovalCard card;
    ASSERT_TRUE(card.start());

    // What sway shows of the card, once its size is `size`.
    std::optional<test::SwayIpc::Window> shown;
    const auto swayShows = [&](const QSize& size) {
        return QTest::qWaitFor(
            [&] {
                shown = sway.window(kTitle);
                return shown && shown->contentSize == size;
            },
            approvalWaitMs);
    };
    const auto sizeText = [&] {
        return shown ? u"%1x%2"_s.arg(shown->contentSize.width()).arg(shown->contentSize.height()).toStdString()
                     : std::string("not shown");
    };

    card.ask(u"See the names of your boards"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.viewSize.isValid(); }, approvalWaitMs));
    const QSize first = card.viewSize;
    ASSERT_TRUE(swayShows(first)) << "sway shows " << sizeText();
    const auto output = sway.focusedOutput();
    ASSERT_TRUE(output);
    EXPECT_LT(shown->rect.width(), output->rect.width()) << "tiled over the output instead of floating";

    // The next request's summary takes three lines: the shown card grows...
    card.ask(u"Search for “invoice”, “receipt”, “order confirmation” and “payment reminder” in up to 50 clips "
             u"copied from Mail, Thunderbird and Firefox over the last 30 days"_s);
    card.answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.viewSize.height() > first.height(); }, approvalWaitMs))
        << "the card's view did not grow from " << first.height() << ": it is " << card.viewSize.height();
    const QSize grown = card.viewSize;
    EXPECT_TRUE(swayShows(grown)) << "sway shows " << sizeText() << " for a card of " << grown.height();

    // ...and shrinks again for a short one.
    card.ask(u"See the names of your boards"_s);
    card.answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.viewSize == first; }, approvalWaitMs));
    EXPECT_TRUE(swayShows(first)) << "sway shows " << sizeText() << " for a card of " << first.height();

    // Its fades ask no window opacity, which Wayland cannot give.
    EXPECT_FALSE(card.errors.contains("window opacity")) << card.errors.toStdString();
}

// The window is taller than the card, which is as wide as the window: what
// the window holds beside and below the card lets the screen behind show
// through unchanged. A shadow the window cut off would show as a grey band.
TEST(ApprovalCardSwayTest, aroundTheCardTheScreenBehindShowsUnchanged)
{
    const test::SwayIpc sway;
    ASSERT_TRUE(sway.isValid());
    // A light screen behind, on which a shadow shows.
    test::TextWindow backdrop;
    ASSERT_TRUE(backdrop.open(u"org.pindra.TestBackdrop"_s, u"Backdrop"_s));
    QTest::qWait(300);
    const std::optional<QImage> before = test::screenshot();
    ASSERT_TRUE(before) << "grim could not read the screen";

    ApprovalCard card;
    ASSERT_TRUE(card.start(false));
    card.ask(u"See the names of your boards"_s);
    std::optional<test::SwayIpc::Window> shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = sway.window(kTitle);
            return shown && card.cardRect.isValid() && shown->contentSize == card.viewSize;
        },
        approvalWaitMs));
    // Its fade in is over.
    QTest::qWait(800);
    const std::optional<QImage> after = test::screenshot();
    ASSERT_TRUE(after) << "grim could not read the screen";

    const QRect window = shown->content;
    const QRect cardOnScreen = card.cardRect.translated(window.topLeft());
    ASSERT_LT(cardOnScreen.height(), window.height()) << "no room below the card";
    EXPECT_EQ(test::changedPixels(*before, *after, window, cardOnScreen), 0)
        << "around the card at " << cardOnScreen.x() << "," << cardOnScreen.y() << " " << cardOnScreen.width() << "x"
        << cardOnScreen.height() << " in the window at " << window.x() << "," << window.y() << " " << window.width()
        << "x" << window.height();
    // The card itself is there.
    EXPECT_GT(test::changedPixels(*before, *after, cardOnScreen), cardOnScreen.width() * cardOnScreen.height() / 2);
}

} // namespace
} // namespace pindra
