/*
 * Reads sway's layout tree over the IPC socket and sends commands that float, size and move this
 * process's windows. ask() frames one request and checks its reply, run() adds the check that the
 * commands succeeded, and walk() searches the tree. desk() needs a single reading. place() and
 * centre() differ in the frame they compute and in whether the border stays; both hand over to
 * floatAndPlace(), which reads the tree, floats, reads again, places and reads a third time. Those
 * five exchanges share one time budget, so a slow step leaves less for the later ones.
 */
#include "platform/linux/wayland/SwayPlacement.h"

#include "platform/JsonParsing.h"
#include "platform/linux/wayland/CompositorJson.h"
#include "platform/linux/wayland/LocalSocketExchange.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace pindra {

using namespace compositor_json;

namespace {

constexpr char kMagic[] = "i3-ipc";
// sizeof counts the terminating NUL, which is not sent: 7 - 1 = 6 bytes. With two 4-byte numbers
// after it the header is 14 bytes, and the payload starts at offset 14.
constexpr qsizetype kMagicSize = sizeof kMagic - 1;
constexpr qsizetype kHeaderSize = kMagicSize + 8;
// Container ids are small counters; anything larger is not one.
constexpr qint64 kIdLimit = qint64(1) << 40;
// Borders and title bars wider than this are not sway's.
constexpr int kDecorationLimit = 512;

quint32 headerField(const QByteArray& message, qsizetype offset)
{
    // Copied rather than read through a cast pointer, because the bytes at offset 6 or 10 need not
    // be aligned for a quint32. The caller must have checked that a full header is there.
    quint32 value = 0;
    std::memcpy(&value, message.constData() + offset, sizeof value);
    return value;
}

const rapidjson::Value* array(const rapidjson::Value& node, const char* name)
{
    const rapidjson::Value* value = member(node, name);
    return value && value->IsArray() ? value : nullptr;
}

// Calls `visit` on every node below `node` (itself included), tiled and
// floating alike; the tree's depth is bounded by the reader.
template <typename Visit> void walk(const rapidjson::Value& node, const Visit& visit)
{
    if (!node.IsObject())
        return;
    visit(node);
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (const rapidjson::Value* list = array(node, children)) {
            for (const rapidjson::Value& child : list->GetArray())
                walk(child, visit);
        }
    }
}

// A window has a process; containers, workspaces and outputs do not.
bool isView(const rapidjson::Value& node)
{
    const auto type = text(node, "type");
    return type && (*type == QLatin1String("con") || *type == QLatin1String("floating_con"))
           && number(node, "pid", kIdLimit).has_value();
}

// The client's own surface within the container.
std::optional<QRect> contentOf(const rapidjson::Value& node)
{
    const std::optional<QRect> outer = rect(member(node, "rect"));
    const std::optional<QRect> inner = rect(member(node, "window_rect"));
    if (!outer || !inner)
        return std::nullopt;
    // window_rect is relative to the container: a container at (100, 50) with window_rect at (2,
    // 2) sized 800x600 gives content at (102, 52), 800x600.
    return QRect(outer->topLeft() + inner->topLeft(), inner->size());
}

} // namespace

SwayPlacement::SwayPlacement(QByteArray socketPath, qint64 processIdentifier)
    : m_socketPath(std::move(socketPath))
    , m_processIdentifier(processIdentifier)
{
}

std::optional<QByteArray> SwayPlacement::ask(const TimeBudget& budget, Message type, QByteArrayView payload) const
{
    // The calls of one operation draw on the same budget; once it is spent, nothing more is sent.
    const int left = budget.leftMs();
    if (left <= 0)
        return std::nullopt;
    QByteArray request(kMagic, kMagicSize);
    const quint32 header[2] = {quint32(payload.size()), quint32(type)};
    request.append(reinterpret_cast<const char*>(header), sizeof header);
    request.append(payload.data(), payload.size());
    const auto isWhole = [](const QByteArray& received) {
        if (received.size() < kHeaderSize)
            return false;
        // Whatever else came is refused below; a length beyond the bound
        // ends the read at the bound.
        const qint64 length = headerField(received, kMagicSize);
        // With a stated length of 100 the reply is whole at 14 + 100 = 114 bytes.
        return received.size() >= kHeaderSize + std::min<qint64>(length, kMaxReply);
    };
    const std::optional<QByteArray> reply = exchangeOnLocalSocket(m_socketPath, request, left, kHeaderSize + kMaxReply,
                                                                  isWhole);
    // The size is tested first, since comparing the magic and reading both header numbers need
    // those bytes to be there.
    if (!reply || reply->size() < kHeaderSize || std::memcmp(reply->constData(), kMagic, kMagicSize) != 0)
        return std::nullopt;
    const qint64 length = headerField(*reply, kMagicSize);
    // The size must match exactly: a payload cut short is refused, and so are extra bytes after
    // it.
    if (headerField(*reply, kMagicSize + 4) != quint32(type) || length > kMaxReply
        || reply->size() != kHeaderSize + length)
        return std::nullopt;
    return reply->mid(kHeaderSize);
}

bool SwayPlacement::run(const TimeBudget& budget, const QByteArray& commands) const
{
    const std::optional<rapidjson::Document> results = parsed(ask(budget, Message::runCommand, commands));
    // An empty list of results has to be refused here, because all_of would count it as a success.
    if (!results || !results->IsArray() || results->Empty())
        return false;
    return std::all_of(results->Begin(), results->End(),
                       [](const rapidjson::Value& result) { return flag(result, "success"); });
}

std::optional<WindowPlacement::Desk> SwayPlacement::desk()
{
    const TimeBudget budget(kTimeoutMs);
    const std::optional<rapidjson::Document> tree = parsed(ask(budget, Message::getTree));
    if (!tree || !tree->IsObject())
        return std::nullopt;
    // The root lists its outputs most recently focused first.
    std::optional<qint64> focusedOutput;
    if (const rapidjson::Value* focus = array(*tree, "focus"); focus && !focus->Empty())
        focusedOutput = number(&(*focus)[0], kIdLimit);
    const rapidjson::Value* output = nullptr;
    if (const rapidjson::Value* outputs = array(*tree, "nodes")) {
        for (const rapidjson::Value& candidate : outputs->GetArray()) {
            // sway's own output for the scratchpad is no screen.
            if (text(candidate, "type") != QLatin1String("output")
                || text(candidate, "name").value_or(QString()).startsWith(QLatin1String("__")))
                continue;
            // The first real output is the fallback when the focused one is unknown or not in the
            // list. The test of focusedOutput keeps two missing ids from comparing equal.
            if (!output || (focusedOutput && number(candidate, "id", kIdLimit) == focusedOutput))
                output = &candidate;
        }
    }
    if (!output)
        return std::nullopt;
    const std::optional<QRect> frame = rect(member(*output, "rect"));
    if (!frame || frame->isEmpty())
        return std::nullopt;
    // Both rectangles start as the whole output; the available one is replaced below only if the
    // workspace's rectangle is not empty and lies inside the output.
    Desk desk{*frame, *frame, std::nullopt, std::nullopt, 0};
    // The shown workspace leaves out the bars.
    const std::optional<QString> shown = text(*output, "current_workspace");
    if (const rapidjson::Value* workspaces = array(*output, "nodes"); workspaces && shown) {
        for (const rapidjson::Value& workspace : workspaces->GetArray()) {
            if (text(workspace, "name") != shown)
                continue;
            if (const std::optional<QRect> area = rect(member(workspace, "rect"));
                area && frame->contains(*area) && !area->isEmpty())
                desk.outputAvailable = *area;
        }
    }
    walk(*tree, [&](const rapidjson::Value& node) {
        if (!desk.focusedWindow && flag(node, "focused") && isView(node)) {
            desk.focusedWindow = contentOf(node);
            desk.focusedProcess = number(node, "pid", kIdLimit).value_or(0);
        }
    });
    return desk;
}

bool SwayPlacement::place(const QString& title, const QRect& frame)
{
    // floatAndPlace() takes the decoration added here off again, so `frame` is what the content
    // itself should cover. Passing false has the border removed beforehand.
    return floatAndPlace(TimeBudget(kTimeoutMs), title, false,
                         [&](const QMargins& decoration) { return frame.marginsAdded(decoration); });
}

bool SwayPlacement::centre(const QString& title, const QSize& size, const QRect& area)
{
    return floatAndPlace(TimeBudget(kTimeoutMs), title, true, [&](const QMargins& decoration) {
        // The window counts with its decoration and is cut to the area. For 800x600 with margins
        // of 2 left, right and bottom and 26 on top, the outer size is 804x628; in a 1920x1080
        // area at (0, 0) it goes to (558, 226).
        const QSize outer = (size.grownBy(decoration)).boundedTo(area.size());
        return QRect(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2,
                     outer.width(), outer.height());
    });
}

bool SwayPlacement::floatAndPlace(const TimeBudget& budget, const QString& title, bool decorated,
                                  const std::function<QRect(const QMargins& decoration)>& frameOf)
{
    // Several windows may share the title; all of them are floated and placed.
    const auto ownWindows = [&](const rapidjson::Value& tree) {
        QList<qint64> ids;
        walk(tree, [&](const rapidjson::Value& node) {
            if (isView(node) && number(node, "pid", kIdLimit) == m_processIdentifier && text(node, "name") == title) {
                if (const auto id = number(node, "id", kIdLimit); id && *id > 0)
                    ids.append(*id);
            }
        });
        return ids;
    };
    const std::optional<rapidjson::Document> tree = parsed(ask(budget, Message::getTree));
    if (!tree)
        return false;
    const QList<qint64> ids = ownWindows(*tree);
    if (ids.isEmpty())
        return false;
    QByteArray floating;
    for (const qint64 id : ids) {
        // The comma keeps `border none` on the window just named, and the semicolon ends the
        // command so that the next one names its own window.
        floating += "[con_id=" + QByteArray::number(id) + "] floating enable";
        if (!decorated)
            floating += ", border none";
        floating += ';';
    }
    if (!run(budget, floating))
        return false;

    // Floating, a window has the border and title bar it keeps: the
    // container around the content takes them in. Read back, the tree
    // shows whether sway has settled the window there (it may still be
    // waiting for the client, whose later commit may change its size).
    QHash<qint64, QRect> wanted;
    const auto decorationOf = [](const rapidjson::Value& node) {
        const std::optional<QRect> outer = rect(member(node, "rect"));
        const std::optional<QRect> inner = rect(member(node, "window_rect"));
        // The title bar lies above the rectangle sway gives.
        const int titleBar = rect(member(node, "deco_rect")).value_or(QRect()).height();
        if (!outer || !inner)
            return QMargins();
        const auto bounded = [](int side) { return std::clamp(side, 0, kDecorationLimit); };
        // For a container of 804x602, window_rect at (2, 0) sized 800x600 and a title bar of 25,
        // the margins are left 2, top 0 + 25 = 25, right 804 - 2 - 800 = 2 and bottom 602 - 0 -
        // 600 = 2. Content larger than its container would give negative margins; the clamp makes
        // them 0.
        return QMargins(bounded(inner->x()), bounded(inner->y() + titleBar),
                        bounded(outer->width() - inner->x() - inner->width()),
                        bounded(outer->height() - inner->y() - inner->height()));
    };
    const std::optional<rapidjson::Document> floated = parsed(ask(budget, Message::getTree));
    if (!floated)
        return false;
    QByteArray placing;
    walk(*floated, [&](const rapidjson::Value& node) {
        const auto id = number(node, "id", kIdLimit);
        // Windows are found again by id. One that closed after the first reading is missing here,
        // so it does not get into `wanted` either.
        if (!id || !ids.contains(*id))
            return;
        const QMargins decoration = decorationOf(node);
        const QRect container = frameOf(decoration);
        wanted.insert(*id, container.marginsRemoved(decoration));
        placing += QStringLiteral(
                       "[con_id=%1] resize set width %2 px height %3 px, move absolute position %4 px %5 px;")
                       .arg(*id)
                       .arg(container.width())
                       .arg(container.height())
                       .arg(container.x())
                       .arg(container.y())
                       .toLatin1();
    });
    if (placing.isEmpty() || !run(budget, placing))
        return false;
    const std::optional<rapidjson::Document> placed = parsed(ask(budget, Message::getTree));
    if (!placed)
        return false;
    qsizetype settled = 0;
    walk(*placed, [&](const rapidjson::Value& node) {
        const auto id = number(node, "id", kIdLimit);
        // The content must be where it was asked to be, and the frame worked out from the present
        // decoration must still lead to the same content. The second part matters to centre(),
        // whose position shifts when the border or title bar has changed since the last reading.
        if (id && wanted.contains(*id) && contentOf(node) == wanted.value(*id)
            && frameOf(decorationOf(node)).marginsRemoved(decorationOf(node)) == wanted.value(*id))
            ++settled;
    });
    // False also when a window is not settled yet or has closed; the commands have been carried
    // out by then and are not undone.
    return settled == wanted.size();
}

} // namespace pindra
