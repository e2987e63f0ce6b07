/*
 * Asks Hyprland for its state as JSON and answers with a desk description, or with a batch of
 * dispatches that float, resize and move this process's windows. desk() needs a usable monitor
 * list, while the pointer and the active window are extras that may be missing. centre() only
 * works out a rectangle and leaves the rest to place(), which looks the windows up again at each
 * call. The exchanges of one call share a single TimeBudget, so a slow first reply leaves less
 * time for the next. Nothing is remembered between calls but the socket path and the process
 * identifier.
 */
#include "platform/linux/wayland/HyprlandPlacement.h"

#include "platform/JsonParsing.h"
#include "platform/linux/wayland/CompositorJson.h"
#include "platform/linux/wayland/LocalSocketExchange.h"

#include <QRegularExpression>

namespace pindra {

using namespace compositor_json;

namespace {

constexpr qint64 kProcessLimit = qint64(1) << 40;

// [x, y] of two numbers.
std::optional<QPoint> pair(const rapidjson::Value* value)
{
    // The size is checked before the elements are taken, since indexing a shorter array is not
    // allowed.
    if (!value || !value->IsArray() || value->Size() != 2)
        return std::nullopt;
    const auto first = number(&(*value)[0]);
    const auto second = number(&(*value)[1]);
    if (!first || !second)
        return std::nullopt;
    return QPoint(int(*first), int(*second));
}

// `available` starts as the whole frame and shrinks only when the monitor reports usable reserved
// sides.
struct Monitor {
    QRect frame;
    QRect available;
    bool focused = false;
};

// A monitor's size is in its own pixels: the layout counts them scaled,
// turned a quarter for the transforms that turn it.
std::optional<Monitor> monitorOf(const rapidjson::Value& value)
{
    const auto x = number(value, "x");
    const auto y = number(value, "y");
    const auto width = number(value, "width");
    const auto height = number(value, "height");
    // A monitor that is disabled or lacks a position or a positive size is none, and desk() passes
    // over it.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0 || flag(value, "disabled"))
        return std::nullopt;
    double scale = real(value, "scale").value_or(1.0);
    // A scale out of range, zero included, counts as 1, which also keeps the divisions below from
    // dividing by zero.
    if (scale < 0.25 || scale > 10.0)
        scale = 1.0;
    // 3840x2160 at scale 1.5 becomes 2560x1440; an odd transform, such as 1 or 3, then makes it
    // 1440x2560. Fractions are cut off, not rounded.
    QSize size(int(double(*width) / scale), int(double(*height) / scale));
    if (number(value, "transform", 8).value_or(0) % 2 == 1)
        size.transpose();
    Monitor monitor{QRect(QPoint(int(*x), int(*y)), size), {}, flag(value, "focused")};
    monitor.available = monitor.frame;
    // Left, top, right and bottom, kept by bars.
    const rapidjson::Value* reserved = member(value, "reserved");
    if (reserved && reserved->IsArray() && reserved->Size() == 4) {
        // One missing or negative side turns `whole` false for good and the sides from there on
        // stay 0, so the result is dropped below. With [0, 30, 0, 0], a frame of 1920x1080 at 0,0
        // leaves 1920x1050 at 0,30.
        int sides[4] = {};
        bool whole = true;
        for (rapidjson::SizeType i = 0; i < 4; ++i) {
            const auto side = number(&(*reserved)[i]);
            whole = whole && side && *side >= 0;
            sides[i] = whole ? int(*side) : 0;
        }
        const QRect available = monitor.frame.marginsRemoved(QMargins(sides[0], sides[1], sides[2], sides[3]));
        // Margins that leave no room are ignored, and the whole frame stays available.
        if (whole && available.isValid() && !available.isEmpty())
            monitor.available = available;
    }
    return monitor;
}

// Addresses are hexadecimal pointers.
bool isAddress(const QString& text)
{
    // place() puts the address into command text, where a comma or a semicolon would start another
    // argument or dispatch; neither can match here. Sixteen digits are enough for a 64-bit
    // pointer.
    static const QRegularExpression pattern(QStringLiteral("^0x[0-9a-fA-F]{1,16}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

HyprlandPlacement::HyprlandPlacement(QByteArray socketPath, qint64 processIdentifier)
    : m_socketPath(std::move(socketPath))
    , m_processIdentifier(processIdentifier)
{
}

std::optional<QByteArray> HyprlandPlacement::socketPath(const QByteArray& runtimeFolder, const QByteArray& signature)
{
    // The signature becomes a single folder name in the path: a slash or a leading dot could lead
    // to another folder, and a zero byte would end the path early.
    if (signature.isEmpty() || signature.size() > 256 || signature.contains('/') || signature.startsWith('.')
        || signature.contains('\0') || runtimeFolder.isEmpty())
        return std::nullopt;
    return runtimeFolder + "/hypr/" + signature + "/.socket.sock";
}

std::optional<QByteArray> HyprlandPlacement::ask(const TimeBudget& budget, const QByteArray& request) const
{
    // A spent budget ends the call without opening a connection. No completeness test is passed
    // on, so the reply ends where Hyprland closes the socket.
    const int left = budget.leftMs();
    if (left <= 0)
        return std::nullopt;
    return exchangeOnLocalSocket(m_socketPath, request, left, kMaxReply);
}

std::optional<WindowPlacement::Desk> HyprlandPlacement::desk()
{
    const TimeBudget budget(kTimeoutMs);
    const std::optional<rapidjson::Document> monitors = parsed(ask(budget, "j/monitors"));
    if (!monitors || !monitors->IsArray())
        return std::nullopt;
    // Stays none when the cursor reply is missing or malformed; the choice below then goes by the
    // focused monitor instead.
    std::optional<QPoint> pointer;
    if (const std::optional<rapidjson::Document> cursor = parsed(ask(budget, "j/cursorpos"));
        cursor && cursor->IsObject()) {
        const auto x = number(*cursor, "x");
        const auto y = number(*cursor, "y");
        if (x && y)
            pointer = QPoint(int(*x), int(*y));
    }
    std::optional<Monitor> chosen;
    for (const rapidjson::Value& value : monitors->GetArray()) {
        const std::optional<Monitor> monitor = monitorOf(value);
        if (!monitor)
            continue;
        const bool better = pointer ? monitor->frame.contains(*pointer) : monitor->focused;
        // The first usable monitor is kept as a fallback and gives way only to the first better
        // one. With three monitors and the pointer on the second, the first is chosen, then
        // replaced by the second, and the third changes nothing.
        if (!chosen || (better && !(pointer ? chosen->frame.contains(*pointer) : chosen->focused)))
            chosen = monitor;
    }
    if (!chosen)
        return std::nullopt;
    // From here on a desk is returned in any case: without a usable answer about the active window
    // it has no focused window and process 0.
    Desk desk{chosen->frame, chosen->available, pointer, std::nullopt, 0};
    if (const std::optional<rapidjson::Document> active = parsed(ask(budget, "j/activewindow"));
        active && active->IsObject()) {
        const std::optional<QPoint> at = pair(member(*active, "at"));
        const std::optional<QPoint> size = pair(member(*active, "size"));
        if (at && size && size->x() > 0 && size->y() > 0) {
            desk.focusedWindow = QRect(*at, QSize(size->x(), size->y()));
            desk.focusedProcess = number(*active, "pid", kProcessLimit).value_or(0);
        }
    }
    return desk;
}

bool HyprlandPlacement::centre(const QString& title, const QSize& size, const QRect& area)
{
    // A window larger than the area is cut to it, so it never starts left of or above the area.
    // 800x600 in 1920x1050 at 0,30 lands at 560,255.
    const QSize bounded = size.boundedTo(area.size());
    return place(title, QRect(area.x() + (area.width() - bounded.width()) / 2,
                              area.y() + (area.height() - bounded.height()) / 2, bounded.width(), bounded.height()));
}

bool HyprlandPlacement::place(const QString& title, const QRect& frame)
{
    const TimeBudget budget(kTimeoutMs);
    const std::optional<rapidjson::Document> clients = parsed(ask(budget, "j/clients"));
    if (!clients || !clients->IsArray())
        return false;
    QByteArray batch;
    for (const rapidjson::Value& client : clients->GetArray()) {
        const std::optional<QString> address = text(client, "address");
        // A client with no process identifier or title compares unequal and is skipped. One that
        // does not report "mapped" at all still counts; only an explicit value that is not true
        // rules it out.
        if (number(client, "pid", kProcessLimit) != m_processIdentifier || text(client, "title") != title || !address
            || !isAddress(*address) || (member(client, "mapped") && !flag(client, "mapped")))
            continue;
        const QByteArray window = ",address:" + address->toLatin1();
        // Semicolons stand only between dispatches, which the count of expected answers at the end
        // relies on.
        if (!batch.isEmpty())
            batch += ';';
        // The window floats first, because the layout decides the frame of a tiled one. The move
        // comes after the resize, so the final position is the one asked for.
        batch += "dispatch setfloating address:" + address->toLatin1();
        batch += ";dispatch resizewindowpixel exact " + QByteArray::number(frame.width()) + ' '
                 + QByteArray::number(frame.height()) + window;
        batch += ";dispatch movewindowpixel exact " + QByteArray::number(frame.x()) + ' '
                 + QByteArray::number(frame.y()) + window;
    }
    // No window matched, perhaps because it is not mapped yet: false, and no batch is sent.
    if (batch.isEmpty())
        return false;
    const std::optional<QByteArray> reply = ask(budget, "[[BATCH]]" + batch);
    if (!reply)
        return false;
    // One "ok" a dispatch, with or without space between them; anything
    // else says why one failed.
    QByteArray answers = *reply;
    answers.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    // One window makes three dispatches with two semicolons between them, so "okokok" is expected;
    // two windows make six. A single failure among them makes the whole call false.
    return answers == QByteArray("ok").repeated(batch.count(';') + 1);
}

} // namespace pindra
