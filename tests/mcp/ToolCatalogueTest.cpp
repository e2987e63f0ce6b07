/*
 * Checks the tool catalogue that toolCatalogue() returns as a RapidJSON array, along with its
 * serialised form and the set of write tools. The small helpers turn JSON into string vectors or
 * find a tool by name, so the tests can compare against plain C++ literals. Two parameterised
 * suites hold one row per tool, for the input schema and for the annotations, while the plain
 * tests pin the tool order, selected texts, limits and enum values. The tests only read the
 * catalogue, so they can run in any order.
 */
#include "mcp/ToolCatalogue.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

namespace pindra {
namespace {

// Names come back in stored order, so callers can compare a vector when order matters or build a
// set when it does not.
std::vector<std::string> memberNames(const rapidjson::Value& object)
{
    std::vector<std::string> names;
    for (const auto& member : object.GetObject())
        names.emplace_back(member.name.GetString());
    return names;
}

std::vector<std::string> strings(const rapidjson::Value& array)
{
    std::vector<std::string> texts;
    for (const auto& element : array.GetArray())
        texts.emplace_back(element.GetString());
    return texts;
}

// Returns a reference into the catalogue, not a copy.
const rapidjson::Value& tool(const std::string& name)
{
    for (const auto& definition : toolCatalogue().GetArray()) {
        if (name == definition["name"].GetString())
            return definition;
    }
    // The fatal gtest macros return void and cannot be used in a function that returns a value, so
    // this records a non-fatal failure. The static null value gives the reference something that
    // outlives the call.
    ADD_FAILURE() << "no tool " << name;
    static const rapidjson::Value none;
    return none;
}

TEST(ToolCatalogueTest, ListsTheEightToolsInOrderWithFiveMembersEach)
{
    const rapidjson::Value& catalogue = toolCatalogue();
    ASSERT_TRUE(catalogue.IsArray());
    std::vector<std::string> names;
    for (const auto& definition : catalogue.GetArray()) {
        // Fatal, because memberNames() needs an object to iterate.
        ASSERT_TRUE(definition.IsObject());
        std::vector<std::string> members = memberNames(definition);
        // Compared as sets: the five names must all be there with no others, in whatever order.
        EXPECT_EQ(std::set<std::string>(members.begin(), members.end()),
                  (std::set<std::string>{"name", "title", "description", "inputSchema", "annotations"}));
        EXPECT_TRUE(definition["title"].IsString() && definition["description"].IsString());
        names.emplace_back(definition["name"].GetString());
    }
    // Compared as vectors, so a reordered, added or dropped tool fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"search_clips", "list_recent_clips", "get_clip", "list_boards",
                                               "save_clip", "pin_clip", "add_to_board", "delete_clip"}));
    EXPECT_STREQ(tool("delete_clip")["title"].GetString(), "Move a clip to Trash");
    EXPECT_STREQ(tool("get_clip")["description"].GetString(),
                 "Read the full text of one clip by its id, as returned by search_clips or list_recent_clips.");
}

// One row of expectations; properties and required are both compared in order.
struct SchemaCase {
    std::string tool;
    std::vector<std::string> properties;
    std::vector<std::string> required; // empty: no "required" member at all
};

class ToolSchemaTest : public testing::TestWithParam<SchemaCase> { };

TEST_P(ToolSchemaTest, HasOnlyTypePropertiesAndRequired)
{
    const SchemaCase& expected = GetParam();
    const rapidjson::Value& schema = tool(expected.tool)["inputSchema"];
    EXPECT_STREQ(schema["type"].GetString(), "object");
    EXPECT_EQ(memberNames(schema["properties"]), expected.properties);
    // The member count closes the schema: with type and properties already checked, 2 leaves no
    // room for anything else, and required makes it 3. For list_boards, properties must still be
    // present, as an empty object.
    if (expected.required.empty()) {
        EXPECT_FALSE(schema.HasMember("required"));
        EXPECT_EQ(schema.MemberCount(), 2u);
    } else {
        EXPECT_EQ(strings(schema["required"]), expected.required);
        EXPECT_EQ(schema.MemberCount(), 3u);
    }
    for (const auto& property : schema["properties"].GetObject()) {
        const rapidjson::Value& value = property.value;
        const std::string type = value["type"].GetString();
        EXPECT_TRUE(value["description"].IsString());
        // Keys beyond these depend on the type: a boolean may carry only type and description. The
        // extras are permitted, not demanded, so a string without an enum passes.
        std::set<std::string> allowed{"type", "description"};
        if (type == "string")
            allowed.insert("enum");
        if (type == "integer")
            allowed.insert({"minimum", "maximum"});
        for (const std::string& key : memberNames(value))
            EXPECT_TRUE(allowed.count(key)) << expected.tool << "." << property.name.GetString() << " has " << key;
    }
}

// A new tool needs a row here and in the hints table, since neither is generated from the
// catalogue. The lambda names each case after its tool, which works because gtest accepts unique
// names made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolSchemaTest,
    testing::Values(SchemaCase{"search_clips", {"query", "app", "type", "since", "limit"}, {"query"}},
                    SchemaCase{"list_recent_clips", {"limit", "type", "app"}, {}},
                    SchemaCase{"get_clip", {"id"}, {"id"}}, SchemaCase{"list_boards", {}, {}},
                    SchemaCase{"save_clip", {"text", "pinned", "board"}, {"text"}},
                    SchemaCase{"pin_clip", {"id", "pinned"}, {"id"}},
                    SchemaCase{"add_to_board", {"id", "board"}, {"id", "board"}},
                    SchemaCase{"delete_clip", {"id"}, {"id"}}),
    [](const testing::TestParamInfo<SchemaCase>& info) { return info.param.tool; });

TEST(ToolCatalogueTest, LimitsKindsAndPeriods)
{
    const rapidjson::Value& search = tool("search_clips")["inputSchema"]["properties"];
    EXPECT_EQ(search["limit"]["minimum"].GetInt(), 1);
    EXPECT_EQ(search["limit"]["maximum"].GetInt(), 25);
    EXPECT_STREQ(search["limit"]["description"].GetString(), "Maximum clips to return (default 10).");
    EXPECT_STREQ(search["app"]["description"].GetString(), "Only clips copied from this app, e.g. \"Safari\".");
    EXPECT_EQ(strings(search["type"]["enum"]),
              (std::vector<std::string>{"text", "link", "code", "image", "color", "file"}));
    EXPECT_EQ(strings(search["since"]["enum"]),
              (std::vector<std::string>{"hour", "today", "yesterday", "week", "month"}));

    const rapidjson::Value& recent = tool("list_recent_clips")["inputSchema"]["properties"];
    EXPECT_EQ(recent["limit"]["minimum"].GetInt(), 1);
    EXPECT_EQ(recent["limit"]["maximum"].GetInt(), 50);
    // Tied to the search enum, whose values are pinned above, so both tools must offer the same
    // kinds in the same order.
    EXPECT_EQ(strings(recent["type"]["enum"]), strings(search["type"]["enum"]));

    const rapidjson::Value& pin = tool("pin_clip")["inputSchema"]["properties"]["pinned"];
    EXPECT_STREQ(pin["type"].GetString(), "boolean");
    EXPECT_STREQ(pin["description"].GetString(), "true to pin, false to unpin (default true).");
}

// Expected annotations for one tool; a hint left out of the string must be absent from the
// catalogue, even as false.
struct HintsCase {
    std::string tool;
    std::string hints; // the annotations object as compact JSON, members in order
};

class ToolHintsTest : public testing::TestWithParam<HintsCase> { };

TEST_P(ToolHintsTest, ListsOnlyItsHints)
{
    rapidjson::Document expected;
    expected.Parse(GetParam().hints.c_str());
    // RapidJSON compares objects without regard to member order, so this settles names and values
    // and the next check settles the order.
    EXPECT_TRUE(tool(GetParam().tool)["annotations"] == expected);
    EXPECT_EQ(memberNames(tool(GetParam().tool)["annotations"]), memberNames(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolHintsTest,
    testing::Values(HintsCase{"search_clips", R"({"readOnlyHint":true,"openWorldHint":false})"},
                    HintsCase{"list_recent_clips", R"({"readOnlyHint":true,"openWorldHint":false})"},
                    HintsCase{"get_clip", R"({"readOnlyHint":true,"openWorldHint":false})"},
                    HintsCase{"list_boards", R"({"readOnlyHint":true,"openWorldHint":false})"},
                    HintsCase{"save_clip", R"({"readOnlyHint":false,"destructiveHint":false,"openWorldHint":false})"},
                    HintsCase{"pin_clip", R"({"readOnlyHint":false,"destructiveHint":false,"idempotentHint":true,)"
                                          R"("openWorldHint":false})"},
                    HintsCase{"add_to_board", R"({"readOnlyHint":false,"destructiveHint":false,)"
                                              R"("idempotentHint":true,"openWorldHint":false})"},
                    HintsCase{"delete_clip", R"({"readOnlyHint":false,"destructiveHint":true,"idempotentHint":true,)"
                                             R"("openWorldHint":false})"}),
    [](const testing::TestParamInfo<HintsCase>& info) { return info.param.tool; });

TEST(ToolCatalogueTest, WriteToolsAreTheFourThatChangeTheHistory)
{
    // A set, so order is irrelevant; the names match the rows above with readOnlyHint false.
    EXPECT_EQ(writeToolNames(), (QSet<QString>{QStringLiteral("save_clip"), QStringLiteral("pin_clip"),
                                               QStringLiteral("add_to_board"), QStringLiteral("delete_clip")}));
    rapidjson::Document reparsed;
    // The explicit length makes the parser read exactly the serialised bytes. If parsing failed,
    // the document would stay null and the comparison would fail. Equality is by value, so
    // whitespace in the text does not matter.
    reparsed.Parse(toolCatalogueJson().constData(), size_t(toolCatalogueJson().size()));
    EXPECT_TRUE(reparsed == toolCatalogue());
}

} // namespace
} // namespace pindra
