#pragma once

// Another X client that owns the clipboard (the CLIPBOARD selection) with a
// text, on a connection of its own, and answers requests for it at once,
// late, never, or with a malformed target list.

#include <QByteArray>
#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace pindra::test {

class XcbClipboardOwner {
public:
    enum class Answer { now, late, never, malformed };
    static constexpr unsigned long kLateMs = 1500;

    XcbClipboardOwner()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        for (xcb_window_t& window : m_windows) {
            window = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        m_clipboard = intern("CLIPBOARD");
        m_targets = intern("TARGETS");
        m_utf8 = intern("UTF8_STRING");
        m_atom = intern("ATOM");
    }
    ~XcbClipboardOwner() { xcb_disconnect(m_connection); }
    XcbClipboardOwner(const XcbClipboardOwner&) = delete;
    XcbClipboardOwner& operator=(const XcbClipboardOwner&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // Takes the clipboard with `text`, from one of two windows by turns, so
    // that every call is a change.
    void take(const QByteArray& text)
    {
        m_text = text;
        xcb_set_selection_owner(m_connection, m_windows[m_taken++ % 2], m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // Answers requests until stop() (or the connection ends).
    void serve(Answer answer)
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST && answer != Answer::never)
                reply(*reinterpret_cast<xcb_selection_request_event_t*>(event), answer);
            std::free(event);
            if (m_stopping)
                break;
        }
    }

    // Ends serve() on another thread: an event to itself wakes it.
    void stop()
    {
        m_stopping = true;
        xcb_client_message_event_t wake = {};
        wake.response_type = XCB_CLIENT_MESSAGE;
        wake.window = m_windows[0];
        wake.format = 32;
        wake.type = m_atom;
        xcb_send_event(m_connection, 0, m_windows[0], 0, reinterpret_cast<const char*>(&wake));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t intern(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    void reply(const xcb_selection_request_event_t& request, Answer answer)
    {
        if (answer == Answer::late)
            QThread::msleep(kLateMs);
        if (request.target == m_targets && answer != Answer::malformed) {
            const xcb_atom_t offered[] = {m_targets, m_utf8};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_atom, 32, 2,
                                offered);
        } else {
            // Text, also where a list of atoms was asked for when malformed.
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_utf8, 8,
                                uint32_t(m_text.size()), m_text.constData());
        }
        xcb_selection_notify_event_t notify = {};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        xcb_send_event(m_connection, 0, request.requestor, 0, reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_windows[2] = {};
    xcb_atom_t m_clipboard = XCB_NONE, m_targets = XCB_NONE, m_utf8 = XCB_NONE, m_atom = XCB_NONE;
    QByteArray m_text;
    int m_taken = 0;
    std::atomic<bool> m_stopping{false};
};

} // namespace pindra::test
