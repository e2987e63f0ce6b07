// A stack paste end to end: a private Xvfb with openbox, the real clipboard,
// XTest keys and a text window of this process as the target.

#include "paste/ClipCopier.h"
#include "paste/CombineSheetModel.h"
#include "paste/PasteEngine.h"

#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyInjector.h"

#include "x11/RealClipboardFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

#include <X11/Xlib.h>

#include "x11/DesktopTestMain.h"

namespace pindra {
namespace {

constexpr int waitMs = 10000;
QByteArray displayName;

using test::waitFor;

// The real clipboard and keys, and a text window of this process to paste into.
class PasteEngineX11Test : public test::RealClipboardFixture {
protected:
    void showTarget()
    {
        ASSERT_TRUE(keys.isAvailable());
        editor.setWindowTitle(QStringLiteral("target"));
        editor.resize(300, 200);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, waitMs));
        target.windowID = editor.winId();
    }

    ClipCopier copier{{history, pasteboard, preferences, secureStore, nullptr}};
    XTestKeyInjector keys{displayName};
    X11Workspace workspace{displayName, {}, {}};
    QPlainTextEdit editor;
    RunningApplication target;
};

TEST_F(PasteEngineX11Test, StackArrivesInTheTargetWindow)
{
    // The target, and a window of "ours" that is in front when the paste starts.
    showTarget();
    QLabel own(QStringLiteral("own window"));
    own.resize(200, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, waitMs));
    own.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &own; }));

    bool hidden = false;
    PasteEngine engine({&copier,
                        pasteboard,
                        preferences,
                        keys,
                        scheduler,
                        &workspace,
                        nullptr,
                        nullptr,
                        [&] {
                            own.hide();
                            hidden = true;
                        },
                        {}});

    QList<ClipboardItem> clips;
    for (const char* text : {"one", "two", "three"}) {
        ClipboardItem item;
        item.content = QString::fromUtf8(text);
        clips.append(item);
    }
    history.setItems(clips);

    engine.paste(clips, StackSeparator::newLine, target);
    EXPECT_TRUE(hidden);

    EXPECT_TRUE(waitFor([&] { return !engine.isRunning(); }));
    EXPECT_TRUE(waitFor([&] { return editor.toPlainText() == QStringLiteral("one\ntwo\nthree"); }))
        << editor.toPlainText().toStdString();
    EXPECT_EQ(QApplication::activeWindow(), &editor);
    // Our own clipboard writes are not taken for new copies.
    EXPECT_EQ(history.lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(pasteboard.string(), QStringLiteral("three"));
}

TEST_F(PasteEngineX11Test, MergedClipsArriveAsOneText)
{
    showTarget();
    PasteEngine engine({&copier, pasteboard, preferences, keys, scheduler, &workspace, nullptr, nullptr, {}, {}});
    // The application's side of the command bus: a text is pasted as it is.
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [&](const QString& name, const QVariant& object, const QVariantMap&) {
                         if (name == CombineSheetModel::kPasteNotification
                             && object.metaType().id() == QMetaType::QString)
                             engine.pasteText(object.toString(), target, 0);
                     });

    QList<ClipboardItem> clips;
    for (const char* text : {"  milk ", "eggs", "bread\n"}) {
        ClipboardItem item;
        item.content = QString::fromUtf8(text);
        clips.append(item);
    }
    history.setItems(clips);

    bool closed = false;
    CombineSheetModel sheet({history, preferences, notifications, SystemClock::instance(), &pasteboard},
                            {clips[0].id, clips[1].id, clips[2].id}, CombineSheetModel::Mode::merge);
    sheet.setOnDone([&] { closed = true; });
    sheet.setMergeSeparator(MergeSeparator::bullets);
    sheet.pasteMerged();
    EXPECT_TRUE(closed);

    EXPECT_TRUE(waitFor([&] { return editor.toPlainText() == QStringLiteral("- milk\n- eggs\n- bread"); }))
        << editor.toPlainText().toStdString();
    // One paste of the whole text, not three; and it is not captured as a copy.
    EXPECT_EQ(pasteboard.string(), QStringLiteral("- milk\n- eggs\n- bread"));
    EXPECT_EQ(history.lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(history.items().size(), 3);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    return pindra::test::desktopTestMain(argc, argv, 200, pindra::displayName);
}
