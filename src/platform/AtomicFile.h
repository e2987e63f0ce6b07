#pragma once

#include "platform/Date.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <functional>

namespace pindra {

// Domain of the errors below; the code is the errno value of the failed call.
inline constexpr const char* kFileErrorDomain = "com.pindra.file";

// Replaces `path` with `data` so that readers see the old file or the new
// one, never a mix: a temporary file with an unpredictable name beside it
// (mode `mode` from the start), written, flushed to disk, renamed over the
// target, then the folder flushed. On failure the temporary file is removed
// and the target is left as it was. When `path` is a symbolic link, the file
// it points to is replaced and the link kept.
Status writeFileAtomically(const QString& path, const QByteArray& data, mode_t mode = 0600);

// Takes bytes in pieces; false when they could not be taken.
using ByteSink = std::function<bool(QByteArrayView)>;
// The same with the bytes made while they are written: `produce` hands each
// piece to the sink it is given, so the whole never sits in memory. A
// failure of `produce` or of a write leaves the target as it was.
Status writeFileAtomically(const QString& path, const std::function<Status(const ByteSink&)>& produce,
                           mode_t mode = 0600);

// Renames a file that could not be read to "<name>.unreadable-<UTC time>"
// (e.g. "history.json.unreadable-20261214T081500Z", with "-1", "-2", ...
// appended when that name is taken), so that a new file never overwrites it.
// Returns the new path.
Result<QString> setFileAside(const QString& path, Date now);

// Creates `path` and any missing parent folders with `mode`; folders that
// already exist are left alone. Fails when `path` exists but is no folder.
Status createFolder(const QString& path, mode_t mode = 0700);

// The whole file. A missing file is an error with code ENOENT, so callers
// can tell "absent" from "unreadable". Only a regular file (or a link to
// one) is read: anything else (a FIFO, a device, a folder) is an error at
// once, never a wait.
Result<QByteArray> readFileContents(const QString& path);

// Removes the temporary files that writeFileAtomically leaves behind when
// the process dies mid-write (".<name>.tmp-XXXXXX", regular files only) from
// `folder`; nothing else is touched. Call it before this process writes
// there. Returns how many were removed.
int removeStaleTemporaryFiles(const QString& folder);

} // namespace pindra
