#pragma once

#include "platform/linux/SelectionContents.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace pindra {

// Reads the X clipboard (the CLIPBOARD selection), or the text of the
// PRIMARY selection, on a connection and a thread of its own, so that an owner that is slow to answer, or never
// does, costs the caller nothing. An owner that misses a time limit or
// answers with something malformed gets the whole read dropped, and its
// late answers land on a window that no longer exists.
class X11SelectionReader {
public:
    using Limits = SelectionReadLimits;
    enum class Selection { clipboard, primary };

    // `display`: the X display name; empty means $DISPLAY.
    explicit X11SelectionReader(QByteArray display = {}, Limits limits = {},
                                Selection selection = Selection::clipboard);
    // Waits for a read that is under way to stop, which it does within a
    // moment.
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    using Handler = std::function<void(std::optional<SelectionContents>)>;
    // Reads what capture needs: the offered types, then the file list, the
    // images, the text and its rich forms (nothing more when a marker type
    // says the copy must not be kept); of PRIMARY only the text. `done` runs on the reader's thread
    // with the result, or none when the owner did not answer in time, the
    // answer was malformed or the display cannot be reached. Reads asked
    // for while one runs follow one after the other.
    void read(Handler done);

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
};

} // namespace pindra
