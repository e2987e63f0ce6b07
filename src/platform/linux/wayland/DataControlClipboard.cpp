/*
 * Reads and sets the clipboard, and reads the primary selection, through a Wayland data-control
 * protocol on a thread with its own connection. Public calls queue tasks and wake that thread
 * through an eventfd; run() empties the queue and otherwise waits in pump(), which polls the
 * display, the eventfd, a pipe being read and the pipes of clients pasting our content. Events
 * update the current offers and their generation counters, by which a read under way notices that
 * its offer was replaced. Connection state belongs to that thread alone, while a mutex covers the
 * queue and the start-up result.
 */
#include "platform/linux/wayland/DataControlClipboard.h"

#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

// The interfaces wayland-scanner writes from the protocol descriptions.
extern "C" {
extern const struct wl_interface ext_data_control_manager_v1_interface;
extern const struct wl_interface ext_data_control_device_v1_interface;
extern const struct wl_interface ext_data_control_source_v1_interface;
extern const struct wl_interface ext_data_control_offer_v1_interface;
extern const struct wl_interface zwlr_data_control_manager_v1_interface;
extern const struct wl_interface zwlr_data_control_device_v1_interface;
extern const struct wl_interface zwlr_data_control_source_v1_interface;
extern const struct wl_interface zwlr_data_control_offer_v1_interface;
}

namespace pindra {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a start waits for the compositor's list of globals.
constexpr auto kConnectWait = std::chrono::seconds(3);
// A client that takes none of our bytes for this long gets no more.
constexpr auto kWriteStall = std::chrono::seconds(10);
constexpr qsizetype kReadChunk = 64 * 1024;

// The two protocols have the same requests and events in the same order;
// only the interfaces' names differ, so one code path speaks both.
struct Interfaces {
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    const wl_interface* offer;
};
const Interfaces kExt{&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
                      &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface};
const Interfaces kWlr{&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
                      &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface};

// Request numbers, the same in both protocols.
namespace Request {
constexpr uint32_t managerCreateSource = 0, managerGetDevice = 1, managerDestroy = 2;
constexpr uint32_t deviceSetSelection = 0, deviceDestroy = 1;
constexpr uint32_t sourceOffer = 0, sourceDestroy = 1;
constexpr uint32_t offerReceive = 0, offerDestroy = 1;
} // namespace Request

// libwayland picks the handler by event number, taking the struct as an array of function
// pointers. Order and signatures must therefore match the protocol's events; a swapped pair would
// be called with the wrong arguments.
struct DeviceListener {
    void (*dataOffer)(void* data, wl_proxy* device, wl_proxy* offer);
    void (*selection)(void* data, wl_proxy* device, wl_proxy* offer);
    void (*finished)(void* data, wl_proxy* device);
    void (*primarySelection)(void* data, wl_proxy* device, wl_proxy* offer);
};
struct OfferListener {
    void (*offer)(void* data, wl_proxy* offer, const char* mimeType);
};
struct SourceListener {
    void (*send)(void* data, wl_proxy* source, const char* mimeType, int32_t fd);
    void (*cancelled)(void* data, wl_proxy* source);
};

// Sends the object's destructor request and frees the proxy in one step. Null is accepted, so
// disconnect() can pass objects that were not made.
void destroyProxy(wl_proxy* proxy, uint32_t opcode)
{
    if (proxy)
        wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
}

// Bytes going to a client that pastes our content.
struct PendingWrite {
    // Owned by this entry: serveWrites() closes it when the write ends, disconnect() closes what
    // is left.
    int fd = -1;
    // Held separately, so a paste under way goes on after ownFormats is replaced or reset.
    std::shared_ptr<const QByteArray> bytes;
    qsizetype offset = 0;
    // Moves on with each successful write, so a slow client is kept as long as it goes on taking
    // bytes.
    SteadyClock::time_point stallDeadline;
};

using Formats = QList<std::pair<QString, QByteArray>>;

} // namespace

struct DataControlClipboard::Worker {
    QByteArray displayName;
    Limits limits;
    std::function<void()> changed;

    // Guards ready, offered and tasks, which callers' threads share with run().
    std::mutex mutex;
    std::condition_variable readyChanged;
    bool ready = false;
    Protocol offered = Protocol::none;
    // Each task is run (true) on the thread, or told it never will (false).
    std::deque<std::function<void(bool run)>> tasks;
    // Atomic because run() and fetch() check it without the mutex.
    std::atomic<bool> stopping{false};
    // Written to by post() and the destructor to end a poll that may have no timeout.
    int wakeFd = -1;
    std::thread thread;

    // The clipboard's thread only.
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_proxy* seat = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* device = nullptr;
    Interfaces interfaces = kWlr;
    // Not cleared once set: reads then give nothing and writes do nothing, but the thread stays to
    // answer its tasks.
    bool broken = false;
    // False until connect() has taken in the first selection, so that one is not reported as a
    // change.
    bool started = false;
    // disconnect() destroys offers through this map, not through `selection` and `primary`, since
    // those two may be the same offer.
    std::unordered_map<wl_proxy*, OfferedTypes> offerTypes;
    wl_proxy* selection = nullptr;
    // Grows with every selection event: a read that sees it move gives up.
    quint64 generation = 0;
    // The same for the primary selection, which is only ever read.
    wl_proxy* primary = nullptr;
    quint64 primaryGeneration = 0;
    // Our own content while it is the clipboard's.
    wl_proxy* ownSource = nullptr;
    std::shared_ptr<const Formats> ownFormats;
    // Set when writeOnce() clears the clipboard. No source of ours is left then to mark the coming
    // null selection as our own doing, so this flag keeps it from being reported.
    bool expectingOwnClear = false;
    std::vector<PendingWrite> writes;
    // Names from the registry; 0 stands for not announced.
    uint32_t extName = 0, wlrName = 0, seatName = 0;
    uint32_t wlrVersion = 0;

    // ---- events ----

    static void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<Worker*>(data);
        if (std::strcmp(interface, "ext_data_control_manager_v1") == 0) {
            self->extName = name;
        } else if (std::strcmp(interface, "zwlr_data_control_manager_v1") == 0) {
            self->wlrName = name;
            self->wlrVersion = version;
        } else if (std::strcmp(interface, "wl_seat") == 0 && self->seatName == 0) {
            // The first seat announced is used; later ones fail the test for 0.
            self->seatName = name;
        }
    }
    static void onGlobalRemove(void*, wl_registry*, uint32_t) { }

    static void onDataOffer(void* data, wl_proxy*, wl_proxy* offer)
    {
        auto* self = static_cast<Worker*>(data);
        self->offerTypes[offer] = {};
        // libwayland keeps the pointer and makes no copy, so the listener has to be static. It is
        // attached within this handler because the offer's types follow as separate events.
        static const OfferListener listener{&Worker::onOfferType};
        wl_proxy_add_listener(offer, reinterpret_cast<void (**)(void)>(const_cast<OfferListener*>(&listener)), self);
    }
    static void onOfferType(void* data, wl_proxy* offer, const char* mimeType)
    {
        auto* self = static_cast<Worker*>(data);
        self->offerTypes[offer].add(QByteArrayView(mimeType));
    }
    static void onSelection(void* data, wl_proxy*, wl_proxy* offer)
    {
        auto* self = static_cast<Worker*>(data);
        // The replaced offer is destroyed unless the same one came again or the primary selection
        // still uses it.
        if (self->selection && self->selection != offer && self->selection != self->primary)
            self->destroyOffer(self->selection);
        self->selection = offer;
        // Counted for our own and for empty selections too: a fetch() waiting inside pump()
        // compares the number afterwards and must not go on with an offer destroyed above.
        ++self->generation;
        bool own = self->ownSource != nullptr;
        if (self->expectingOwnClear && !offer) {
            self->expectingOwnClear = false;
            own = true;
        }
        // Runs on the clipboard's thread, so a slow callback holds up events, pastes and queued
        // tasks.
        if (self->started && !own && self->changed)
            self->changed();
    }
    static void onFinished(void* data, wl_proxy*)
    {
        // The seat went away: nothing more can be read or written.
        static_cast<Worker*>(data)->broken = true;
    }
    // The primary selection is kept for reads of it; its changes are no
    // changes of the clipboard.
    static void onPrimarySelection(void* data, wl_proxy*, wl_proxy* offer)
    {
        auto* self = static_cast<Worker*>(data);
        if (self->primary && self->primary != offer && self->primary != self->selection)
            self->destroyOffer(self->primary);
        self->primary = offer;
        ++self->primaryGeneration;
    }
    static void onSend(void* data, wl_proxy* source, const char* mimeType, int32_t fd)
    {
        auto* self = static_cast<Worker*>(data);
        const QString type = QString::fromUtf8(mimeType);
        // The descriptor is ours from here on and is closed on each path; left open, it would keep
        // the pasting client waiting for the end of the data.
        if (source != self->ownSource || !self->ownFormats) {
            ::close(fd);
            return;
        }
        for (const auto& [offeredType, bytes] : *self->ownFormats) {
            // The pipe is made non-blocking so that a client reading slowly cannot hold up this
            // thread.
            if (offeredType == type) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                self->writes.push_back(
                    {fd, std::make_shared<const QByteArray>(bytes), 0, SteadyClock::now() + kWriteStall});
                // The empty list tries the new pipe at once. Content that fits into the pipe, or
                // is empty, is finished and its descriptor closed before this returns.
                self->serveWrites({});
                return;
            }
        }
        ::close(fd);
    }
    static void onCancelled(void* data, wl_proxy* source)
    {
        auto* self = static_cast<Worker*>(data);
        // Pastes already in `writes` are left alone; they hold their own bytes and can run to the
        // end.
        if (source == self->ownSource) {
            self->ownSource = nullptr;
            self->ownFormats.reset();
        }
        destroyProxy(source, Request::sourceDestroy);
    }

    void destroyOffer(wl_proxy* offer)
    {
        offerTypes.erase(offer);
        destroyProxy(offer, Request::offerDestroy);
    }

    // ---- the connection ----

    Protocol connect()
    {
        // An empty name leaves the choice to libwayland, which looks at WAYLAND_DISPLAY.
        display = wl_display_connect(displayName.isEmpty() ? nullptr : displayName.constData());
        if (!display)
            return Protocol::none;
        registry = wl_display_get_registry(display);
        static const wl_registry_listener registryListener{&Worker::onGlobal, &Worker::onGlobalRemove};
        wl_registry_add_listener(registry, &registryListener, this);
        // After the round trip, the globals the compositor had to announce have reached
        // onGlobal(). A seat and at least one of the two managers are required; on failure,
        // disconnect() releases later what was made so far.
        if (wl_display_roundtrip(display) < 0 || seatName == 0 || (extName == 0 && wlrName == 0))
            return Protocol::none;
        // With both protocols on offer, ext wins.
        const Protocol protocol = extName != 0 ? Protocol::ext : Protocol::wlr;
        interfaces = protocol == Protocol::ext ? kExt : kWlr;
        // Binding above the announced version is a protocol error, and wlr is used up to version 2
        // here: an announced 1 binds 1, an announced 3 binds 2.
        manager = static_cast<wl_proxy*>(wl_registry_bind(registry, protocol == Protocol::ext ? extName : wlrName,
                                                          interfaces.manager,
                                                          protocol == Protocol::ext ? 1 : std::min(wlrVersion, 2u)));
        seat = static_cast<wl_proxy*>(wl_registry_bind(registry, seatName, &wl_seat_interface, 1));
        // The null argument holds the place of the new object's id, which libwayland fills in.
        device = wl_proxy_marshal_flags(manager, Request::managerGetDevice, interfaces.device,
                                        wl_proxy_get_version(manager), 0, nullptr, seat);
        static const DeviceListener deviceListener{&Worker::onDataOffer, &Worker::onSelection, &Worker::onFinished,
                                                   &Worker::onPrimarySelection};
        wl_proxy_add_listener(device, reinterpret_cast<void (**)(void)>(const_cast<DeviceListener*>(&deviceListener)),
                              this);
        // The clipboard as it is now arrives before the first read.
        if (wl_display_roundtrip(display) < 0)
            return Protocol::none;
        started = true;
        return protocol;
    }

    // Runs last on the clipboard's thread, also after a connect() that stopped half-way, hence the
    // null checks. Closing the pipes cuts off unfinished pastes, and the objects go before the
    // display they belong to.
    void disconnect()
    {
        for (PendingWrite& write : writes)
            ::close(write.fd);
        writes.clear();
        if (!display)
            return;
        for (auto& [offer, types] : offerTypes)
            destroyProxy(offer, Request::offerDestroy);
        offerTypes.clear();
        destroyProxy(ownSource, Request::sourceDestroy);
        destroyProxy(device, Request::deviceDestroy);
        destroyProxy(manager, Request::managerDestroy);
        if (seat)
            wl_proxy_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        // The destroy requests are only buffered until this sends them.
        wl_display_flush(display);
        wl_display_disconnect(display);
        display = nullptr;
    }

    // Hands the bytes on to clients that paste our content, as far as their
    // pipes take them without waiting. `ready`: the pipes that poll found
    // writable (all are tried when empty).
    void serveWrites(const std::vector<int>& ready)
    {
        const SteadyClock::time_point now = SteadyClock::now();
        for (auto it = writes.begin(); it != writes.end();) {
            bool done = false;
            if (ready.empty() || std::find(ready.begin(), ready.end(), it->fd) != ready.end()) {
                // With 200 KiB of content and a pipe that takes 64 KiB, the first pass leaves
                // offset at 65536 and a later one goes on from there.
                while (it->offset < it->bytes->size()) {
                    const ssize_t written = ::write(it->fd, it->bytes->constData() + it->offset,
                                                    size_t(it->bytes->size() - it->offset));
                    if (written > 0) {
                        it->offset += written;
                        it->stallDeadline = now + kWriteStall;
                        continue;
                    }
                    if (written < 0 && errno == EINTR)
                        continue;
                    // EAGAIN means the pipe is full, so the entry stays for the next pass. Other
                    // errors, such as EPIPE, end it.
                    if (written < 0 && errno != EAGAIN)
                        done = true; // the reader went away
                    break;
                }
                done = done || it->offset >= it->bytes->size();
            }
            // Checked for pipes that were not ready too, which is how a client that stopped
            // reading is dropped.
            if (done || now >= it->stallDeadline) {
                ::close(it->fd);
                it = writes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Runs the connection for up to `timeoutMs` (-1: until something
    // happens): events, our pending writes and the task queue's wake-up.
    // Returns poll's events of `extraFd`.
    short pump(int extraFd, int timeoutMs)
    {
        std::vector<pollfd> fds;
        const bool useDisplay = display && !broken;
        if (useDisplay) {
            // wl_display_prepare_read() succeeds only while no events are queued, so those are
            // dispatched first. Once it succeeds, it must be matched by either
            // wl_display_read_events() or wl_display_cancel_read() on each way out.
            while (wl_display_prepare_read(display) != 0) {
                if (wl_display_dispatch_pending(display) < 0) {
                    broken = true;
                    // With `broken` set, the second call skips the display, so this goes one level
                    // deep and still serves the other descriptors.
                    return pump(extraFd, timeoutMs);
                }
            }
            if (wl_display_flush(display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(display);
                broken = true;
                return pump(extraFd, timeoutMs);
            }
        }
        // The first three places are fixed because results are read by index; the pipes of
        // `writes` start at 3. poll ignores a descriptor of -1, which stands for no display or no
        // extra pipe.
        fds.push_back({useDisplay ? wl_display_get_fd(display) : -1, POLLIN, 0});
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({extraFd, POLLIN, 0});
        for (const PendingWrite& write : writes)
            fds.push_back({write.fd, POLLOUT, 0});
        int timeout = timeoutMs;
        if (!writes.empty()) {
            // Wake in time to drop a client that stopped reading.
            const auto stall = std::chrono::duration_cast<std::chrono::milliseconds>(kWriteStall).count();
            // With a write pending, -1 and 30000 both become 10000 ms, while 2000 stays.
            timeout = timeout < 0 ? int(stall) : std::min(timeout, int(stall));
        }
        const int count = ::poll(fds.data(), fds.size(), timeout);
        if (useDisplay) {
            if (count > 0 && (fds[0].revents & POLLIN)) {
                if (wl_display_read_events(display) < 0)
                    broken = true;
            } else {
                wl_display_cancel_read(display);
            }
            if (count > 0 && (fds[0].revents & (POLLERR | POLLHUP)))
                broken = true;
            // Event handlers run here, so a caller must check that its offer still stands after
            // pump() returns.
            if (!broken && wl_display_dispatch_pending(display) < 0)
                broken = true;
        }
        // One read resets the counter however many posts it adds up, which is enough because run()
        // takes the whole queue.
        if (count > 0 && (fds[1].revents & POLLIN)) {
            eventfd_t ignored;
            eventfd_read(wakeFd, &ignored);
        }
        std::vector<int> writable;
        for (size_t i = 3; count > 0 && i < fds.size(); ++i) {
            if (fds[i].revents)
                writable.push_back(fds[i].fd);
        }
        // With writes left but none ready, the empty list makes serveWrites() try them all and
        // apply the deadlines.
        if (!writable.empty() || !writes.empty())
            serveWrites(writable);
        return count > 0 ? fds[2].revents : 0;
    }

    // ---- reads ----

    enum class Fetch { data, leftOut, failed };

    // One format of the current selection into `bytes`.
    // `watched` is the generation of the selection the offer is, which
    // must stay at `startGeneration`.
    Fetch fetch(wl_proxy* offer, const QString& type, const quint64& watched, quint64 startGeneration,
                QByteArray& bytes)
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
            return Fetch::failed;
        // Marshalling duplicates the descriptor, so our write end can be closed right after. It
        // has to be: a pipe reports its end only once the last write end is closed.
        wl_proxy_marshal_flags(offer, Request::offerReceive, nullptr, wl_proxy_get_version(offer), 0,
                               type.toUtf8().constData(), pipeFds[1]);
        ::close(pipeFds[1]);
        const int readEnd = pipeFds[0];
        // Counted for each format, so a selection with three wanted formats may take up to three
        // times limits.perRequest.
        const SteadyClock::time_point deadline = SteadyClock::now() + limits.perRequest;
        Fetch outcome = Fetch::failed;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                                  .count();
            if (left <= 0 || stopping.load() || broken)
                break;
            // This also sends the buffered request, and keeps events and pastes going during the
            // wait. Queued tasks are not run meanwhile.
            const short events = pump(readEnd, int(left));
            // `watched` refers to the live counter, which a handler may just have moved. The offer
            // may be gone by now, so it is not touched again.
            if (watched != startGeneration)
                break;
            if (!(events & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char chunk[kReadChunk];
            const ssize_t got = ::read(readEnd, chunk, sizeof chunk);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (got < 0)
                break;
            // Only the end of the pipe counts as complete; a timeout, a stop or an error leaves
            // the outcome at failed.
            if (got == 0) {
                outcome = Fetch::data;
                break;
            }
            // A format is dropped whole, not cut short. With a limit of 100 and 90 bytes held, 10
            // more are kept, but 11 more make it leftOut.
            if (bytes.size() + got > limits.maxFormatBytes) {
                bytes.clear();
                outcome = Fetch::leftOut;
                break;
            }
            bytes.append(chunk, got);
        }
        ::close(readEnd);
        if (outcome != Fetch::data)
            bytes.clear();
        return outcome;
    }

    std::optional<SelectionContents> readOnce()
    {
        // No value means the read failed; empty contents, as returned below without a selection,
        // mean an empty clipboard.
        if (!display || broken)
            return std::nullopt;
        SelectionContents contents;
        // Our own content is answered from here: this thread serves it.
        if (ownSource && ownFormats) {
            QStringList offered;
            for (const auto& [type, bytes] : *ownFormats)
                offered.append(type);
            SelectionPlan plan = planSelectionRead(offered);
            contents.types = std::move(plan.types);
            // Each wanted pair is the type as offered and the key its bytes are stored under.
            for (const auto& [name, as] : plan.wanted) {
                for (const auto& [type, bytes] : *ownFormats) {
                    if (type == name)
                        contents.data.insert(as, bytes);
                }
            }
            return contents;
        }
        if (!selection)
            return contents;
        return readOffer(selection, generation, &planSelectionRead);
    }

    std::optional<SelectionContents> readPrimaryOnce()
    {
        if (!display || broken)
            return std::nullopt;
        if (!primary)
            return SelectionContents{};
        return readOffer(primary, primaryGeneration, &planSelectionTextRead);
    }

    // One failed format fails the whole read, so the result cannot mix two selections. A format
    // over the size limit is merely listed in leftOut, and the others are still fetched.
    std::optional<SelectionContents> readOffer(wl_proxy* offer, const quint64& watched,
                                               SelectionPlan (*planRead)(const QStringList&))
    {
        SelectionContents contents;
        const quint64 startGeneration = watched;
        const OfferedTypes& offered = offerTypes[offer];
        SelectionPlan plan = planRead(offered.list());
        // The types are still reported in this case, but no data is fetched.
        if (offered.overflowed())
            plan.wanted.clear();
        contents.types = std::move(plan.types);
        for (const auto& [name, as] : plan.wanted) {
            QByteArray bytes;
            const Fetch outcome = fetch(offer, name, watched, startGeneration, bytes);
            if (outcome == Fetch::failed)
                return std::nullopt;
            if (outcome == Fetch::leftOut) {
                contents.leftOut.append(as);
                continue;
            }
            // STRING is Latin-1 by X11 convention, so the byte E9 is stored as the UTF-8 bytes C3
            // A9.
            if (name == QLatin1String("STRING"))
                bytes = QString::fromLatin1(bytes).toUtf8();
            contents.data.insert(as, bytes);
        }
        return contents;
    }

    // ---- writes ----

    void writeOnce(const std::shared_ptr<const Formats>& formats)
    {
        if (!display || broken)
            return;
        wl_proxy* const previous = ownSource;
        if (formats->isEmpty()) {
            // The compositor tells nothing when the clipboard is already empty.
            expectingOwnClear = selection != nullptr || previous != nullptr;
            wl_proxy_marshal_flags(device, Request::deviceSetSelection, nullptr, wl_proxy_get_version(device), 0,
                                   nullptr);
            ownSource = nullptr;
            ownFormats.reset();
        } else {
            wl_proxy* source = wl_proxy_marshal_flags(manager, Request::managerCreateSource, interfaces.source,
                                                      wl_proxy_get_version(manager), 0, nullptr);
            static const SourceListener sourceListener{&Worker::onSend, &Worker::onCancelled};
            wl_proxy_add_listener(
                source, reinterpret_cast<void (**)(void)>(const_cast<SourceListener*>(&sourceListener)), this);
            // The types must be offered before the source becomes the selection; the protocol does
            // not accept them afterwards.
            for (const auto& [type, bytes] : *formats)
                wl_proxy_marshal_flags(source, Request::sourceOffer, nullptr, wl_proxy_get_version(source), 0,
                                       type.toUtf8().constData());
            wl_proxy_marshal_flags(device, Request::deviceSetSelection, nullptr, wl_proxy_get_version(device), 0,
                                   source);
            // Set before events are dispatched again, so onSelection() and onSend() already know
            // the new source as ours.
            ownSource = source;
            ownFormats = formats;
        }
        // Destroyed only after the selection has been replaced; the other way round, the clipboard
        // would be empty in between.
        destroyProxy(previous, Request::sourceDestroy);
        wl_display_flush(display);
    }

    // ---- the thread ----

    void run()
    {
        // A client that closes its end before taking our bytes must not end
        // the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // Blocks the signal for this thread alone; write() then reports EPIPE, which serveWrites()
        // handles.
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

        const Protocol protocol = connect();
        {
            // Published after a failed connect() too, so that protocol() stops waiting.
            std::lock_guard lock(mutex);
            ready = true;
            offered = protocol;
        }
        readyChanged.notify_all();
        // The loop below runs even without a connection, so that queued reads get an answer.
        if (protocol == Protocol::none)
            broken = true;

        while (!stopping.load()) {
            std::deque<std::function<void(bool)>> batch;
            {
                // Tasks are taken out under the lock and run without it, so one of them may post
                // another.
                std::lock_guard lock(mutex);
                batch.swap(tasks);
            }
            for (auto& task : batch)
                task(!stopping.load());
            // A post that comes after the swap is not lost: the eventfd stays readable, so the
            // poll returns at once.
            if (batch.empty())
                pump(-1, -1);
        }
        disconnect();
    }

    void post(std::function<void(bool)> task)
    {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        // Follows the push; in the other order the thread could wake, find the queue empty and go
        // back to waiting.
        eventfd_write(wakeFd, 1);
    }
};

DataControlClipboard::DataControlClipboard(QByteArray display, std::function<void()> changed, Limits limits)
    : m_worker(std::make_shared<Worker>())
{
    m_worker->displayName = std::move(display);
    m_worker->changed = std::move(changed);
    m_worker->limits = limits;
    m_worker->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, because run() uses the fields above without a lock. The raw pointer holds
    // since the destructor joins the thread before the worker is released.
    m_worker->thread = std::thread([worker = m_worker.get()] { worker->run(); });
}

// Must not run on the clipboard's thread, for instance from a handler, since a thread cannot join
// itself. A read under way sees `stopping` and ends before its deadline.
DataControlClipboard::~DataControlClipboard()
{
    m_worker->stopping = true;
    eventfd_write(m_worker->wakeFd, 1);
    m_worker->thread.join();
    // Tasks that never ran end with nothing.
    for (auto& task : m_worker->tasks)
        task(false);
    ::close(m_worker->wakeFd);
}

// Blocks for up to kConnectWait after construction. If the thread is not ready by then the answer
// is none, and a later call may still give another.
DataControlClipboard::Protocol DataControlClipboard::protocol() const
{
    std::unique_lock lock(m_worker->mutex);
    m_worker->readyChanged.wait_for(lock, kConnectWait, [this] { return m_worker->ready; });
    return m_worker->offered;
}

// `done` is called on the clipboard's thread, or with no value by the destructor on the thread
// that runs it.
void DataControlClipboard::read(Handler done)
{
    m_worker->post([worker = m_worker.get(), done = std::move(done)](bool run) {
        done(run ? withDecodedText(worker->readOnce()) : std::nullopt);
    });
}

// Unlike in read(), the contents do not pass through withDecodedText().
void DataControlClipboard::readPrimary(Handler done)
{
    m_worker->post([worker = m_worker.get(), done = std::move(done)](bool run) {
        done(run ? worker->readPrimaryOnce() : std::nullopt);
    });
}

// Returns before the clipboard has changed. An empty list clears it; otherwise the bytes are kept
// for later pastes until other content takes over.
void DataControlClipboard::write(QList<std::pair<QString, QByteArray>> formats)
{
    auto shared = std::make_shared<const Formats>(std::move(formats));
    m_worker->post([worker = m_worker.get(), shared](bool run) {
        if (run)
            worker->writeOnce(shared);
    });
}

} // namespace pindra
