#pragma once

#include <QStringList>
#include <QString>

#include <memory>
#include <optional>

namespace pindra {

// Opens addresses and applications the way the desktop does. Main thread;
// failures are silent, as the callers do not report them.
class Opener {
public:
    virtual ~Opener() = default;

    // Where the application with this desktop entry id is installed (its
    // desktop entry file); none when it is not.
    virtual std::optional<QString> applicationLocation(const QString& bundleID) const = 0;
    // Addresses are passed on exactly as written: a URL object would decode
    // escapes such as "%2D" that some addresses (text fragments) depend on.
    // Opens the address with the desktop's default handler for it.
    virtual void openURL(const QString& address) = 0;
    // Starts the application at `applicationLocation` with the addresses and
    // brings it to the front.
    virtual void openURLs(const QStringList& addresses, const QString& applicationLocation) = 0;
    // Starts (or brings to the front) the application at the location.
    virtual void openApplication(const QString& applicationLocation) = 0;
    // Shows the files selected in the desktop's file manager; without one
    // that answers, opens the folder of the first.
    virtual void revealFiles(const QStringList& paths) = 0;
    // Opens a file with the desktop's handler for plain text, whatever its
    // own type: a script or a page written from a clip is read, never run.
    virtual void openInTextEditor(const QString& path) = 0;
};

// The desktop entries of this session and GIO's launcher: no shell is
// involved, the entry's Exec line is split by its own quoting rules.
std::unique_ptr<Opener> makeDesktopOpener();

} // namespace pindra
