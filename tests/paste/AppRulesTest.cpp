/*
 * Checks the stored JSON form of application rules and the small lookup functions around their
 * settings. Most JSON tests wrap a fragment in a minimal rule, decode it and look at single
 * fields, while the encoding tests compare exact text, so key order and omitted keys count. The
 * later tests pin which field values count as a chosen setting, then the raw names, titles and
 * labels. Each test builds its own rules and can run alone.
 */
#include "paste/AppRules.h"

#include <gtest/gtest.h>

using namespace pindra;

namespace {

// Has digits only, so it reads the same in upper and lower case; the letter case of identifiers
// needs another value to test.
const QUuid kBoard = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));

// Lets a failed comparison print the JSON as plain text.
std::string str(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// Takes raw JSON members without a leading comma, so malformed values can be passed too. For
// example, "tag":7 becomes the third member after bundleID and appName. Empty input adds no comma,
// because a trailing one would make the JSON invalid.
QByteArray ruleWith(const QByteArray& members)
{
    return R"([{"bundleID":"com.apple.Terminal","appName":"Terminal")"
           + (members.isEmpty() ? QByteArray() : "," + members) + "}]";
}

// Gives every field a value. The quotes in the tag exercise escaping, and cleanLinks is false to
// show that a stored false is written and read back, not dropped.
AppRule fullRule()
{
    AppRule rule;
    rule.bundleID = QStringLiteral("org.gnome.TextEditor");
    rule.appName = QStringLiteral("Text Editor");
    rule.format = PasteFormat::markdown;
    rule.eraseAfterMinutes = 15;
    rule.boardID = kBoard;
    rule.keepPrivate = true;
    rule.snippetsOff = true;
    rule.skipImages = true;
    rule.autoPin = true;
    rule.tag = QStringLiteral("Work \"notes\"");
    rule.cleanLinks = false;
    return rule;
}

} // namespace

TEST(AppRuleJson, FullRuleRoundTripsWithKeysInFieldOrder)
{
    const QByteArray encoded = encodeAppRules({fullRule()});
    // The exact text pins the key order. QJsonObject sorts its keys, so encoding through it would
    // put appName before bundleID and fail here.
    EXPECT_EQ(str(encoded),
              R"([{"bundleID":"org.gnome.TextEditor","appName":"Text Editor","format":"markdown",)"
              R"("eraseAfterMinutes":15,"boardID":"11111111-2222-3333-4444-555555555555","keepPrivate":true,)"
              R"("snippetsOff":true,"skipImages":true,"autoPin":true,"tag":"Work \"notes\"","cleanLinks":false}])");
    auto decoded = decodeAppRules(encoded);
    // Stops the test before the result is dereferenced, since a failed decode holds an error in
    // place of a list.
    ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
    EXPECT_EQ(*decoded, QList<AppRule>{fullRule()});
}

TEST(AppRuleJson, UnsetFieldsAreLeftOut)
{
    AppRule rule;
    rule.bundleID = QStringLiteral("firefox");
    rule.appName = QStringLiteral("Firefox");
    rule.autoPin = true;
    // Unset fields leave no key at all, not even a null.
    EXPECT_EQ(str(encodeAppRules({rule})), R"([{"bundleID":"firefox","appName":"Firefox","autoPin":true}])");
}

TEST(AppRuleJson, MinimalObjectLeavesEverySettingUnset)
{
    auto decoded = decodeAppRules(ruleWith(""));
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->size(), 1);
    const AppRule& rule = decoded->first();
    EXPECT_EQ(rule.bundleID, QStringLiteral("com.apple.Terminal"));
    EXPECT_EQ(rule.appName, QStringLiteral("Terminal"));
    AppRule expected;
    expected.bundleID = rule.bundleID;
    expected.appName = rule.appName;
    // Compares whole rules because isSet cannot tell a switch stored as false from one that is
    // absent.
    EXPECT_EQ(rule, expected);
    for (AppRuleSetting setting : allAppRuleSettings)
        EXPECT_FALSE(rule.isSet(setting)) << rawValue(setting).toStdString();
}

TEST(AppRuleJson, NullAndUnknownKeysCountAsAbsent)
{
    // Null counts as absent only for the optional settings; a null appName is an error, as the
    // bad-rule cases show. The unknown key "color" is skipped without failing the rule.
    auto decoded = decodeAppRules(ruleWith(R"("format":null,"tag":null,"autoPin":null,"color":"red")"));
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(decoded->first().format.has_value());
    EXPECT_FALSE(decoded->first().tag.has_value());
    EXPECT_FALSE(decoded->first().autoPin.has_value());
}

TEST(AppRuleJson, BoardIdentifierIsReadInEitherCase)
{
    auto decoded = decodeAppRules(ruleWith(R"("boardID":"11111111-2222-3333-4444-555555555555")"));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->first().boardID, kBoard);
    AppRule rule = decoded->first();
    rule.boardID = QUuid::fromString(QStringLiteral("abcdef00-0000-0000-0000-00000000000a"));
    // Identifiers are written in upper case. QUuid's own text form is lower case, so the encoder
    // has to convert it.
    EXPECT_NE(encodeAppRules({rule}).indexOf("ABCDEF00-0000-0000-0000-00000000000A"), -1);
}

TEST(AppRuleJson, OneBadRuleFailsTheWholeArray)
{
    // Types are strict: "true" or 1 is no switch, 1.5 and "15" are no minutes, and format names
    // must match in case. In the case with a non-object element the first rule is valid, yet the
    // whole array still fails, so no partial list is returned.
    const struct {
        const char* name;
        QByteArray json;
    } cases[] = {
        {"missing bundleID", R"([{"appName":"Terminal"}])"},
        {"null appName", R"([{"bundleID":"a","appName":null}])"},
        {"unknown format", ruleWith(R"("format":"rtf")")},
        {"format in other case", ruleWith(R"("format":"PlainText")")},
        {"switch as text", ruleWith(R"("keepPrivate":"true")")},
        {"switch as number", ruleWith(R"("autoPin":1)")},
        {"fractional minutes", ruleWith(R"("eraseAfterMinutes":1.5)")},
        {"minutes as text", ruleWith(R"("eraseAfterMinutes":"15")")},
        {"board not a UUID", ruleWith(R"("boardID":"board-1")")},
        {"tag as number", ruleWith(R"("tag":7)")},
        {"bundleID as number", R"([{"bundleID":3,"appName":"x"}])"},
        {"element not an object", R"([{"bundleID":"a","appName":"A"},"b"])"},
        {"not an array", R"({"bundleID":"a","appName":"A"})"},
        {"not JSON", "[{"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decodeAppRules(c.json).ok()) << c.name;
}

TEST(AppRuleJson, StoredFalseDecodesAsOff)
{
    auto decoded = decodeAppRules(ruleWith(R"("keepPrivate":false,"format":"plainText")"));
    ASSERT_TRUE(decoded.ok());
    // An empty optional does not equal false, so this proves that the stored value was kept. The
    // setting still counts as off, because a switch is set only when it holds true.
    EXPECT_EQ(decoded->first().keepPrivate, false);
    EXPECT_FALSE(decoded->first().isSet(AppRuleSetting::keepPrivate));
    EXPECT_EQ(decoded->first().format, PasteFormat::plainText);
}

TEST(AppRule, IsSetFollowsEachField)
{
    AppRule rule;
    EXPECT_FALSE(rule.isSet(AppRuleSetting::pasteAs));
    rule.format = PasteFormat::keepFormatting; // stored default still counts as chosen
    EXPECT_TRUE(rule.isSet(AppRuleSetting::pasteAs));

    // An empty tag counts as no tag, but two spaces count as one: isSet does not trim, so cleaning
    // has to happen before a tag is stored.
    rule.tag = QString();
    EXPECT_FALSE(rule.isSet(AppRuleSetting::addTag));
    rule.tag = QStringLiteral("  ");
    EXPECT_TRUE(rule.isSet(AppRuleSetting::addTag));

    rule.snippetsOff = false;
    EXPECT_FALSE(rule.isSet(AppRuleSetting::snippetsOff));
    rule.snippetsOff = true;
    EXPECT_TRUE(rule.isSet(AppRuleSetting::snippetsOff));

    // For minutes, presence decides and not the value, so even 0 counts as chosen.
    rule.eraseAfterMinutes = 0;
    EXPECT_TRUE(rule.isSet(AppRuleSetting::eraseAfter));
    rule.boardID = kBoard;
    EXPECT_TRUE(rule.isSet(AppRuleSetting::saveToBoard));

    // dontSave lives in the excluded set; fullRule() stores cleanLinks as false.
    for (AppRuleSetting setting : allAppRuleSettings) {
        // Eight of the ten settings are therefore expected to be set.
        const bool expected = setting != AppRuleSetting::dontSave && setting != AppRuleSetting::cleanLinks;
        EXPECT_EQ(fullRule().isSet(setting), expected) << rawValue(setting).toStdString();
    }
}

TEST(AppRuleSetting, OrderSidesAndTexts)
{
    QStringList raw;
    for (AppRuleSetting setting : allAppRuleSettings) {
        raw << rawValue(setting);
        // Raw names must survive the way there and back, since a setting is looked up again by
        // that text.
        EXPECT_EQ(appRuleSettingFromRawValue(rawValue(setting)), setting);
        EXPECT_EQ(tint(setting),
                  isPasteSide(setting) ? QColor(QStringLiteral("#1877F2")) : QColor(QStringLiteral("#8B5CF6")));
    }
    // Pins the order of the settings as well as their names; the rule summaries list their parts
    // in the same order.
    EXPECT_EQ(raw, (QStringList{"dontSave", "skipImages", "saveToBoard", "addTag", "autoPin", "keepPrivate",
                                "cleanLinks", "eraseAfter", "pasteAs", "snippetsOff"}));
    EXPECT_TRUE(isPasteSide(AppRuleSetting::pasteAs));
    EXPECT_TRUE(isPasteSide(AppRuleSetting::snippetsOff));
    EXPECT_FALSE(isPasteSide(AppRuleSetting::eraseAfter));
    EXPECT_EQ(title(AppRuleSetting::dontSave), QStringLiteral("Don't save clips"));
    EXPECT_EQ(icon(AppRuleSetting::skipImages), QStringLiteral("photo.badge.exclamationmark"));
    // The bytes spell a curly apostrophe, U+2019, in UTF-8, whereas the title "Don't save clips"
    // uses the straight one. The two are not interchangeable in a comparison.
    EXPECT_EQ(explanation(AppRuleSetting::addTag),
              QString::fromUtf8("Every clip copied here gets this tag, so it\xE2\x80\x99s easy to find"));
    EXPECT_FALSE(appRuleSettingFromRawValue(QStringLiteral("DontSave")).has_value());
}

TEST(PasteFormat, RawValuesAndTitlesInOrder)
{
    QStringList raw, titles;
    for (PasteFormat format : allPasteFormats) {
        raw << rawValue(format);
        titles << title(format);
        EXPECT_EQ(pasteFormatFromRawValue(rawValue(format)), format);
    }
    EXPECT_EQ(raw, (QStringList{"keepFormatting", "plainText", "markdown"}));
    EXPECT_EQ(titles, (QStringList{"Keep formatting", "Plain text", "Markdown"}));
    // "Markdown" is the title and "markdown" the raw name; the lookup is case-sensitive, so a
    // title is not accepted in its place.
    EXPECT_FALSE(pasteFormatFromRawValue(QStringLiteral("Markdown")).has_value());
}

TEST(EraseAfter, LabelsOfOptionsAndOtherNumbers)
{
    // Larger units appear only on exact matches: 60 is "1 hour", but 120 stays "120 minutes". Zero
    // takes the plural.
    const std::pair<qint64, const char*> cases[] = {
        {1, "1 minute"},  {5, "5 minutes"},   {60, "1 hour"},       {1440, "1 day"},  {10080, "1 week"},
        {2, "2 minutes"}, {30, "30 minutes"}, {120, "120 minutes"}, {0, "0 minutes"},
    };
    for (const auto& [minutes, label] : cases)
        EXPECT_EQ(eraseAfterLabel(minutes), QString::fromUtf8(label)) << minutes;
    // Six durations, one fewer than the form's picker shows, because "Never" is not among them.
    // The size is asserted first so that the index below stays in range.
    ASSERT_EQ(eraseAfterOptions.size(), 6u);
    EXPECT_EQ(eraseAfterOptions[2].minutes, 15);
}
