/*
 * Checks that a view of a sensitive clip stays covered until its button is clicked, and is covered
 * again when the revealed clips are cleared. The tests wrap a label, line edit or text in a mask,
 * drive it through the privacy settings or simulated input, and read back visibility, focus,
 * clipboard and accessible names. The state behind a reveal sits in the shared privacy settings
 * and is keyed by clip id, so masks built on the same clip change together. Most checks cover both
 * the compact row and the full layout.
 */
#include "ui/SensitiveMask.h"

#include "SharedAppearanceGuard.h"
#include "core/PrivacySettings.h"
#include "platform/fake/InMemoryPreferences.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace pindra {
namespace {

using test::isQuickEaseOut;
using test::SharedAppearanceGuard;

// The preferences come before the privacy settings because members are built in declaration order
// and the settings are constructed from them. Each test gets a new pair, so a reveal in one does
// not carry into the next.
class SensitiveMaskTest : public ::testing::Test {
protected:
    InMemoryPreferences preferences;
    PrivacySettings privacy{preferences};

    // Every clip has the same content, so only the flag and the item's own id can tell two apart.
    static ClipboardItem clip(bool sensitive)
    {
        ClipboardItem item;
        item.content = "hunter2";
        item.isSensitive = sensitive;
        return item;
    }
    // Read-only text can still be selected and copied, so a blocked copy has to be the mask's
    // doing. The caller takes ownership.
    static QLineEdit* secretField()
    {
        auto* field = new QLineEdit("hunter2");
        field->setReadOnly(true);
        return field;
    }
};

TEST_F(SensitiveMaskTest, MasksOnlySensitiveClipsWhileHidingIsOn)
{
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        // Hiding has not been switched on here, so this also relies on the settings starting with
        // it on.
        SensitiveMask plain(new QLabel("plain"), clip(false), compact, privacy);
        EXPECT_FALSE(plain.isMasked());
        EXPECT_FALSE(plain.content()->isHidden());
        EXPECT_TRUE(plain.showButton()->isHidden());

        SensitiveMask secret(new QLabel("secret"), clip(true), compact, privacy);
        EXPECT_TRUE(secret.isMasked());
        EXPECT_TRUE(secret.content()->isHidden());
        EXPECT_FALSE(secret.showButton()->isHidden());
        // The dots stand in for the content in the compact row alone; in the full layout they stay
        // hidden even while masked.
        EXPECT_EQ(secret.dotsLabel()->isHidden(), !compact);

        // The mask already exists when the setting changes, so it has to follow the change and not
        // just read it once when built.
        privacy.setHideSensitiveClips(false);
        EXPECT_FALSE(secret.isMasked());
        EXPECT_FALSE(secret.content()->isHidden());
        EXPECT_TRUE(secret.showButton()->isHidden());
        EXPECT_TRUE(secret.dotsLabel()->isHidden());
        // Besides checking that the mask returns, this restores the setting for the second pass of
        // the loop, which shares the same privacy object.
        privacy.setHideSensitiveClips(true);
        EXPECT_TRUE(secret.content()->isHidden());
    }
}

TEST_F(SensitiveMaskTest, CompactRowShowsDotsAndTheButton)
{
    SensitiveMask mask(new QLabel("hunter2"), clip(true), true, privacy);
    // The number of dots is fixed at 12 and does not give away the length of the text, which is 7
    // characters here.
    EXPECT_EQ(mask.dotsLabel()->text(), QString(12, QChar(0x2022)));
    EXPECT_EQ(mask.dotsLabel()->accessibleName(), "Sensitive clip, hidden");
    EXPECT_EQ(mask.showButton()->text(), "Show");
    EXPECT_EQ(mask.showButton()->accessibleName(), "Show sensitive clip");
    EXPECT_EQ(mask.showButton()->toolTip(), "Show this sensitive clip");
    EXPECT_EQ(mask.showButton()->sizeHint().height(), 20);

    // A narrow row cuts the dots, never the button.
    const QSize button = mask.showButton()->sizeHint();
    // Beyond the button just 20 pixels are left, of which the dots may take at most 12.
    mask.resize(button.width() + 20, 24);
    mask.show();
    EXPECT_EQ(mask.showButton()->size(), button);
    EXPECT_LE(mask.dotsLabel()->width(), 12);
}

TEST_F(SensitiveMaskTest, FullLayoutKeepsTheContentsSizeAndCentresTheButton)
{
    auto* content = new QLabel("a long secret line\nand another");
    // Read before the mask takes the label over, so the expected size is the label's own.
    const QSize hint = content->sizeHint();
    SensitiveMask mask(content, clip(true), false, privacy);
    EXPECT_EQ(mask.sizeHint(), hint);
    mask.resize(300, 120);
    mask.show();
    EXPECT_EQ(mask.showButton()->geometry().center(), mask.rect().center());
    EXPECT_TRUE(mask.dotsLabel()->isHidden());
    // The picture under the button is drawn from the hidden content.
    const QPixmap shot = mask.grab();
    EXPECT_FALSE(shot.isNull());
}

// The masked content can neither be read by selecting and copying, nor
// dragged: it takes no pointer, keyboard or focus while masked.
TEST_F(SensitiveMaskTest, MaskedContentCannotBeSelectedOrCopied)
{
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QLineEdit* field = secretField();
        auto* mask = new SensitiveMask(field, clip(true), compact, privacy);
        layout->addWidget(mask);
        window.resize(320, 80);
        window.show();
        // Mouse and key events go through the window handle below, so the window has to be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A known value makes an unwanted copy visible: had the secret been copied, this text
        // would be gone.
        QApplication::clipboard()->setText("before");

        // The point lies 6 pixels in from the left at mid-height, in window coordinates. Sending
        // events to the window and not to the field lets Qt choose the receiver, as it would for a
        // real pointer.
        const QPoint inField = mask->mapTo(&window, QPoint(6, mask->height() / 2));
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, inField);
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, inField);
        QTest::mouseMove(window.windowHandle(), inField + QPoint(200, 0));
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, inField + QPoint(200, 0));
        // Focus is also asked for in code, first on the field and later on the mask, so the
        // keyboard is tried without relying on the clicks.
        field->setFocus();
        QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_C, Qt::ControlModifier);
        mask->setFocus();
        QTest::keyClick(window.windowHandle(), Qt::Key_C, Qt::ControlModifier);

        EXPECT_FALSE(field->hasFocus());
        EXPECT_FALSE(field->isVisible());
        EXPECT_FALSE(field->hasSelectedText());
        EXPECT_EQ(QApplication::clipboard()->text(), "before");

        // Shown, the same gestures work again: the mask was what stopped them.
        QTest::mouseClick(mask->showButton(), Qt::LeftButton, {}, mask->showButton()->rect().center());
        // The steps below need the content shown, so the test stops here if the click did not
        // reveal it.
        ASSERT_FALSE(mask->isMasked());
        EXPECT_TRUE(field->isVisible());
        field->setFocus();
        QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "hunter2");

        // Masked again (relock): focus and selection go with it.
        privacy.clearRevealedClips();
        EXPECT_TRUE(mask->isMasked());
        EXPECT_FALSE(field->isVisible());
        EXPECT_FALSE(field->hasFocus());
    }
}

TEST_F(SensitiveMaskTest, ScreenReadersHearATextOnlyOnceShown)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* mask = new SensitiveMask(new DSText("hunter2", systemFont(12), Color::labelColor()), clip(true), false,
                                   privacy);
    layout->addWidget(mask);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Joins the accessible names of the whole window into one string, read anew at each call, so
    // the same search works before and after the reveal.
    const auto names = [&window] {
        QStringList found;
        // A std::function held by name, because the walk has to call itself for each child.
        const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            found.append(node->text(QAccessible::Name));
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(&window));
        return found.join(QLatin1Char('|'));
    };
    EXPECT_FALSE(names().contains("hunter2")) << names().toStdString();
    QTest::mouseClick(mask->showButton(), Qt::LeftButton, {}, mask->showButton()->rect().center());
    ASSERT_FALSE(mask->isMasked());
    EXPECT_TRUE(names().contains("hunter2")) << names().toStdString();
}

TEST_F(SensitiveMaskTest, RevealIsSharedByEveryViewOfTheClipOnly)
{
    // Light appearance with Reduce Motion on. It has to be in place before the click, when the
    // reveal picks its timing, and being declared first it outlives the masks.
    SharedAppearanceGuard shared(false, true);
    const ClipboardItem one = clip(true);
    // Same content and flag as the first clip, so a reveal matched by text instead of id would
    // wrongly open this one too.
    const ClipboardItem other = clip(true);
    SensitiveMask row(new QLabel("one"), one, true, privacy);
    SensitiveMask card(new QLabel("one"), one, false, privacy);
    SensitiveMask otherRow(new QLabel("other"), other, true, privacy);

    QTest::mouseClick(row.showButton(), Qt::LeftButton, {}, row.showButton()->rect().center());
    EXPECT_TRUE(privacy.revealedClipIDs().contains(one.id));
    EXPECT_FALSE(row.isMasked());
    EXPECT_FALSE(card.isMasked());
    EXPECT_FALSE(card.content()->isHidden());
    EXPECT_TRUE(otherRow.isMasked());
    // Reduce Motion: the reveal is the quick ease-out.
    EXPECT_TRUE(isQuickEaseOut(row.runningReveal()));

    // Relock hides it again everywhere.
    privacy.clearRevealedClips();
    EXPECT_TRUE(row.isMasked());
    EXPECT_TRUE(card.isMasked());
    EXPECT_TRUE(card.content()->isHidden());
}

} // namespace
} // namespace pindra
