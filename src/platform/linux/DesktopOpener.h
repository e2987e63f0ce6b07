#pragma once

#include "platform/Opener.h"
#include "platform/linux/DesktopEntryIndex.h"

#include <memory>

namespace pindra {

// Addresses and applications through GIO: its default handlers take the
// address text unchanged, and desktop entries are started from their Exec
// line without a shell, D-Bus activated ones included.
class DesktopOpener final : public Opener {
public:
    DesktopOpener(QStringList applicationFolders = DesktopEntryIndex::applicationFolders(),
                  QString language = DesktopEntryIndex::messagesLanguage());
    ~DesktopOpener() override;

    std::optional<QString> applicationLocation(const QString& bundleID) const override;
    void openURL(const QString& address) override;
    void openURLs(const QStringList& addresses, const QString& applicationLocation) override;
    void openApplication(const QString& applicationLocation) override;
    void revealFiles(const QStringList& paths) override;
    void openInTextEditor(const QString& path) override;

private:
    const DesktopEntryIndex& index() const;

    QStringList m_folders;
    QString m_language;
    mutable std::unique_ptr<DesktopEntryIndex> m_index;
};

} // namespace pindra
