/*
 * Writes the JSON array of tool definitions that AI applications are given and keeps it in two
 * forms. buildCatalogue streams one object per tool through writeTool into a buffer;
 * toolCatalogueJson keeps the resulting bytes, and toolCatalogue parses those same bytes, so text
 * and document cannot drift apart. Both are made on first use in function-local statics, which C++
 * initialises once even when several threads arrive together. The set of writing tools is listed
 * separately by hand.
 */
#include "mcp/ToolCatalogue.h"

#include "core/Json.h"

#include <initializer_list>
#include <optional>
#include <string_view>

namespace pindra {

namespace {

// One argument of a tool. The views and the list own nothing: they point at literals and at lists
// that live as long as the program, so a row must not be built from temporary strings.
struct Property {
    std::string_view name;
    std::string_view type;
    std::string_view description;
    std::initializer_list<std::string_view> choices = {};
    std::optional<int> minimum = std::nullopt;
    std::optional<int> maximum = std::nullopt;
};

// Absent hints are left out, never written as false.
struct Hints {
    std::optional<bool> readOnly;
    std::optional<bool> destructive;
    std::optional<bool> idempotent;
    std::optional<bool> openWorld;
};

// At namespace scope the array behind the list lives as long as the program, so the copies held by
// Property stay valid. Both tools with a "type" argument use this list and so offer the same
// kinds.
const std::initializer_list<std::string_view> kKinds = {"text", "link", "code", "image", "color", "file"};
const std::initializer_list<std::string_view> kPeriods = {"hour", "today", "yesterday", "week", "month"};

// For the four tools that only read. The destructive and idempotent hints stay empty because MCP
// gives them a meaning only for tools that are not read-only.
const Hints kReadHints{true, std::nullopt, std::nullopt, false};

// Passes the length along, because a string_view need not end in a null character.
void writeString(JsonWriter& writer, std::string_view text)
{
    writer.String(text.data(), rapidjson::SizeType(text.size()));
}

// Writes one complete definition. The writer is a stream: keys come out in the order of the calls,
// each key needs its value next, and each Start needs its End, or the array around it breaks.
void writeTool(JsonWriter& writer, std::string_view name, std::string_view title, std::string_view description,
               std::initializer_list<Property> properties, std::initializer_list<std::string_view> required,
               const Hints& hints)
{
    writer.StartObject();
    json::writeKey(writer, "name");
    writeString(writer, name);
    json::writeKey(writer, "title");
    writeString(writer, title);
    json::writeKey(writer, "description");
    writeString(writer, description);

    // A JSON Schema for the arguments. "properties" is written even when there are none:
    // list_boards gets {"type":"object","properties":{}}.
    json::writeKey(writer, "inputSchema");
    writer.StartObject();
    json::writeKey(writer, "type");
    writeString(writer, "object");
    json::writeKey(writer, "properties");
    writer.StartObject();
    for (const Property& property : properties) {
        json::writeKey(writer, property.name);
        writer.StartObject();
        json::writeKey(writer, "type");
        writeString(writer, property.type);
        json::writeKey(writer, "description");
        writeString(writer, property.description);
        // An empty "enum" would permit no value at all, so an argument with free values must go
        // without the key.
        if (property.choices.size() > 0) {
            json::writeKey(writer, "enum");
            writer.StartArray();
            for (std::string_view choice : property.choices)
                writeString(writer, choice);
            writer.EndArray();
        }
        // Tests whether a bound is set, not its value, so a minimum of 0 would still be written.
        if (property.minimum) {
            json::writeKey(writer, "minimum");
            writer.Int(*property.minimum);
        }
        if (property.maximum) {
            json::writeKey(writer, "maximum");
            writer.Int(*property.maximum);
        }
        writer.EndObject();
    }
    writer.EndObject();
    // Left out when every argument is optional, as for list_recent_clips; get_clip gets
    // "required":["id"].
    if (required.size() > 0) {
        json::writeKey(writer, "required");
        writer.StartArray();
        for (std::string_view argument : required)
            writeString(writer, argument);
        writer.EndArray();
    }
    writer.EndObject();

    json::writeKey(writer, "annotations");
    writer.StartObject();
    // Tests presence, not truth: a hint set to false must still be written. kReadHints gives
    // {"readOnlyHint":true,"openWorldHint":false}.
    const auto hint = [&](std::string_view key, const std::optional<bool>& value) {
        if (value)
            json::writeBool(writer, key, *value);
    };
    hint("readOnlyHint", hints.readOnly);
    hint("destructiveHint", hints.destructive);
    hint("idempotentHint", hints.idempotent);
    hint("openWorldHint", hints.openWorld);
    writer.EndObject();

    writer.EndObject();
}

// The order of the calls is the order of the tools in the array.
QByteArray buildCatalogue()
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();

    // The empty braces in the "limit" row stand for the choices, so that 1 and 25 land in minimum
    // and maximum. The default of 10 is told only in the description; the schema has no "default"
    // key.
    writeTool(writer, "search_clips", "Search clipboard history",
              "Search the user's Pindra clipboard history by keyword or meaning. Returns matching clips with their "
              "text, source app, source page or document, and when they were copied. Each request must be approved "
              "by the user in Pindra. Sensitive clips such as API keys are never returned.",
              {
                  {"query", "string", "Words to look for, or a description of the clip."},
                  {"app", "string", "Only clips copied from this app, e.g. \"Safari\"."},
                  {"type", "string", "Only clips of this kind.", kKinds},
                  {"since", "string", "Only clips copied in this period.", kPeriods},
                  {"limit", "integer", "Maximum clips to return (default 10).", {}, 1, 25},
              },
              {"query"}, kReadHints);

    writeTool(writer, "list_recent_clips", "List recent clips",
              "List the most recent clips in the user's Pindra clipboard history, newest first. Each request must be "
              "approved by the user in Pindra.",
              {
                  {"limit", "integer", "How many clips (default 10).", {}, 1, 50},
                  {"type", "string", "Only clips of this kind.", kKinds},
                  {"app", "string", "Only clips copied from this app."},
              },
              {}, kReadHints);

    writeTool(writer, "get_clip", "Read one clip",
              "Read the full text of one clip by its id, as returned by search_clips or list_recent_clips.",
              {{"id", "string", "The clip id."}}, {"id"}, kReadHints);

    writeTool(writer, "list_boards", "List boards",
              "List the user's Pindra boards (named groups of clips) with how many clips each holds.", {}, {},
              kReadHints);

    // The idempotent hint is left empty, so its key is missing from the annotations, while the
    // three false hints are written.
    writeTool(writer, "save_clip", "Save a clip",
              "Save new text to the user's Pindra clipboard history, optionally pinned or on a board. The user "
              "approves the request in Pindra.",
              {
                  {"text", "string", "The text to save."},
                  {"pinned", "boolean", "Pin the new clip so it's kept at the top."},
                  {"board", "string", "Name of an existing board to put it on."},
              },
              {"text"}, {false, false, std::nullopt, false});

    // Declared idempotent because the call names the wanted state instead of toggling it: the same
    // arguments ask for the same result again.
    writeTool(writer, "pin_clip", "Pin or unpin a clip",
              "Pin or unpin one clip by its id. The user approves the request in Pindra.",
              {
                  {"id", "string", "The clip id."},
                  {"pinned", "boolean", "true to pin, false to unpin (default true)."},
              },
              {"id"}, {false, false, true, false});

    writeTool(writer, "add_to_board", "Add a clip to a board",
              "Put one clip on an existing board, found by name. Use list_boards to see the names. The user approves "
              "the request in Pindra.",
              {
                  {"id", "string", "The clip id."},
                  {"board", "string", "The board's name."},
              },
              {"id", "board"}, {false, false, true, false});

    // The only definition with a true destructive hint, even though its description says that the
    // clip can be restored.
    writeTool(writer, "delete_clip", "Move a clip to Trash",
              "Move one clip to Pindra's Trash, where the user can restore it. The user approves the request in "
              "Pindra.",
              {{"id", "string", "The clip id."}}, {"id"}, {false, true, true, false});

    writer.EndArray();
    return json::toByteArray(buffer);
}

// The document owns its values and lives until the program ends, so references into it stay valid.
// Its initialiser calls toolCatalogueJson, which therefore must not call back here: re-entering a
// static that is being initialised is undefined behaviour.
const rapidjson::Document& catalogueDocument()
{
    static const rapidjson::Document document = [] {
        rapidjson::Document parsed;
        json::readDocument(parsed, toolCatalogueJson());
        return parsed;
    }();
    return document;
}

} // namespace

const QByteArray& toolCatalogueJson()
{
    static const QByteArray text = buildCatalogue();
    return text;
}

const rapidjson::Value& toolCatalogue()
{
    return catalogueDocument();
}

// Must name the same tools as those given a false read-only hint above. Nothing derives one from
// the other, so a new writing tool has to be added in both places.
const QSet<QString>& writeToolNames()
{
    static const QSet<QString> names = {QStringLiteral("save_clip"), QStringLiteral("pin_clip"),
                                        QStringLiteral("add_to_board"), QStringLiteral("delete_clip")};
    return names;
}

} // namespace pindra
