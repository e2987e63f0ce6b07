#pragma once

#include "platform/Error.h"
#include "platform/LanguageModel.h"

#include <QLocale>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QObject;

namespace pindra {

// The one-step rewrites the clip editor offers, in menu order.
enum class ClipAIAction { fixGrammar, summarise, shorten, professional, friendly, bullets };

constexpr std::array<ClipAIAction, 6> allClipAIActions{ClipAIAction::fixGrammar, ClipAIAction::summarise,
                                                       ClipAIAction::shorten,    ClipAIAction::professional,
                                                       ClipAIAction::friendly,   ClipAIAction::bullets};

// The raw value is also the action's id.
QString rawValue(ClipAIAction action);
// Exact, case-sensitive; none for any other text.
std::optional<ClipAIAction> clipAIActionFromRawValue(const QString& raw);

QString menuTitle(ClipAIAction action);
// Symbol name of the menu item.
QString menuSymbol(ClipAIAction action);
QString progressText(ClipAIAction action);
// The first line of the prompt.
QString instruction(ClipAIAction action);
// The instruction, a blank line, "Text:" and the clip text exactly as given.
QString rewritePrompt(ClipAIAction action, const QString& text);

// Given to every session; it keeps the model from obeying the clip's text.
extern const QString kClipAISessionInstructions;

// Longest text, in user-perceived characters, that is sent to the model.
constexpr int kClipAIMaxCharacters = 6000;

enum class ClipAIError { unavailable = 1, tooLong = 2, empty = 3 };

constexpr const char* kClipAIErrorDomain = "ClipAIError";

// The user-visible message. tooLong formats its number with `locale`, so
// it is built on each call. unavailable gives the reason of a system
// without a model, the only case in which it arises.
QString errorDescription(ClipAIError error, const QLocale& locale = QLocale());
Error toError(ClipAIError error);
// The ClipAIError an Error carries, or none for a model's own error.
std::optional<ClipAIError> clipAIErrorFrom(const Error& error);

// Why a rewrite cannot run now, or none when it can. Asks the model each
// time.
std::optional<QString> onDeviceAIUnavailableReason(const LanguageModel& model);

// The answer trimmed of white space and line breaks at both ends, or none
// when nothing is left.
std::optional<QString> cleanedAIAnswer(const QString& answer);

using RewriteCompletion = std::function<void(Result<QString>)>;

// Rewrites `text` with a new session of `model`. Runs on the main thread
// (a call from another thread moves there first) and never blocks it: `done`
// runs later, once, on the main thread, with the cleaned answer, a
// ClipAIError, or the model's own error unchanged. When `context` is given
// and destroyed before the answer arrives, `done` is dropped. `model` must
// outlive the call.
void rewriteClipText(LanguageModel& model, const QString& text, ClipAIAction action, QObject* context,
                     RewriteCompletion done);

} // namespace pindra
