#pragma once

#include "core/Json.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace pindra {

// How a clip is written to the clipboard when it is pasted into an application.
enum class PasteFormat { keepFormatting, plainText, markdown };

constexpr std::array<PasteFormat, 3> allPasteFormats{PasteFormat::keepFormatting, PasteFormat::plainText,
                                                     PasteFormat::markdown};
QString rawValue(PasteFormat format);
// Exact, case-sensitive; none for any other text.
std::optional<PasteFormat> pasteFormatFromRawValue(const QString& raw);
QString title(PasteFormat format);

// The settings the rule views edit, in the order they are shown. The first
// eight act on capture, the last two on paste.
enum class AppRuleSetting {
    dontSave,
    skipImages,
    saveToBoard,
    addTag,
    autoPin,
    keepPrivate,
    cleanLinks,
    eraseAfter,
    pasteAs,
    snippetsOff
};

constexpr std::array<AppRuleSetting, 10> allAppRuleSettings{
    AppRuleSetting::dontSave, AppRuleSetting::skipImages,  AppRuleSetting::saveToBoard, AppRuleSetting::addTag,
    AppRuleSetting::autoPin,  AppRuleSetting::keepPrivate, AppRuleSetting::cleanLinks,  AppRuleSetting::eraseAfter,
    AppRuleSetting::pasteAs,  AppRuleSetting::snippetsOff};
QString rawValue(AppRuleSetting setting);
std::optional<AppRuleSetting> appRuleSettingFromRawValue(const QString& raw);
QString title(AppRuleSetting setting);
QString icon(AppRuleSetting setting); // a symbol name of the icon registry
QString explanation(AppRuleSetting setting);
// The design system's blue for paste-side settings, its violet for capture-side ones.
QColor tint(AppRuleSetting setting);
bool isPasteSide(AppRuleSetting setting);

// One application's rule. Every optional field left unset means the default;
// switches count as on only when they hold true.
struct AppRule {
    QString bundleID; // exact, case-sensitive lookup key
    QString appName;
    std::optional<PasteFormat> format;
    std::optional<qint64> eraseAfterMinutes;
    std::optional<QUuid> boardID;
    std::optional<bool> keepPrivate;
    std::optional<bool> snippetsOff;
    std::optional<bool> skipImages;
    std::optional<bool> autoPin;
    std::optional<QString> tag;
    std::optional<bool> cleanLinks;

    bool operator==(const AppRule&) const = default;

    const QString& id() const { return bundleID; }
    // Whether the setting is in effect, for summaries. `dontSave` lives in the
    // history's excluded set, so it is always false here.
    bool isSet(AppRuleSetting setting) const;
};

// A switch field of AppRule, for setters that take any of them.
using AppRuleFlag = std::optional<bool> AppRule::*;

// The fixed erase times offered for `eraseAfterMinutes`, in order.
struct EraseAfterOption {
    qint64 minutes;
    const char* label;
};
inline constexpr std::array<EraseAfterOption, 6> eraseAfterOptions{{
    {1, "1 minute"},
    {5, "5 minutes"},
    {15, "15 minutes"},
    {60, "1 hour"},
    {1440, "1 day"},
    {10080, "1 week"},
}};
// The option's label, or "<n> minutes" for any other number.
QString eraseAfterLabel(qint64 minutes);

// One rule as a JSON object: the two names always, every other key only when set.
void writeJson(JsonWriter& writer, const AppRule& rule);
Result<AppRule> appRuleFromJson(const rapidjson::Value& object);

// The JSON array of rules as stored, compact, in list order.
QByteArray encodeAppRules(const QList<AppRule>& rules);
// All or nothing: one rule that fails to decode fails the whole list.
Result<QList<AppRule>> decodeAppRules(const QByteArray& json);

} // namespace pindra
