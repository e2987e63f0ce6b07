#pragma once

#include "core/HistoryServices.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

namespace pindra {

class Pasteboard;
class SecureStore;

// The types kept with a clip, in the order they are read and written back.
const QStringList& preservedPasteboardTypes();
// Formats are kept only when one of these is on offer.
const QStringList& richPasteboardTypes();

// The formats worth keeping from `pasteboard`; none when it offers no rich
// type with data (plain text alone is kept in the clip itself).
std::optional<ClipFlavors> captureClipFormatting(const Pasteboard& pasteboard);

// "flavors_<UUID>.bin", the UUID upper case and without braces.
QString clipFormattingFileName(const QUuid& clipID);
QString clipFormattingPath(const QUuid& clipID, const QString& folder);

// Seals `flavors` into the clip's file in `folder` (0600). Failures are only
// logged: the clip then pastes as plain text.
void saveClipFormatting(const ClipFlavors& flavors, const QUuid& clipID, const QString& folder,
                        SecureStore& secureStore);
// The stored formats of a clip; none when it has no file or the file cannot
// be read (logged, except for a missing file or a file of another shape).
std::optional<ClipFlavors> loadClipFormatting(const QUuid& clipID, const QString& folder, SecureStore& secureStore);
// Puts the kept formats and `text` on `pasteboard` as one content; plain
// text readers get `text`, not a stored plain text. The caller clears the
// pasteboard first if it wants to and records its change count afterwards.
void restoreFormattingToPasteboard(const ClipFlavors& flavors, Pasteboard& pasteboard, const QString& text);
// Deletes the clip's file; a missing file is fine.
void removeClipFormatting(const QUuid& clipID, const QString& folder);
// "Rich Text" for RTF, else "HTML" for HTML, else none.
std::optional<QString> formattingLabel(const ClipFlavors& flavors);

// The flavors as a binary property list (a dictionary of strings to data).
QByteArray encodeFlavors(const ClipFlavors& flavors);
// An error for bytes that are no property list; none for a property list
// that is not a dictionary of strings to data.
Result<std::optional<ClipFlavors>> decodeFlavors(const QByteArray& bytes);

// The formatting files of one media folder, as the history store sees them.
class ClipFormattingFiles final : public ClipFormattingStore {
public:
    ClipFormattingFiles(QString mediaFolder, SecureStore& secureStore)
        : m_folder(std::move(mediaFolder))
        , m_secureStore(secureStore)
    {
    }
    std::optional<ClipFlavors> captureClipFormatting(const Pasteboard& pasteboard) override;
    void saveClipFormatting(const ClipFlavors& flavors, const QUuid& clipID) override;
    std::optional<QString> formattingLabel(const ClipFlavors& flavors) const override;
    void removeClipFormatting(const QUuid& clipID) override;
    bool restoreClipFormatting(const QUuid& clipID, const QString& text, Pasteboard& pasteboard) override;

private:
    QString m_folder;
    SecureStore& m_secureStore;
};

} // namespace pindra
