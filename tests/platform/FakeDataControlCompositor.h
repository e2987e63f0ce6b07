/*
 * Runs a small Wayland server on its own thread, so that a test can copy and paste against a
 * client over a real connection. The methods that touch the clipboard hand a task to that thread,
 * wake its event loop through an eventfd and block until the task has run, so the clipboard state
 * needs no lock. The content is either a client's source or a copy set by the test, never both,
 * and a change of it sends the bound devices a fresh offer under a new serial. A client's read
 * arrives at receive(), which answers as the content's owner would. Calls that run a task need
 * start() to have succeeded.
 */
#pragma once

// A compositor of the test's own for the clipboard layer's ext-data-control
// path, which no compositor in Debian 12 offers: a libwayland-server display
// on a thread of its own with wl_seat and, when asked, the
// ext_data_control_manager_v1 global, nothing else. It plays the other
// applications: it sets the clipboard to content it serves itself (at once,
// never or late), and pastes what the client under test offers.

#include "ext-data-control-v1-server.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pindra::test {

class FakeDataControlCompositor {
public:
    // How the owner of a copy answers a client that reads it.
    enum class Owner { answers, silent, late };
    struct Copy {
        // Announced in this order. Where a type is listed twice, a reader gets the bytes of the
        // last one.
        QList<std::pair<QByteArray, QByteArray>> formats; // (type, bytes)
        Owner owner = Owner::answers;
        // Counts from the moment of the read and matters for Owner::late alone.
        std::chrono::milliseconds lateBy{0};
    };

    // `folder`: where the socket goes (a folder of the test's own).
    FakeDataControlCompositor(const QString& folder, bool offersDataControl)
        : socket(QDir(folder).filePath(QStringLiteral("wayland-fake")).toUtf8())
        , m_offersDataControl(offersDataControl)
    {
    }

    // The thread is stopped and joined first, so everything after that runs without a loop beside
    // it and may touch the compositor's state directly.
    ~FakeDataControlCompositor()
    {
        // The thread exists only if start() got to its end. Without it a task would never run and
        // call() would never return.
        if (m_thread.joinable()) {
            call([this] { m_stopping = true; });
            m_thread.join();
        }
        m_closing = true;
        // The loop frees no source left in it.
        for (LateAnswer* late : m_lateAnswers) {
            // Must come before the display is destroyed, since the event loop that holds the timer
            // goes with it.
            wl_event_source_remove(late->timer);
            ::close(late->fd);
            delete late;
        }
        if (m_wakeSource)
            wl_event_source_remove(m_wakeSource);
        if (m_display)
            wl_display_destroy(m_display);
        // The pipes of silent owners: closing them here is what finally gives their readers an end
        // of file.
        for (const int fd : m_heldFds)
            ::close(fd);
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
    }

    const QByteArray socket;

    // Sets everything up on the calling thread and starts the loop last, so nothing here needs a
    // lock. The socket already listens when this returns, so a client may connect at once and is
    // queued until the loop accepts it.
    bool start()
    {
        m_display = wl_display_create();
        // The leading colons are needed: a plain socket names the member here, not the system
        // call.
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (!m_display || listening < 0 || size_t(socket.size()) >= sizeof address.sun_path)
            return false;
        // The address was zeroed and the path is shorter than sun_path, so a terminating null
        // remains: with the 108 bytes Linux has, the path may take up to 107.
        std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
        // Once wl_display_add_socket_fd succeeds the display owns the descriptor, so it is closed
        // here only when one of the three steps fails.
        if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listening, 16) != 0 || wl_display_add_socket_fd(m_display, listening) != 0) {
            ::close(listening);
            return false;
        }
        wl_global_create(m_display, &wl_seat_interface, 1, this, &bindSeat);
        // Without this global a client finds no data-control protocol in the registry, which is
        // how a test plays a compositor such as GNOME's.
        if (m_offersDataControl)
            wl_global_create(m_display, &ext_data_control_manager_v1_interface, 1, this, &bindManager);
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_wakeSource = wl_event_loop_add_fd(wl_display_get_event_loop(m_display), m_wakeFd, WL_EVENT_READABLE, &onWake,
                                            this);
        m_thread = std::thread([this] {
            // A reader that went away gets nothing, and must not end the test.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            // The mask holds for this thread alone. A write to a pipe without a reader then fails
            // with EPIPE instead of raising the signal, and writeAndClose() stops there.
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            wl_event_loop* loop = wl_display_get_event_loop(m_display);
            // Set by a task that runs inside the dispatch below, so it is read and written on this
            // thread and seen on the next pass.
            while (!m_stopping) {
                // Events are only queued when sent. The dispatch below waits without a limit, so a
                // client would not hear of them if they were not flushed first.
                wl_display_flush_clients(m_display);
                wl_event_loop_dispatch(loop, -1);
            }
        });
        return true;
    }

    // Another application takes the clipboard with `copy`.
    void copy(Copy copy)
    {
        // Capturing by reference is sound because call() returns only after the task has run. The
        // client's source has to go before the announcement, since currentTypes() would otherwise
        // still list its types.
        call([&] {
            cancelClientSource();
            m_copy = std::make_shared<const Copy>(std::move(copy));
            announce();
        });
    }

    // The types the client under test offers while its content is the
    // clipboard's; none while another owns it or the clipboard is empty.
    std::optional<QStringList> clientTypes()
    {
        return call([&]() -> std::optional<QStringList> {
            if (!m_clientSource)
                return std::nullopt;
            return static_cast<Source*>(wl_resource_get_user_data(m_clientSource))->types;
        });
    }

    // Whether the clipboard is empty.
    bool isEmpty()
    {
        return call([&] { return !m_clientSource && !m_copy; });
    }

    // What another application that pastes `type` reads from the client
    // under test; none when the client does not own the clipboard, or did
    // not finish within `wait`.
    std::optional<QByteArray> paste(const QByteArray& type, std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return std::nullopt;
        // False when the client owns nothing, in which case the pipe is closed unread.
        const bool asked = call([&] {
            if (!m_clientSource)
                return false;
            // libwayland sends a duplicate of the descriptor, so the write end can be closed
            // below. It has to be: while this process held it open, readAll() would never see the
            // end of the data.
            ext_data_control_source_v1_send_send(m_clientSource, type.constData(), fds[1]);
            return true;
        });
        ::close(fds[1]);
        std::optional<QByteArray> bytes;
        if (asked)
            bytes = readAll(fds[0], wait);
        ::close(fds[0]);
        return bytes;
    }

    // The reads the clipboard's owners were asked for, by type.
    QList<QByteArray> readsAsked()
    {
        return call([&] { return m_readsAsked; });
    }

    // Late answers handed to a reader so far (whether it still listened or not).
    int lateAnswersSent() const { return m_lateAnswersSent.load(); }

private:
    // User data of a source resource, filled by the client's offer requests and deleted along with
    // the resource.
    struct Source {
        FakeDataControlCompositor* compositor;
        QStringList types;
    };
    struct Offer {
        FakeDataControlCompositor* compositor;
        // The value of m_serial when the offer was made; receive() compares the two to tell a
        // stale offer.
        quint64 serial;
    };
    // One pending answer of a late owner. Its timer deletes it after answering, or the destructor
    // does if the timer has not fired by then.
    struct LateAnswer {
        FakeDataControlCompositor* compositor;
        int fd;
        QByteArray bytes;
        wl_event_source* timer = nullptr;
    };

    // Reads up to the end of file, which comes once every write end is closed. A timeout or an
    // error discards what was read so far, so a result is always whole; an empty one means the
    // writer closed without sending.
    static std::optional<QByteArray> readAll(int fd, std::chrono::milliseconds wait)
    {
        QByteArray bytes;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            // The limit covers the whole read, not each chunk: with a wait of 10 s and a chunk
            // after 4 s, the next poll gets at most 6 s.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                    - std::chrono::steady_clock::now());
            pollfd ready{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
                return std::nullopt;
            char chunk[4096];
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                return bytes;
            bytes.append(chunk, got);
        }
    }

    // Runs `task` on the compositor's thread and returns its result.
    template <typename Task> auto call(Task task) -> decltype(task())
    {
        using Result = decltype(task());
        // A packaged_task can only be moved, while std::function needs something it can copy,
        // hence the shared pointer.
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back([packaged] { (*packaged)(); });
        }
        // Written after the task is queued, so the wake-up always finds it.
        eventfd_write(m_wakeFd, 1);
        // Blocks until the loop has run the task, so call() must not be used on the compositor's
        // own thread: it would wait for itself.
        return result.get();
    }

    static int onWake(int fd, uint32_t, void* data)
    {
        auto* self = static_cast<FakeDataControlCompositor*>(data);
        eventfd_t ignored;
        // One read resets the counter, however many writes came before. It has to precede the
        // swap: a task queued in between is then taken at once and costs one empty wake-up,
        // whereas the other order could swallow its wake-up and leave it waiting.
        eventfd_read(fd, &ignored);
        std::vector<std::function<void()>> tasks;
        {
            // Held for the swap only, so that other threads can queue more while the tasks run.
            std::lock_guard lock(self->m_mutex);
            tasks.swap(self->m_tasks);
        }
        for (auto& task : tasks)
            task();
        return 0;
    }

    static void destroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
    // Valid for managers and devices only; the user data of sources and offers is a struct of
    // their own.
    static FakeDataControlCompositor* compositorOf(wl_resource* resource)
    {
        return static_cast<FakeDataControlCompositor*>(wl_resource_get_user_data(resource));
    }

    // ---- wl_seat: only there to be named; none of its devices is asked for ----

    static void bindSeat(wl_client* client, void*, uint32_t version, uint32_t id)
    {
        // Static because libwayland keeps the pointer. The struct keyword picks the table of
        // request handlers, as the same name also denotes the protocol description passed to
        // wl_resource_create.
        static const struct wl_seat_interface seat {
            [](wl_client*, wl_resource*, uint32_t) {}, [](wl_client*, wl_resource*, uint32_t) {},
                [](wl_client*, wl_resource*, uint32_t) {}, &destroyResource
        };
        wl_resource* resource = wl_resource_create(client, &wl_seat_interface, int(version), id);
        wl_resource_set_implementation(resource, &seat, nullptr, nullptr);
    }

    // ---- the manager and its devices ----

    static void bindManager(wl_client* client, void* data, uint32_t version, uint32_t id)
    {
        static const struct ext_data_control_manager_v1_interface manager {
            &createSource, &getDevice, &destroyResource
        };
        wl_resource* resource = wl_resource_create(client, &ext_data_control_manager_v1_interface, int(version), id);
        wl_resource_set_implementation(resource, &manager, data, nullptr);
    }

    static void createSource(wl_client* client, wl_resource* manager, uint32_t id)
    {
        static const struct ext_data_control_source_v1_interface source {
            [](wl_client*, wl_resource* resource, const char* type) {
                static_cast<Source*>(wl_resource_get_user_data(resource))->types.append(QString::fromUtf8(type));
            },
                &destroyResource
        };
        wl_resource* resource = wl_resource_create(client, &ext_data_control_source_v1_interface,
                                                   wl_resource_get_version(manager), id);
        // The destructor runs on the client's destroy request and also when the client
        // disconnects. It tells the compositor before deleting, so that m_clientSource never
        // points at a freed source.
        wl_resource_set_implementation(resource, &source, new Source{compositorOf(manager), {}}, [](wl_resource* gone) {
            auto* source = static_cast<Source*>(wl_resource_get_user_data(gone));
            source->compositor->sourceGone(gone);
            delete source;
        });
    }

    // A cancelled source is no longer m_clientSource, so its later destruction changes nothing.
    // Otherwise no copy stands behind it, as setSelection() dropped that, and the clipboard is
    // announced as empty.
    void sourceGone(wl_resource* source)
    {
        // A source that goes takes the clipboard's content with it.
        if (m_clientSource == source) {
            m_clientSource = nullptr;
            if (!m_closing)
                announce();
        }
    }

    static void getDevice(wl_client* client, wl_resource* manager, uint32_t id, wl_resource*)
    {
        static const struct ext_data_control_device_v1_interface device {
            &setSelection, &destroyResource, [](wl_client*, wl_resource*, wl_resource*) {}
        };
        auto* self = compositorOf(manager);
        wl_resource* resource = wl_resource_create(client, &ext_data_control_device_v1_interface,
                                                   wl_resource_get_version(manager), id);
        // Takes the device off the list, or announce() would go on sending to a destroyed
        // resource.
        wl_resource_set_implementation(resource, &device, self,
                                       [](wl_resource* gone) { std::erase(compositorOf(gone)->m_devices, gone); });
        self->m_devices.push_back(resource);
        // The clipboard as it is now.
        self->offerTo(resource);
    }

    // A null source empties the clipboard.
    static void setSelection(wl_client*, wl_resource* device, wl_resource* source)
    {
        auto* self = compositorOf(device);
        // Setting the same source again must not cancel it.
        if (source != self->m_clientSource)
            self->cancelClientSource();
        self->m_copy.reset();
        self->m_clientSource = source;
        // Reaches the devices of the client that set the selection too, so a client is offered its
        // own content back.
        self->announce();
    }

    // Leaves the clipboard without a client source and announces nothing; the caller puts the new
    // content in place and announces it.
    void cancelClientSource()
    {
        if (m_clientSource)
            ext_data_control_source_v1_send_cancelled(m_clientSource);
        m_clientSource = nullptr;
    }

    // ---- offers ----

    QStringList currentTypes() const
    {
        if (m_clientSource)
            return static_cast<Source*>(wl_resource_get_user_data(m_clientSource))->types;
        QStringList types;
        if (m_copy) {
            for (const auto& [type, bytes] : m_copy->formats)
                types.append(QString::fromUtf8(type));
        }
        return types;
    }

    // Raising the serial first makes every earlier offer stale: one made under serial 3 gets
    // nothing once the serial is 4. A device that binds later goes through offerTo() alone, so the
    // offers others hold stay valid.
    void announce()
    {
        ++m_serial;
        for (wl_resource* device : m_devices)
            offerTo(device);
    }

    void offerTo(wl_resource* device)
    {
        if (!m_clientSource && !m_copy) {
            ext_data_control_device_v1_send_selection(device, nullptr);
            return;
        }
        static const struct ext_data_control_offer_v1_interface offerImplementation {
            &receive, &destroyResource
        };
        // The id 0 lets the server allocate one, as no client request created this object.
        wl_resource* offer = wl_resource_create(wl_resource_get_client(device), &ext_data_control_offer_v1_interface,
                                                wl_resource_get_version(device), 0);
        wl_resource_set_implementation(offer, &offerImplementation, new Offer{this, m_serial}, [](wl_resource* gone) {
            delete static_cast<Offer*>(wl_resource_get_user_data(gone));
        });
        // The order is the protocol's: the offer is introduced, then its types are listed, and
        // only then is it named as the selection.
        ext_data_control_device_v1_send_data_offer(device, offer);
        for (const QString& type : currentTypes())
            ext_data_control_offer_v1_send_offer(offer, type.toUtf8().constData());
        ext_data_control_device_v1_send_selection(device, offer);
    }

    // The descriptor belongs to this handler, so each path has to close it, hold it or pass it on.
    static void receive(wl_client*, wl_resource* resource, const char* type, int32_t fd)
    {
        const Offer* offer = static_cast<Offer*>(wl_resource_get_user_data(resource));
        FakeDataControlCompositor* self = offer->compositor;
        // An offer of an earlier content has nothing to give.
        if (offer->serial != self->m_serial) {
            ::close(fd);
            return;
        }
        // A client that reads its own content is served by its own source. Such reads are not
        // counted in m_readsAsked.
        if (self->m_clientSource) {
            ext_data_control_source_v1_send_send(self->m_clientSource, type, fd);
            ::close(fd);
            return;
        }
        self->m_readsAsked.append(QByteArray(type));
        // Set whenever the serial is current and no client source is there, because an offer is
        // only made for existing content.
        const Copy& copy = *self->m_copy;
        // Stays empty for a type that is not on offer, so an answering owner just closes the pipe.
        QByteArray bytes;
        for (const auto& [offered, data] : copy.formats) {
            if (offered == type)
                bytes = data;
        }
        switch (copy.owner) {
        case Owner::answers:
            writeAndClose(fd, bytes);
            break;
        case Owner::silent:
            // Kept open on purpose: the reader sees neither bytes nor an end of file and has to
            // give up by itself.
            self->m_heldFds.push_back(fd);
            break;
        case Owner::late: {
            // Takes the bytes along, since the clipboard may hold other content by the time the
            // timer fires.
            auto* late = new LateAnswer{self, fd, bytes};
            self->m_lateAnswers.push_back(late);
            late->timer = wl_event_loop_add_timer(
                wl_display_get_event_loop(self->m_display),
                [](void* data) {
                    auto* answer = static_cast<LateAnswer*>(data);
                    writeAndClose(answer->fd, answer->bytes);
                    // Counted after the write, so a test that sees the number rise knows that the
                    // answer has already gone out.
                    ++answer->compositor->m_lateAnswersSent;
                    wl_event_source_remove(answer->timer);
                    // Off the list before it is deleted, or the destructor would remove and free
                    // it a second time.
                    std::erase(answer->compositor->m_lateAnswers, answer);
                    delete answer;
                    return 0;
                },
                late);
            // In milliseconds: a test with a limit of 400 ms per request passes three times that,
            // so the answer comes after 1200. A delay of 0 disarms a libwayland timer, so a late
            // owner needs at least 1.
            wl_event_source_timer_update(late->timer, int(copy.lateBy.count()));
            break;
        }
        }
    }

    // Carries on after a short write or an interruption. Any other failure, such as a reader that
    // closed its end, drops the rest, and the descriptor is closed either way.
    static void writeAndClose(int fd, const QByteArray& bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            done += written;
        }
        ::close(fd);
    }

    const bool m_offersDataControl;
    wl_display* m_display = nullptr;
    int m_wakeFd = -1;
    wl_event_source* m_wakeSource = nullptr;
    std::thread m_thread;
    // Guards m_tasks and nothing else.
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    bool m_stopping = false;

    // The compositor's thread only.
    std::vector<wl_resource*> m_devices;
    // The source whose client owns the clipboard. Not owned here: the resource belongs to
    // libwayland, and sourceGone() clears this pointer.
    wl_resource* m_clientSource = nullptr;
    std::shared_ptr<const Copy> m_copy;
    quint64 m_serial = 0;
    QList<QByteArray> m_readsAsked;
    std::vector<int> m_heldFds;
    std::vector<LateAnswer*> m_lateAnswers;
    bool m_closing = false;
    // Atomic because lateAnswersSent() reads it on the test's thread without going through call().
    std::atomic<int> m_lateAnswersSent{0};
};

} // namespace pindra::test
