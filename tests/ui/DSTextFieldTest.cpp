/*
 * Paints text fields into pictures and measures the pixels: contrast of text and placeholder, the
 * rounded box and the focus ring, in light and dark. The Surface window gives a field a known
 * ground and a second field that can take the focus, so the same box can be grabbed at rest and
 * focused; the window has to be open and active before that. Colours are compared by distance or
 * contrast ratio, which leaves room for antialiasing. The last two tests cover the name told to
 * screen readers and the gallery pictures.
 */
#include "ui/DSTextField.h"

#include "Contrast.h"
#include "Gallery.h"
#include "ui/AppearancePalette.h"
#include "ui/DashboardShell.h"
#include "ui/FocusRing.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace pindra {
namespace {

using test::contrastRatio;

// A window of one appearance painted in `surface`, holding a stock field
// that can take the focus away and the field under test.
class Surface : public QWidget {
public:
    Surface(const QString& appearance, const Color& surface)
        : m_surface(surface)
    {
        setWidgetAppearance(*this, appearance);
        auto* layout = new QVBoxLayout(this);
        other = new QLineEdit(this);
        field = new DSTextField(QStringLiteral("Search"), QStringLiteral("Search snippets"), this);
        layout->addWidget(other);
        layout->addWidget(field);
        resize(240, 90);
    }

    // Keyboard focus needs an active window. The result is false when the window does not become
    // active in time, and the tests stop there, since pictures of a focused field would mean
    // nothing.
    bool open()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    // The field's part of the window, with or without the keyboard's focus.
    QImage grabField(bool focused)
    {
        (focused ? static_cast<QWidget*>(field) : other)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Grabbed through the window and not from the field, so the surface lies behind the box
        // and shows at its rounded corners.
        return grab(field->geometry()).toImage();
    }

    // Both fields are children of the window, which deletes them; the pointers are good as long as
    // the window lives.
    QLineEdit* other;
    DSTextField* field;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_surface.resolved(this));
    }

private:
    Color m_surface;
};

QColor over(const QColor& color, const QColor& ground)
{
    // The alpha moves out of the colour and into the weight of the mix, so it counts once: a
    // colour of alpha 0.25 is mixed as opaque at 0.25.
    QColor opaque = color;
    opaque.setAlpha(255);
    return mixColors(ground, opaque, color.alphaF());
}

int distance(const QColor& a, const QColor& b)
{
    // The sum over three channels, from 0 to 765. The limit of 6 used below thus allows about 2 a
    // channel.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The strongest contrast any pixel of the text area has against the box.
double textContrast(const QImage& picture)
{
    // The box's colour is read 4 pixels in from the left at mid height, beside the area scanned
    // for text.
    const QColor box = picture.pixelColor(4, picture.height() / 2);
    // 1 is the contrast of a colour with itself, so a picture without text gives 1.
    double best = 1;
    // Four rows at the top and bottom are left out, or the edge of the box and the focus ring
    // would be taken for text.
    for (int y = 4; y < picture.height() - 4; ++y) {
        for (int x = textFieldPadding; x < picture.width() / 2; ++x)
            best = std::max(best, contrastRatio(picture.pixelColor(x, y), box));
    }
    return best;
}

struct Ground {
    const char* name;
    Color surface;
};

const QList<Ground> grounds{
    {"window", Color::dsWindowBackground()}, {"page card", pageCardFill()}, {"dashboard card", dashboardCardFill()}};

// Text reaches 4.5:1 and the placeholder 3:1 on the field's box, at rest and
// focused, on every surface a field sits on, in both appearances.
TEST(DSTextFieldTest, textAndPlaceholderReadOnTheBoxEverywhere)
{
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        for (const Ground& ground : grounds) {
            SCOPED_TRACE(appearance.toStdString() + " on " + ground.name);
            Surface window(appearance, ground.surface);
            ASSERT_TRUE(window.open());
            for (const bool focused : {false, true}) {
                SCOPED_TRACE(focused ? "focused" : "at rest");
                // Clearing the field brings up the placeholder, so the first measure is the
                // placeholder's and the second, after setText(), the text's.
                window.field->clear();
                EXPECT_GE(textContrast(window.grabField(focused)), 3.0);
                window.field->setText(QStringLiteral("Hello World"));
                EXPECT_GE(textContrast(window.grabField(focused)), 4.5);
            }
        }
    }
}

// A rounded box of the design system where the style would draw its square
// frame on the base colour, and the focus ring round it with the keyboard.
TEST(DSTextFieldTest, roundedBoxAtRestAndTheFocusRingWhenFocused)
{
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        Surface window(appearance, pageCardFill());
        ASSERT_TRUE(window.open());
        EXPECT_GE(window.field->height(), textFieldHeight);
        const QColor surface = pageCardFill().resolved(appearance);
        const QColor accent = focusRingLook(FocusRingGround::surface).color.resolved(appearance);

        const QImage rest = window.grabField(false);
        const int middle = rest.width() / 2;
        // The corner is rounded away: the surface shows there.
        EXPECT_LE(distance(rest.pixelColor(0, 0), surface), 6);
        EXPECT_LE(distance(rest.pixelColor(4, rest.height() / 2),
                           over(textFieldLook(false).fill.resolved(appearance), surface)),
                  6);
        // At rest the edge must be more than 120 from the accent and when focused within 40. The
        // gap between the limits keeps blended edge pixels from deciding the result.
        EXPECT_GT(distance(rest.pixelColor(middle, 1), accent), 120);

        const QImage focused = window.grabField(true);
        EXPECT_LE(distance(focused.pixelColor(middle, 1), accent), 40);
        EXPECT_LE(distance(focused.pixelColor(middle, focused.height() - 2), accent), 40);
        EXPECT_LE(distance(focused.pixelColor(1, focused.height() / 2), accent), 40);
        // The ring has to stand out from the surface too, not merely have the accent's colour.
        EXPECT_GE(contrastRatio(focused.pixelColor(middle, 1), surface), 3.0);
    }
}

// The box around a multi-line editor is the same one and rings while the
// editor inside has the focus.
TEST(DSTextFieldTest, chromeAroundAnEditorFollowsItsFocus)
{
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        Surface window(appearance, pageCardFill());
        auto* editor = new QPlainTextEdit;
        editor->setFrameShape(QFrame::NoFrame);
        // The editor and its viewport are separate widgets with backgrounds of their own; both are
        // cleared so that the chrome's box shows through.
        setClearBase(editor);
        setClearBase(editor->viewport());
        auto* chrome = new TextFieldChrome(editor, 80, 2);
        window.layout()->addWidget(chrome);
        window.resize(240, 180);
        ASSERT_TRUE(window.open());
        const QColor surface = pageCardFill().resolved(appearance);
        const QColor accent = focusRingLook(FocusRingGround::surface).color.resolved(appearance);
        const auto grabChrome = [&] {
            // The chrome was added to a layout, so its geometry is read after pending events have
            // run, and anew for each picture.
            QCoreApplication::processEvents();
            return window.grab(chrome->geometry()).toImage();
        };

        window.other->setFocus(Qt::TabFocusReason);
        const QImage rest = grabChrome();
        EXPECT_LE(distance(rest.pixelColor(0, 0), surface), 6);
        // The editor is empty and clear, so the centre of the chrome shows the bare fill.
        EXPECT_LE(distance(rest.pixelColor(chrome->width() / 2, chrome->height() / 2),
                           over(textFieldLook(false).fill.resolved(appearance), surface)),
                  6);
        EXPECT_GT(distance(rest.pixelColor(chrome->width() / 2, 1), accent), 120);

        editor->setFocus(Qt::TabFocusReason);
        const QImage focused = grabChrome();
        EXPECT_LE(distance(focused.pixelColor(chrome->width() / 2, 1), accent), 40);
        EXPECT_LE(distance(focused.pixelColor(1, chrome->height() / 2), accent), 40);
    }
}

TEST(DSTextFieldTest, screenReadersHearItsNameAndPlaceholder)
{
    // The first argument is the placeholder and the second the accessible name. An example such as
    // ";addr" would tell a listener little about the field, so the two must not be mixed up.
    DSTextField field(QStringLiteral(";addr"), QStringLiteral("Shortcut"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Shortcut"));
    EXPECT_EQ(field.placeholderText(), QStringLiteral(";addr"));
}

TEST(DSTextFieldTest, gallery)
{
    // A function and not a widget, because both calls below build their pictures from it.
    const auto make = [] {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->addWidget(new DSTextField(QStringLiteral("Search"), QStringLiteral("Search")));
        auto* filled = new DSTextField(QStringLiteral("Search"), QStringLiteral("Filled"));
        filled->setText(QStringLiteral(";sig"));
        layout->addWidget(filled);
        column->setFixedWidth(240);
        return column;
    };
    EXPECT_TRUE(gallery::checkPictures(gallery::renderBoth(QStringLiteral("text-field"), make)));
    EXPECT_TRUE(gallery::checkPictures(
        gallery::renderFocusedBoth(QStringLiteral("text-field-focus"), make, [](QWidget* column) -> QWidget* {
            // Picks the second line edit, the filled one, by the order in which they were added.
            // value() gives null and does not fail if there is no such field.
            return column->findChildren<QLineEdit*>().value(1);
        })));
}

} // namespace
} // namespace pindra
