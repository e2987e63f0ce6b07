/*
 * Turns paste formats, rule settings and whole rules into their text forms and back: stored names,
 * the wording shown to the user, and JSON. Each enum spells its names in one switch, and reading a
 * name back searches the enum's list of values through that same switch. A list of rules is
 * encoded through writeJson and decoded through appRuleFromJson, which relies on
 * pasteFormatFromRawValue for the format. Nothing here keeps state between calls, so results
 * depend on the arguments alone.
 */
#include "paste/AppRules.h"

namespace pindra {

// MARK: - PasteFormat

QString rawValue(PasteFormat format)
{
    // These names go into the stored rules under "format". Renaming one means
    // pasteFormatFromRawValue no longer matches rules saved with the old name.
    switch (format) {
    case PasteFormat::keepFormatting:
        return QStringLiteral("keepFormatting");
    case PasteFormat::plainText:
        return QStringLiteral("plainText");
    case PasteFormat::markdown:
        return QStringLiteral("markdown");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast. Leaving out a
    // default label lets the compiler warn when a new enumerator has no case.
    return {};
}

std::optional<PasteFormat> pasteFormatFromRawValue(const QString& raw)
{
    // A new format must also be added to allPasteFormats, or its name would be written but not
    // recognised on reading. "markdown" matches on the third pass, while "Markdown", the title,
    // matches nothing.
    for (PasteFormat format : allPasteFormats)
        if (rawValue(format) == raw)
            return format;
    return std::nullopt;
}

QString title(PasteFormat format)
{
    switch (format) {
    case PasteFormat::keepFormatting:
        return QStringLiteral("Keep formatting");
    case PasteFormat::plainText:
        return QStringLiteral("Plain text");
    case PasteFormat::markdown:
        return QStringLiteral("Markdown");
    }
    return {};
}

// MARK: - AppRuleSetting

QString rawValue(AppRuleSetting setting)
{
    // These names differ from the JSON keys of a rule: saveToBoard is stored there as "boardID",
    // addTag as "tag" and pasteAs as "format". Changing one side does not change the other.
    switch (setting) {
    case AppRuleSetting::dontSave:
        return QStringLiteral("dontSave");
    case AppRuleSetting::skipImages:
        return QStringLiteral("skipImages");
    case AppRuleSetting::saveToBoard:
        return QStringLiteral("saveToBoard");
    case AppRuleSetting::addTag:
        return QStringLiteral("addTag");
    case AppRuleSetting::autoPin:
        return QStringLiteral("autoPin");
    case AppRuleSetting::keepPrivate:
        return QStringLiteral("keepPrivate");
    case AppRuleSetting::cleanLinks:
        return QStringLiteral("cleanLinks");
    case AppRuleSetting::eraseAfter:
        return QStringLiteral("eraseAfter");
    case AppRuleSetting::pasteAs:
        return QStringLiteral("pasteAs");
    case AppRuleSetting::snippetsOff:
        return QStringLiteral("snippetsOff");
    }
    return {};
}

std::optional<AppRuleSetting> appRuleSettingFromRawValue(const QString& raw)
{
    // As with the formats, only settings listed in allAppRuleSettings can be found, so the array
    // and the enum have to grow together.
    for (AppRuleSetting setting : allAppRuleSettings)
        if (rawValue(setting) == raw)
            return setting;
    return std::nullopt;
}

QString title(AppRuleSetting setting)
{
    switch (setting) {
    case AppRuleSetting::dontSave:
        return QStringLiteral("Don't save clips");
    case AppRuleSetting::skipImages:
        return QStringLiteral("Don't save images");
    case AppRuleSetting::saveToBoard:
        return QStringLiteral("Save to board");
    case AppRuleSetting::addTag:
        return QStringLiteral("Add a tag");
    case AppRuleSetting::autoPin:
        return QStringLiteral("Pin automatically");
    case AppRuleSetting::keepPrivate:
        return QStringLiteral("Keep private");
    case AppRuleSetting::cleanLinks:
        return QStringLiteral("Remove link tracking");
    case AppRuleSetting::eraseAfter:
        return QStringLiteral("Erase clips after");
    case AppRuleSetting::pasteAs:
        return QStringLiteral("Paste as");
    case AppRuleSetting::snippetsOff:
        return QStringLiteral("Snippets off");
    }
    return {};
}

QString icon(AppRuleSetting setting)
{
    switch (setting) {
    case AppRuleSetting::dontSave:
        return QStringLiteral("eye.slash");
    case AppRuleSetting::skipImages:
        return QStringLiteral("photo.badge.exclamationmark");
    case AppRuleSetting::saveToBoard:
        return QStringLiteral("square.stack");
    case AppRuleSetting::addTag:
        return QStringLiteral("number");
    case AppRuleSetting::autoPin:
        return QStringLiteral("pin");
    case AppRuleSetting::keepPrivate:
        return QStringLiteral("lock.shield");
    case AppRuleSetting::cleanLinks:
        return QStringLiteral("link.badge.plus");
    case AppRuleSetting::eraseAfter:
        return QStringLiteral("timer");
    case AppRuleSetting::pasteAs:
        return QStringLiteral("textformat");
    case AppRuleSetting::snippetsOff:
        return QStringLiteral("text.badge.xmark");
    }
    return {};
}

QString explanation(AppRuleSetting setting)
{
    switch (setting) {
    case AppRuleSetting::dontSave:
        return QStringLiteral("Nothing copied in this app is saved, and snippets don't expand in it");
    case AppRuleSetting::skipImages:
        return QStringLiteral("Screenshots and images copied here aren\u2019t saved; text still is");
    case AppRuleSetting::saveToBoard:
        return QStringLiteral("Clips copied in this app go straight to a board");
    case AppRuleSetting::addTag:
        return QStringLiteral("Every clip copied here gets this tag, so it\u2019s easy to find");
    case AppRuleSetting::autoPin:
        return QStringLiteral("Clips copied here are pinned so they stay at the top");
    case AppRuleSetting::keepPrivate:
        return QStringLiteral("Never shared with AI apps, and erased with other sensitive clips");
    case AppRuleSetting::cleanLinks:
        return QStringLiteral("Strips utm_source, fbclid and other trackers from links copied here");
    case AppRuleSetting::eraseAfter:
        return QStringLiteral("Delete what you copy in this app after a set time");
    case AppRuleSetting::pasteAs:
        return QStringLiteral("How clips paste into this app");
    case AppRuleSetting::snippetsOff:
        return QStringLiteral("Typing an abbreviation in this app doesn't expand it");
    }
    return {};
}

bool isPasteSide(AppRuleSetting setting)
{
    // Whatever is not named here counts as capture side. A new paste setting left out of this test
    // would also get the capture colour from tint.
    return setting == AppRuleSetting::pasteAs || setting == AppRuleSetting::snippetsOff;
}

QColor tint(AppRuleSetting setting)
{
    // The logic library links no widget code, so the two design-system
    // colours are spelled out here.
    return isPasteSide(setting) ? QColor(0x18, 0x77, 0xF2) : QColor(0x8B, 0x5C, 0xF6);
}

// MARK: - AppRule

bool AppRule::isSet(AppRuleSetting setting) const
{
    // An unset switch and a stored false both read as off, although they remain different values
    // for operator== and for writeJson.
    const auto on = [](const std::optional<bool>& flag) { return flag.value_or(false); };
    switch (setting) {
    case AppRuleSetting::dontSave:
        // The rule alone cannot answer this. AppRulesPage::rows therefore passes the excluded
        // state to the summary beside the rule.
        return false;
    case AppRuleSetting::skipImages:
        return on(skipImages);
    case AppRuleSetting::saveToBoard:
        // Only the presence of an id is tested. Whether a board with that id exists is not known
        // here.
        return boardID.has_value();
    case AppRuleSetting::addTag:
        // An empty text counts as no tag, like an unset field. The presence test comes first
        // because the optional may be dereferenced only when it holds a value.
        return tag.has_value() && !tag->isEmpty();
    case AppRuleSetting::autoPin:
        return on(autoPin);
    case AppRuleSetting::keepPrivate:
        return on(keepPrivate);
    case AppRuleSetting::cleanLinks:
        return on(cleanLinks);
    case AppRuleSetting::eraseAfter:
        // Any number counts as set, even 0, so switching the erase time off means unsetting the
        // field rather than storing zero.
        return eraseAfterMinutes.has_value();
    case AppRuleSetting::pasteAs:
        // A stored keepFormatting counts as set too: it is an explicit choice, distinct from
        // having no format.
        return format.has_value();
    case AppRuleSetting::snippetsOff:
        return on(snippetsOff);
    }
    return false;
}

QString eraseAfterLabel(qint64 minutes)
{
    // Only exact minutes match an option: 60 gives "1 hour", but 120 gives "120 minutes", not "2
    // hours". The singular is no problem for the fallback, since 1 is itself an option.
    for (const EraseAfterOption& option : eraseAfterOptions)
        if (option.minutes == minutes)
            return QString::fromUtf8(option.label);
    return QStringLiteral("%1 minutes").arg(minutes);
}

// MARK: - JSON

void writeJson(JsonWriter& writer, const AppRule& rule)
{
    // Tests presence, not the value, so an explicit false is written as false and stays distinct
    // from unset when the rule is read again.
    const auto writeFlag = [&](std::string_view key, const std::optional<bool>& flag) {
        if (flag)
            json::writeBool(writer, key, *flag);
    };
    // The keys must match those in appRuleFromJson letter for letter. A new field needs a line in
    // both functions, or it is lost when the rules are saved and loaded.
    writer.StartObject();
    json::writeText(writer, "bundleID", rule.bundleID);
    json::writeText(writer, "appName", rule.appName);
    // The format is stored by name, so reordering the enumerators leaves stored rules readable.
    if (rule.format)
        json::writeText(writer, "format", rawValue(*rule.format));
    if (rule.eraseAfterMinutes)
        json::writeInteger(writer, "eraseAfterMinutes", *rule.eraseAfterMinutes);
    if (rule.boardID)
        json::writeUuid(writer, "boardID", *rule.boardID);
    writeFlag("keepPrivate", rule.keepPrivate);
    writeFlag("snippetsOff", rule.snippetsOff);
    writeFlag("skipImages", rule.skipImages);
    writeFlag("autoPin", rule.autoPin);
    if (rule.tag)
        json::writeText(writer, "tag", *rule.tag);
    writeFlag("cleanLinks", rule.cleanLinks);
    writer.EndObject();
}

Result<AppRule> appRuleFromJson(const rapidjson::Value& object)
{
    // This check has to come before any member lookup, because rapidjson asserts when a member is
    // sought in a value that is not an object.
    if (!object.IsObject())
        return json::makeError(json::wrongType, QStringLiteral("expected an object"));
    // The reader carries success or failure across all the reads below, so it is asked once at the
    // end. Until then the rule may be only partly filled and must not be handed out.
    JsonReader reader;
    AppRule rule;
    // The two names are the only required keys, matching writeJson, which leaves out other fields
    // when unset.
    rule.bundleID = reader.required<QString>(object, "bundleID");
    rule.appName = reader.required<QString>(object, "appName");
    rule.format = reader.optionalEnum<PasteFormat>(object, "format", pasteFormatFromRawValue);
    // The number is taken as read, without comparing it with eraseAfterOptions, so a time that is
    // not offered, such as 90, is kept and later labelled "90 minutes".
    rule.eraseAfterMinutes = reader.optional<qint64>(object, "eraseAfterMinutes");
    rule.boardID = reader.optional<QUuid>(object, "boardID");
    rule.keepPrivate = reader.optional<bool>(object, "keepPrivate");
    rule.snippetsOff = reader.optional<bool>(object, "snippetsOff");
    rule.skipImages = reader.optional<bool>(object, "skipImages");
    rule.autoPin = reader.optional<bool>(object, "autoPin");
    rule.tag = reader.optional<QString>(object, "tag");
    rule.cleanLinks = reader.optional<bool>(object, "cleanLinks");
    if (!reader.ok())
        return reader.error();
    return rule;
}

QByteArray encodeAppRules(const QList<AppRule>& rules)
{
    // The lambda settles which writeJson overload is meant and adapts it to the callable that the
    // array encoder takes.
    return json::encodeArray(rules, [](JsonWriter& writer, const AppRule& rule) { writeJson(writer, rule); });
}

Result<QList<AppRule>> decodeAppRules(const QByteArray& json)
{
    // Each object is judged alone, so two rules with the same bundleID are both accepted by
    // appRuleFromJson. Lookups by application then use the first.
    return json::decodeArray<AppRule>(json, appRuleFromJson);
}

} // namespace pindra
