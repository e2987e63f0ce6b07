/*
 * Takes one ElidedLine through a chain of size, font and text changes and compares it after each
 * with a line built on the spot from its current text, font and size. Size hint and pixels must
 * agree, so nothing kept from an earlier state may show.
 */
#include "ui/ElidedLine.h"

#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

namespace pindra {
namespace {

QImage picture(ElidedLine& line)
{
    return line.grab().toImage();
}

// A line keeps what it measured and cut between paints; after each change
// it reads and draws exactly as a line made afresh in that state would.
TEST(ElidedLineTest, AChangedLineMeasuresAndDrawsLikeANewOne)
{
    const QString longText = QStringLiteral("deploy the cluster to every region, then check the dashboards ")
                                 .repeated(8)
                                 .append(QStringLiteral("🚀 done"));
    ElidedLine line(QStringLiteral("short"), systemFont(13), Color::labelColor());
    line.resize(200, line.sizeHint().height());
    // Painted once before the first change, so that there is already something kept from a paint
    // that could go stale.
    picture(line);

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // Each step starts from where the one before ended: "another font" meets the long text still
    // cut at 120 wide.
    const Step steps[] = {
        {"narrower than the text", [&] { line.resize(24, line.height()); }},
        {"wide again", [&] { line.resize(300, line.height()); }},
        {"a long text", [&] { line.setText(longText); }},
        {"narrower", [&] { line.resize(120, line.height()); }},
        {"another font", [&] { line.setFont(systemFont(17, QFont::Bold)); }},
        {"a short text again", [&] { line.setText(QStringLiteral("ok")); }},
        {"the same text", [&] { line.setText(QStringLiteral("ok")); }},
        {"empty", [&] { line.setText(QString()); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ElidedLine fresh(line.text(), line.font(), Color::labelColor());
        fresh.resize(line.size());
        EXPECT_EQ(line.sizeHint(), fresh.sizeHint());
        EXPECT_EQ(line.accessibleName(), line.text());
        EXPECT_TRUE(picture(line) == picture(fresh));
    }
}

} // namespace
} // namespace pindra
