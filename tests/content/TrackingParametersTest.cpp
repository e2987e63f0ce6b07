#include "content/TrackingParameters.h"

#include <gtest/gtest.h>

using namespace pindra;

namespace {

struct TrackingCase {
    const char* text;
    const char* expected; // nullptr: nothing
};

template <size_t N> void expectCleaned(const TrackingCase (&cases)[N])
{
    for (const auto& c : cases) {
        const auto actual = removeTrackingParameters(QString::fromUtf8(c.text));
        if (c.expected) {
            ASSERT_TRUE(actual) << c.text;
            EXPECT_EQ(*actual, QString::fromUtf8(c.expected)) << c.text;
        } else {
            EXPECT_FALSE(actual) << c.text << " -> " << actual.value_or(QString()).toStdString();
        }
    }
}

} // namespace

TEST(TrackingParametersTest, removesTrackingItemsAndKeepsTheRestAsWritten)
{
    const TrackingCase cases[] = {
        {"https://example.com/news/?utm_source=news", "https://example.com/news/"},
        {"https://example.com/p?utm_source=a&id=5&fbclid=b#top", "https://example.com/p?id=5#top"},
        {"https://example.com/p?UTM_Medium=x&FBCLID=y&%75tm_term=z&keep=1", "https://example.com/p?keep=1"},
        {"HTTPS://example.com/p?gclid=1", "HTTPS://example.com/p"},
        {"https://example.com/p?utm_campaign", "https://example.com/p"},
        {"https://example.com/p?a=1&&utm_medium=x", "https://example.com/p?a=1&"},
        {"https://example.com/p?q=%C3%A9&B=%2f&utm_id=1", "https://example.com/p?q=%C3%A9&B=%2f"},
        {"https://example.com/p?li_fat_id=1&ref_url=x&_ga=2&mc_eid=3", "https://example.com/p"},
        {"https://example.com/p?%FFfbclid=1&utm_x", "https://example.com/p?%FFfbclid=1"},
        {"https://example.com/p?x=utm_source&y=fbclid", nullptr},
        {"https://example.com/p?", nullptr},
        {"https://example.com/p#section?utm_source=x", nullptr},
        {"  https://example.com/p?gclid=1  ", "https://example.com/p"},
        {"  https://example.com/p?id=1  ", nullptr},
        {"example.com/p?utm_source=x", nullptr},
        {"ftp://example.com/p?utm_source=x", nullptr},
        {"mailto:a@example.com?utm_source=x", nullptr},
        {"https://example.com/p?utm_source=x more", nullptr},
        {"https://example.com/p?utm_source=x\nhttps://example.com", nullptr},
        {"https://example.com/p", nullptr},
        {"https://exa mple.com/?utm_source=x", nullptr},
        {"not a link", nullptr},
        {"", nullptr},
    };
    expectCleaned(cases);
}

TEST(TrackingParametersTest, removesShareIdentifierOnlyOnShareHosts)
{
    const TrackingCase cases[] = {
        {"https://youtu.be/abc?si=X1", "https://youtu.be/abc"},
        {"https://www.YouTube.com/watch?v=1&si=X1", "https://www.YouTube.com/watch?v=1"},
        {"https://music.youtube.com/watch?v=1&si=X1", "https://music.youtube.com/watch?v=1"},
        {"https://open.spotify.com/track/1?si=abc", "https://open.spotify.com/track/1"},
        {"https://www.instagram.com/p/1/?igsh=1&si=2", "https://www.instagram.com/p/1/"},
        {"https://example.com/p?si=abc", nullptr},
        {"https://notyoutube.com/p?si=abc", nullptr},
        {"https://youtube.com.example.org/p?si=abc", nullptr},
        {"https://youtu.be/abc?SI=1", "https://youtu.be/abc"},
        {"https://youtu.be/abc?sid=1", nullptr},
    };
    expectCleaned(cases);
}

TEST(TrackingParametersTest, tableHoldsTheTwentyFourLowerCaseNames)
{
    EXPECT_EQ(trackingParameterNames().size(), 24);
    for (const QString& name : trackingParameterNames())
        EXPECT_EQ(name, name.toLower());
}

TEST(TrackingParametersTest, percentDecodingIsStrict)
{
    const TrackingCase cases[] = {
        {"plain", "plain"}, {"%75tm", "utm"}, {"caf%C3%A9", "caf\u00e9"}, {"%2", nullptr},
        {"100%", nullptr},  {"%zz", nullptr}, {"%FF", nullptr},           {"\u00e9%20x", "\u00e9 x"},
    };
    for (const auto& c : cases) {
        const auto actual = percentDecoded(QString::fromUtf8(c.text));
        if (c.expected) {
            ASSERT_TRUE(actual) << c.text;
            EXPECT_EQ(*actual, QString::fromUtf8(c.expected)) << c.text;
        } else {
            EXPECT_FALSE(actual) << c.text;
        }
    }
}
