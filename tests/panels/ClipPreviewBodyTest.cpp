/*
 * These tests check which body a clip's preview gets, how tall that body wants to be, and how it
 * reacts to appearance, long text and sensitive clips. choosePreviewBody() is tested alone first,
 * as a plain decision from clip to kind, language and colour. The widget tests then build a
 * ClipPreviewBody from the same sort of clip and cast body() to the class expected for that kind.
 * The bodies share one manager, which holds the image files, and one PrivacySettings, which
 * remembers revealed clips. The last test renders sample clips to pictures.
 */
#include "panels/ClipPreviewBody.h"

#include "content/SyntaxHighlighter.h"
#include "content/views/SyntaxHighlighter.h"
#include "core/PrivacySettings.h"
#include "support/HistoryFixture.h"
#include "support/Images.h"
#include "ui/AppearancePalette.h"
#include "ui/ClipImage.h"
#include "ui/Gallery.h"
#include "ui/SensitiveMask.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace pindra {
namespace {

using namespace pindra::test;
using Kind = PreviewBodyChoice::Kind;

class ClipPreviewBodyTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    PrivacySettings privacySettings{preferences};

    // The type is overwritten after clip() has built the item, so a test can pair a kind with
    // content that does not fit it, such as a colour holding "reddish".
    static ClipboardItem typed(ClipboardType type, const QString& content)
    {
        ClipboardItem item = clip(content, 1);
        item.type = type;
        return item;
    }
    // An empty byte array stands for an image whose file is missing. With a file the picture is
    // 400 by 200, the 2:1 shape the height checks below rely on. "Image Content" is the stored
    // text that the fallback has to show.
    ClipboardItem imageClip(bool withFile)
    {
        return storedImage(QStringLiteral("Image Content"), 1, withFile ? png(400, 200) : QByteArray());
    }
};

TEST_F(ClipPreviewBodyTest, ChoosesTheBodyByKindAndFallsBackToText)
{
    ClipboardItem swift = typed(ClipboardType::code, "let x = 1");
    swift.language = QStringLiteral("swift");
    struct Case {
        const char* name;
        ClipboardItem item;
        Kind kind;
        QString language;
    };
    const Case cases[] = {
        {"code with a language", swift, Kind::code, "swift"},
        {"code without one is plain text code", typed(ClipboardType::code, "x = 1"), Kind::code, "text"},
        {"colour that parses", typed(ClipboardType::color, "#ff0000"), Kind::color, {}},
        {"colour that does not parse", typed(ClipboardType::color, "reddish"), Kind::text, {}},
        {"image with its file", imageClip(true), Kind::image, {}},
        {"image whose file is missing", imageClip(false), Kind::text, {}},
        {"text", typed(ClipboardType::text, "hello"), Kind::text, {}},
        {"link shows its address", typed(ClipboardType::link, "https://example.com"), Kind::text, {}},
        {"file shows its paths", typed(ClipboardType::file, "/tmp/a\n/tmp/b"), Kind::text, {}},
    };
    // The trace names the row in a failure message, as the loop runs the same two checks for all
    // of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewBodyChoice choice = choosePreviewBody(*manager, c.item);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.language, c.language);
    }
    // Spaces around the value and capital letters do not stop it from parsing. The parts run from
    // 0 to 1, so FF becomes 1 and 00 becomes 0.
    EXPECT_EQ(choosePreviewBody(*manager, typed(ClipboardType::color, " #FF0000 ")).color, (ColorValue{1, 0, 0, 1}));
}

TEST_F(ClipPreviewBodyTest, BuildsTheWidgetOfEachKind)
{
    // No language is set on this clip, so the highlighter has to report the fallback "text".
    ClipPreviewBody code(typed(ClipboardType::code, "x = 1"), *manager, privacySettings);
    auto* highlighter = qobject_cast<SyntaxHighlighter*>(code.body());
    // qobject_cast gives null for a widget of another class. The assertion ends the test there,
    // before the pointer is used.
    ASSERT_NE(highlighter, nullptr);
    EXPECT_EQ(highlighter->language(), "text");

    ClipPreviewBody colour(typed(ClipboardType::color, "#ff0000"), *manager, privacySettings);
    auto* swatch = qobject_cast<PreviewColorSwatch*>(colour.body());
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->label(), "#FF0000");
    EXPECT_EQ(swatch->color(), QColor(255, 0, 0));
    EXPECT_EQ(colour.heightForWidth(300), ClipPreviewBody::kColorHeight);

    ClipPreviewBody picture(imageClip(true), *manager, privacySettings);
    auto* image = qobject_cast<ClipImage*>(picture.body());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->path(), ClipImageChoice::Path::still);
    // A 2:1 picture at 300 points wide needs 150; a narrow tall box stops at 280.
    EXPECT_EQ(picture.heightForWidth(300), 150);
    // At 2000 wide the 2:1 picture would need 1000, so the cap decides the height here and not the
    // shape.
    EXPECT_EQ(picture.heightForWidth(2000), ClipPreviewBody::kImageMaxHeight);

    // An image without its file shows the clip's stored text.
    ClipPreviewBody missing(imageClip(false), *manager, privacySettings);
    auto* text = qobject_cast<PreviewTextBox*>(missing.body());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->label()->text(), "Image Content");
}

TEST_F(ClipPreviewBodyTest, CodeBoxFollowsThePanelsAppearance)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    // The layout hands the body to the panel as its child, so the panel on the stack deletes it at
    // the end of the test.
    auto* body = new ClipPreviewBody(typed(ClipboardType::code, "x = 1"), *manager, privacySettings);
    layout->addWidget(body);
    panel.resize(320, 120);
    // With this attribute show() still lays out and polishes the widgets, but no window appears on
    // the screen. It has to be set before show().
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    auto* highlighter = qobject_cast<SyntaxHighlighter*>(body->body());
    ASSERT_NE(highlighter, nullptr);
    // The sampled pixel lies 8 from the right edge at half height. The short "x = 1" starts at the
    // left and does not reach it, so the colour read is the background of the box.
    const auto drawnBox = [highlighter] {
        const QImage image = highlighter->grab().toImage();
        return image.pixelColor(image.width() - 8, image.height() / 2);
    };

    // Dark, light and dark again switches one living widget in both directions. A colour fixed at
    // construction would fail on the second round.
    for (const bool dark : {true, false, true}) {
        setWidgetAppearance(panel, dark ? darkAppearanceName : lightAppearanceName);
        EXPECT_EQ(drawnBox(), codeBoxColors(dark).background) << dark;
        // Plain code text is drawn in the label colour of the appearance.
        EXPECT_EQ(highlighter->findChild<QTextEdit*>()->palette().color(QPalette::Text).lightnessF() > 0.5, dark);
    }
}

TEST_F(ClipPreviewBodyTest, LongTextScrollsInsideABoxOfAtMost240)
{
    // Sixty lines would have to be 4 high each to fit into 240, so the text overflows with any
    // readable font.
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QStringLiteral("line %1").arg(i);
    ClipPreviewBody body(typed(ClipboardType::text, lines.join('\n')), *manager, privacySettings);
    EXPECT_EQ(body.heightForWidth(320), ClipPreviewBody::kTextMaxHeight);
    // The body gets 600, far more than the cap. The box must still end at its maximum instead of
    // filling the space.
    body.resize(320, 600);
    body.show();
    auto* box = qobject_cast<PreviewTextBox*>(body.body());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height(), ClipPreviewBody::kTextMaxHeight);
    EXPECT_GT(box->scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(box->scrollArea()->verticalScrollBar()->isVisible());

    // A short text takes only its own height, without a scroll bar.
    body.setItem(typed(ClipboardType::text, "short"));
    EXPECT_LT(body.heightForWidth(320), 60);
    EXPECT_GT(body.heightForWidth(320), 0);
    // The box is looked up again after setItem(), so the check does not depend on the earlier
    // widget still being the body.
    box = qobject_cast<PreviewTextBox*>(body.body());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->scrollArea()->verticalScrollBar()->isVisible());
}

TEST_F(ClipPreviewBodyTest, SensitiveClipStaysHiddenUntilShown)
{
    const ClipboardItem kinds[] = {typed(ClipboardType::text, "hunter2"), typed(ClipboardType::code, "token = 1"),
                                   typed(ClipboardType::color, "#123456"), imageClip(true)};
    // The loop takes each clip by value because the array is const and the flag is set on the
    // copy.
    for (ClipboardItem item : kinds) {
        item.isSensitive = true;
        ClipPreviewBody body(item, *manager, privacySettings);
        body.resize(320, 300);
        body.show();
        ASSERT_NE(body.mask(), nullptr);
        EXPECT_TRUE(body.mask()->isMasked());
        // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
        // whenever a parent is not shown.
        EXPECT_TRUE(body.body()->isHidden());
        EXPECT_FALSE(body.mask()->showButton()->isHidden());
    }

    ClipboardItem secret = typed(ClipboardType::text, "hunter2");
    secret.isSensitive = true;
    ClipPreviewBody body(secret, *manager, privacySettings);
    // click() runs the connected slots before it returns, so the results can be checked at once
    // without an event loop. This body is never shown, which is why isHidden() is the question
    // asked below.
    body.mask()->showButton()->click();
    EXPECT_FALSE(body.mask()->isMasked());
    EXPECT_FALSE(body.body()->isHidden());
    // The reveal is kept by clip id in the shared settings, not only in this widget.
    EXPECT_TRUE(privacySettings.revealedClipIDs().contains(secret.id));
}

TEST_F(ClipPreviewBodyTest, RendersToTheGallery)
{
    ClipboardItem code = typed(ClipboardType::code, "func greet() {\n    print(\"hello\")\n}");
    code.language = QStringLiteral("swift");
    ClipboardItem secret = typed(ClipboardType::text, "correct horse battery staple");
    secret.isSensitive = true;
    const std::pair<QString, ClipboardItem> cases[] = {
        {"text", typed(ClipboardType::text, "A note to self:\nbuy milk, eggs and bread on the way home.")},
        {"code", code},
        {"color", typed(ClipboardType::color, "#1877f2")},
        {"image", imageClip(true)},
        {"sensitive", secret},
    };
    for (const auto& [name, item] : cases) {
        // The plain copy is there for the lambda: before C++20 a structured binding such as item
        // cannot be captured.
        const ClipboardItem shown = item;
        // The gallery gets a factory instead of a widget, so each call makes a new body from the
        // same clip.
        const QStringList paths = gallery::renderBoth(
            "clip-preview-body-" + name, [&] { return new ClipPreviewBody(shown, *manager, privacySettings); },
            QSize(340, 200));
        EXPECT_TRUE(gallery::checkPictures(paths, QSize(340, 200))) << name.toStdString();
    }
}

} // namespace
} // namespace pindra
