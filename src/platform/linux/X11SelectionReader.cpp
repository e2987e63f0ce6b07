#include "platform/linux/X11SelectionReader.h"

#include "platform/Pasteboard.h"

#include <xcb/xcb.h>

#include <atomic>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

namespace pindra {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A target list longer than this is cut: no owner offers that many types.
constexpr int kMaxTargets = 256;
// One property per request of a read, so that a late answer to an earlier
// request never lands where a later one is read.
constexpr int kRequestProperties = 8;
// How long a wait sleeps before it looks whether the reader is stopping.
constexpr int kWakeMs = 50;

struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

bool isSelectionProtocolTarget(const QString& name)
{
    static const QStringList targets = {QStringLiteral("TARGETS"),         QStringLiteral("MULTIPLE"),
                                        QStringLiteral("TIMESTAMP"),       QStringLiteral("SAVE_TARGETS"),
                                        QStringLiteral("DELETE"),          QStringLiteral("INSERT_SELECTION"),
                                        QStringLiteral("INSERT_PROPERTY"), QStringLiteral("LENGTH")};
    return targets.contains(name);
}

// One request's outcome: bytes, the owner's refusal (or a format too large
// to keep), or a failure that drops the whole read.
struct Fetched {
    enum class Outcome { data, refused, tooLarge, failed };
    Outcome outcome = Outcome::failed;
    QByteArray bytes;
    xcb_atom_t type = XCB_NONE;
    uint8_t format = 0;
};

} // namespace

struct X11SelectionReader::Worker {
    QByteArray display;
    Limits limits;
    Selection which = Selection::clipboard;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Handler> queue;
    std::atomic<bool> stopping{false};
    std::thread thread;

    // Reader thread only.
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t selection = XCB_NONE, targets = XCB_NONE, incr = XCB_NONE, atom = XCB_NONE;
    xcb_atom_t properties[kRequestProperties] = {};

    void run()
    {
        for (;;) {
            Handler done;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping.load() || !queue.empty(); });
                if (stopping.load())
                    break;
                done = std::move(queue.front());
                queue.pop_front();
            }
            std::optional<SelectionContents> contents = withDecodedText(readOnce());
            done(std::move(contents));
        }
        if (connection)
            xcb_disconnect(connection);
    }

    xcb_atom_t intern(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    bool connect()
    {
        if (connection && !xcb_connection_has_error(connection))
            return true;
        if (connection)
            xcb_disconnect(connection);
        int screenNumber = 0;
        connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return false;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        root = screens.data->root;
        selection = intern(which == Selection::primary ? "PRIMARY" : "CLIPBOARD");
        targets = intern("TARGETS");
        incr = intern("INCR");
        atom = intern("ATOM");
        for (int i = 0; i < kRequestProperties; ++i)
            properties[i] = intern(QByteArray("PINDRA_SELECTION_" + QByteArray::number(i)).constData());
        return selection != XCB_NONE && targets != XCB_NONE && incr != XCB_NONE;
    }

    // The next event that `matches`, until `deadline`; null on time-out, a
    // broken connection or a stop.
    template <typename Matches> Reply<xcb_generic_event_t> waitFor(Matches matches, SteadyClock::time_point deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(connection)) {
                Reply<xcb_generic_event_t> event(raw);
                if (matches(event.get()))
                    return event;
            }
            if (xcb_connection_has_error(connection) || stopping.load())
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                                  .count();
            if (left <= 0)
                return nullptr;
            pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&readable, 1, int(std::min<long long>(left, kWakeMs)));
        }
    }

    // The whole property, deleted as it is read (which also tells an INCR
    // owner to go on); none when it is larger than the limit.
    std::optional<Reply<xcb_get_property_reply_t>> takeProperty(xcb_window_t window, xcb_atom_t property,
                                                                bool* tooLarge = nullptr)
    {
        const uint32_t longs = uint32_t(limits.maxFormatBytes / 4 + 1);
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs),
            nullptr));
        if (!reply)
            return std::nullopt;
        if (reply->bytes_after > 0) {
            xcb_delete_property(connection, window, property);
            xcb_flush(connection);
            if (tooLarge)
                *tooLarge = true;
            return std::nullopt;
        }
        return reply;
    }

    Fetched fetch(xcb_window_t window, xcb_atom_t target, xcb_atom_t property)
    {
        Fetched fetched;
        const SteadyClock::time_point deadline = SteadyClock::now() + limits.perRequest;
        xcb_delete_property(connection, window, property);
        xcb_convert_selection(connection, window, selection, target, property, XCB_CURRENT_TIME);
        xcb_flush(connection);

        auto notified = waitFor(
            [&](xcb_generic_event_t* event) {
                if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                return notify->requestor == window && notify->selection == selection && notify->target == target;
            },
            deadline);
        if (!notified)
            return fetched;
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(notified.get());
        if (notify->property == XCB_NONE) {
            fetched.outcome = Fetched::Outcome::refused;
            return fetched;
        }
        // An answer in a property other than the one asked for is not one.
        if (notify->property != property)
            return fetched;

        bool tooLarge = false;
        auto reply = takeProperty(window, property, &tooLarge);
        if (!reply) {
            fetched.outcome = tooLarge ? Fetched::Outcome::tooLarge : Fetched::Outcome::refused;
            return fetched;
        }
        fetched.type = (*reply)->type;
        fetched.format = (*reply)->format;
        if (fetched.type != incr) {
            const int length = xcb_get_property_value_length(reply->get());
            fetched.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply->get())), length);
            fetched.outcome = Fetched::Outcome::data;
            return fetched;
        }

        // INCR: the owner sends the bytes in pieces, each a new value of the
        // property, until an empty one; taking each piece asks for the next.
        fetched.type = XCB_NONE;
        for (;;) {
            auto piece = waitFor(
                [&](xcb_generic_event_t* event) {
                    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                        return false;
                    auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    return change->window == window && change->atom == property
                           && change->state == XCB_PROPERTY_NEW_VALUE;
                },
                deadline);
            if (!piece)
                return Fetched{};
            auto value = takeProperty(window, property);
            if (!value)
                return Fetched{};
            const int length = xcb_get_property_value_length(value->get());
            if (length == 0)
                break;
            if (fetched.type == XCB_NONE) {
                fetched.type = (*value)->type;
                fetched.format = (*value)->format;
            }
            if (fetched.bytes.size() + length > limits.maxFormatBytes) {
                // Too large to keep: the rest goes to a window that is about to go.
                fetched.bytes.clear();
                fetched.outcome = Fetched::Outcome::tooLarge;
                return fetched;
            }
            fetched.bytes.append(static_cast<const char*>(xcb_get_property_value(value->get())), length);
        }
        fetched.outcome = Fetched::Outcome::data;
        return fetched;
    }

    QString atomName(xcb_get_atom_name_cookie_t cookie)
    {
        Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection, cookie, nullptr));
        if (!reply)
            return {};
        return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    }

    std::optional<SelectionContents> readOnce()
    {
        if (!connect())
            return std::nullopt;
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
        if (!owner)
            return std::nullopt;
        if (owner->owner == XCB_NONE)
            return SelectionContents{};

        // A window of this read alone: whatever an owner sends after the
        // read gave up on it goes nowhere.
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        std::optional<SelectionContents> contents = readWith(window);
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
        return contents;
    }

    std::optional<SelectionContents> readWith(xcb_window_t window)
    {
        int nextProperty = 0;
        const Fetched offered = fetch(window, targets, properties[nextProperty++]);
        if (offered.outcome == Fetched::Outcome::failed)
            return std::nullopt;
        SelectionContents contents;
        if (offered.outcome == Fetched::Outcome::refused || offered.outcome == Fetched::Outcome::tooLarge)
            return contents;
        // A list of atoms, or it is no answer to TARGETS.
        if (offered.format != 32 || (offered.type != atom && offered.type != targets))
            return std::nullopt;

        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(offered.bytes.constData());
        const int count = std::min(int(offered.bytes.size() / 4), kMaxTargets);
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (int i = 0; i < count; ++i)
            cookies.push_back(xcb_get_atom_name(connection, atoms[i]));
        QHash<QString, xcb_atom_t> byName;
        QStringList offeredNames;
        for (int i = 0; i < count; ++i) {
            const QString name = atomName(cookies[size_t(i)]);
            if (name.isEmpty() || isSelectionProtocolTarget(name) || byName.contains(name))
                continue;
            byName.insert(name, atoms[i]);
            offeredNames.append(name);
        }
        SelectionPlan plan = which == Selection::primary ? planSelectionTextRead(offeredNames)
                                                         : planSelectionRead(offeredNames);
        contents.types = std::move(plan.types);

        for (const auto& [name, as] : plan.wanted) {
            if (nextProperty == kRequestProperties)
                break;
            const Fetched fetched = fetch(window, byName.value(name), properties[nextProperty++]);
            if (fetched.outcome == Fetched::Outcome::failed)
                return std::nullopt;
            if (fetched.outcome == Fetched::Outcome::tooLarge) {
                contents.leftOut.append(as);
                continue;
            }
            // Only bytes are kept: an answer in another shape (atoms, numbers) is dropped.
            if (fetched.outcome != Fetched::Outcome::data || fetched.format != 8 || fetched.type == atom
                || fetched.type == targets)
                continue;
            QByteArray bytes = fetched.bytes;
            if (name == QLatin1String("STRING"))
                bytes = QString::fromLatin1(bytes).toUtf8();
            contents.data.insert(as, bytes);
        }
        return contents;
    }
};

X11SelectionReader::X11SelectionReader(QByteArray display, Limits limits, Selection selection)
    : m_worker(std::make_shared<Worker>())
{
    m_worker->display = std::move(display);
    m_worker->limits = limits;
    m_worker->which = selection;
    m_worker->thread = std::thread([worker = m_worker.get()] { worker->run(); });
}

X11SelectionReader::~X11SelectionReader()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->wake.notify_all();
    m_worker->thread.join();
    // Reads that never started end with nothing.
    for (Handler& done : m_worker->queue)
        done(std::nullopt);
}

void X11SelectionReader::read(Handler done)
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->queue.push_back(std::move(done));
    }
    m_worker->wake.notify_one();
}

} // namespace pindra
