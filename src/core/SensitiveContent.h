#pragma once

#include <QString>

#include <optional>

namespace pindra {

// Whether a clip text looks like a credential: a private-key block, a token
// with a vendor's known prefix, a "NAME_SECRET=value" line, or one long word
// that reads like a random key. Pure; safe on any thread.
bool looksLikeSecret(const QString& text);

// Whether a captured text looks like a one-time verification code. `bundleID`
// is the desktop entry id of the application in front when it was copied;
// four- and five-digit texts count only from mail, messaging, password and
// authenticator applications. Pure; safe on any thread.
bool looksLikeOneTimeCode(const QString& text, const std::optional<QString>& bundleID = std::nullopt);

// The applications whose four- and five-digit copies count as codes.
bool isOneTimeCodeSourceApp(const QString& bundleID);

} // namespace pindra
