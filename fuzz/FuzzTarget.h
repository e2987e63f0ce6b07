#pragma once

// One fuzz target per file. Built with clang and libFuzzer (`make fuzz`),
// each file is a program of its own; in the normal build all of them are
// compiled into one program that replays the inputs kept in fuzz/corpus, so
// an input that once crashed stays a test.

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>

#ifdef PINDRA_FUZZ_REPLAY
#define PINDRA_FUZZ_TARGET(name, data, size) int fuzz_##name(const uint8_t* data, size_t size)
#else
#define PINDRA_FUZZ_TARGET(name, data, size) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#endif

namespace pindra::fuzz {

// Qt's text, font and event code needs an application object; one is made
// on first use and kept for the whole run.
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pindra-fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A stored list that decodes must encode to a text that decodes again:
// otherwise a save would turn a readable file into one set aside on the next
// start.
template <typename Decode, typename Encode> void checkRoundTrip(const QByteArray& input, Decode decode, Encode encode)
{
    const auto decoded = decode(input);
    if (!decoded.ok())
        return;
    const QByteArray written = encode(*decoded);
    const auto again = decode(written);
    if (!again.ok() || encode(*again) != written) {
        fprintf(stderr, "decoded list does not survive a save: %s\n", written.left(400).constData());
        abort();
    }
}

} // namespace pindra::fuzz
