#pragma once

#include "platform/linux/SelectionContents.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pindra {

// The Wayland clipboard, and the text of the primary selection, through the
// data-control protocol (ext-data-control-v1 where the compositor offers
// it, else zwlr_data_control_unstable_v1), on a connection and a thread of
// its own: it needs no focused window, and an owner that is slow to answer,
// or never does, costs the caller nothing. Each format read has a time and
// a size limit; an owner that misses a time limit gets the whole read
// dropped, and what it sends later goes into a pipe that is already closed.
class DataControlClipboard {
public:
    using Limits = SelectionReadLimits;
    enum class Protocol { none, ext, wlr };

    // `display`: a socket name or an absolute path; empty means
    // $WAYLAND_DISPLAY. `changed` runs on the clipboard's thread each time
    // another client sets the clipboard (never for our own writes).
    explicit DataControlClipboard(QByteArray display = {}, std::function<void()> changed = {}, Limits limits = {});
    // Waits for a read that is under way to stop, which it does within a
    // moment.
    ~DataControlClipboard();
    DataControlClipboard(const DataControlClipboard&) = delete;
    DataControlClipboard& operator=(const DataControlClipboard&) = delete;

    // Which protocol the compositor offers; none when it offers neither, or
    // cannot be reached. Waits for the connection (a moment) on first use.
    Protocol protocol() const;
    bool isAvailable() const { return protocol() != Protocol::none; }

    using Handler = std::function<void(std::optional<SelectionContents>)>;
    // Reads what capture needs (see planSelectionRead). `done` runs on the
    // clipboard's thread with the result, or none when the owner did not
    // answer in time, the clipboard changed during the read or the
    // compositor cannot be reached. Reads follow one after the other.
    void read(Handler done);
    // The same for the primary selection (what the user last selected),
    // of which only the text is read; it stays empty where the compositor
    // speaks the wlroots protocol before its version 2.
    void readPrimary(Handler done);

    // Offers `formats` (type, bytes) as the new clipboard content, served
    // from the clipboard's thread until another client replaces it; no
    // formats empties the clipboard.
    void write(QList<std::pair<QString, QByteArray>> formats);

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
};

} // namespace pindra
