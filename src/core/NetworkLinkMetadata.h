#pragma once

#include "content/LinkMetadataFetcher.h"
#include "content/NetworkLinkTransport.h"
#include "core/HistoryServices.h"

namespace pindra {

// Page metadata of link clips, fetched from the web. Main thread only.
class NetworkLinkMetadata final : public LinkMetadataSource {
public:
    NetworkLinkMetadata()
        : m_fetcher(m_transport)
    {
    }

    void fetchLinkMetadata(const QString& linkText,
                           std::function<void(const std::optional<LinkMetadata>&)> completion) override
    {
        m_fetcher.fetch(linkText, std::move(completion));
    }

private:
    NetworkLinkTransport m_transport;
    LinkMetadataFetcher m_fetcher;
};

} // namespace pindra
