#pragma once

#include "core/HistoryServices.h"

namespace pindra {

// The offline link preview and the code language detector, as the history
// store uses them to repair clips of older files.
class OfflineContentServices final : public ClipContentServices {
public:
    std::optional<LinkText> offlineLinkText(const QString& urlString) override;
    std::optional<QString> detectCodeLanguage(const QString& text) override;
};

// The one-line description of a link clip until a fetched summary replaces
// it: the host, then the path ("example.com › docs › start").
QString offlineLinkDescription(const QString& host, const QString& pathSummary);

} // namespace pindra
