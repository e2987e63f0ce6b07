/*
 * Reads windows, focus, text positions and document addresses of applications over the AT-SPI bus,
 * and tells when a password field gains or loses the focus. A look-up starts at the desktop, finds
 * the application by process id and wraps it in an AtSpiElement, which wraps the elements it
 * returns in the same way, each owning one library reference. The library's state is shared, so
 * callers take one process-wide lock, then set their timeout, then make their calls. The focus
 * watcher registers its listener on another thread; the event callback only notes a change, and
 * pump announces it after letting go of the lock.
 */
#include "platform/linux/AtSpiAccessibility.h"

#include <atspi/atspi.h>

#include <QCoreApplication>
#include <QQueue>

#include <mutex>
#include <utility>

namespace pindra {

namespace {

// Not recursive: a method that holds it must not call another that takes it, nor let the last
// pointer to an AtSpiElement go, since the destructor locks as well.
std::mutex& atspiMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Null until ensureInitialised has succeeded; pump checks for that before iterating it.
GMainContext* atspiContext = nullptr;

// Call with the lock held.
bool ensureInitialised()
{
    // Runs once per process and keeps the outcome, failure included: a bus that is missing at the
    // first call is not looked for again.
    static const bool ready = [] {
        const int result = atspi_init();
        // A result of 1 means the library was already initialised, which serves as well as 0.
        if (result != 0 && result != 1)
            return false;
        if (atspi_get_a11y_bus() == nullptr)
            return false;
        // Replies and signals are read only inside our own calls, under the lock.
        atspiContext = g_main_context_new();
        atspi_set_main_context(atspiContext);
        return true;
    }();
    return ready;
}

void setTimeout(int milliseconds)
{
    // The limit holds for the whole library, not for one object, so each holder of the lock sets
    // its own before calling. The second value is the allowance for applications that have just
    // started; here they get no extra time.
    atspi_set_timeout(milliseconds, milliseconds);
}

// Takes ownership of a GError, reporting whether there was one.
bool failed(GError*& error)
{
    if (error == nullptr)
        return false;
    // Also sets the pointer back to null, as GLib requires before the variable is passed to
    // another call. A second failed() on the same error therefore returns false.
    g_clear_error(&error);
    return true;
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    // An object whose states cannot be read counts as not having the state.
    if (states == nullptr)
        return false;
    const bool contains = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return contains;
}

// Each element examined costs several calls to the application, all made under the lock, so the
// walk gives up after this many.
constexpr int kFocusSearchLimit = 2000;

// One accessible object and the timeout its look-ups run under, which the elements it returns
// inherit. Queries give null or nullopt both when the object lacks the needed interface and when
// the call fails, so callers cannot tell the two apart.
class AtSpiElement final : public AccessibleElement {
public:
    // Takes over the reference.
    AtSpiElement(AtspiAccessible* object, int timeoutMilliseconds)
        : m_object(object)
        , m_timeout(timeoutMilliseconds)
    {
    }
    ~AtSpiElement() override
    {
        std::lock_guard lock(atspiMutex());
        g_object_unref(m_object);
    }

    AccessibleElementPtr focusedElement() const override
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        // The window is sought among this object's direct children, so the answer is useful on an
        // application's element. With no active window there is no focused element either.
        AtspiAccessible* window = activeWindow();
        if (window == nullptr)
            return nullptr;
        AtspiAccessible* focused = findFocused(window);
        g_object_unref(window);
        return wrap(focused);
    }

    AccessibleElementPtr focusedWindow() const override
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        return wrap(activeWindow());
    }

    AccessibleElementPtr mainWindow() const override
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        // The first window on screen stands for the main one.
        return wrap(childWhere([](AtspiAccessible* child) { return hasState(child, ATSPI_STATE_SHOWING); }));
    }

    // Gives the first selection, or the caret as an empty range when there is no selection or it
    // cannot be read. Offsets 3 to 8 become location 3, length 5; a caret at 7 becomes location 7,
    // length 0.
    std::optional<TextRange> selectedTextRange() const override
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        AtspiText* text = atspi_accessible_get_text_iface(m_object);
        if (text == nullptr)
            return std::nullopt;
        std::optional<TextRange> result;
        GError* error = nullptr;
        const gint selections = atspi_text_get_n_selections(text, &error);
        if (!failed(error) && selections > 0) {
            AtspiRange* range = atspi_text_get_selection(text, 0, &error);
            // The error is tested first, so it is freed whatever the other conditions say and is
            // null again for the caret call.
            if (!failed(error) && range != nullptr && range->end_offset >= range->start_offset)
                result = TextRange{range->start_offset, range->end_offset - range->start_offset};
            g_free(range);
        }
        if (!result) {
            const gint caret = atspi_text_get_caret_offset(text, &error);
            if (!failed(error) && caret >= 0)
                result = TextRange{caret, 0};
        }
        g_object_unref(text);
        return result;
    }

    std::optional<QRectF> boundsForRange(const TextRange& range) const override
    {
        return extentsOf(range, ATSPI_COORD_TYPE_SCREEN);
    }

    std::optional<QRectF> boundsForRangeInWindow(const TextRange& range) const override
    {
        return extentsOf(range, ATSPI_COORD_TYPE_WINDOW);
    }

    std::optional<QRectF> extentsOf(const TextRange& range, AtspiCoordType origin) const
    {
        // The library takes gint offsets, so a range whose end would not fit is refused before the
        // casts below.
        if (range.location < 0 || range.length < 0 || range.location + range.length > G_MAXINT)
            return std::nullopt;
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        AtspiText* text = atspi_accessible_get_text_iface(m_object);
        if (text == nullptr)
            return std::nullopt;
        GError* error = nullptr;
        // The end offset is exclusive: location 4 with length 3 asks for 4 to 7.
        const gint start = gint(range.location);
        // One character: its extents, which more toolkits answer than ranges.
        AtspiRect* rect = range.length == 1
                              ? atspi_text_get_character_extents(text, start, origin, &error)
                              : atspi_text_get_range_extents(text, start, start + gint(range.length), origin, &error);
        g_object_unref(text);
        return takeRect(rect, error);
    }

    std::optional<QPointF> position() const override
    {
        // No lock here: extents takes it itself, and locking twice on one thread would hang.
        const std::optional<QRectF> rect = extents();
        if (!rect)
            return std::nullopt;
        return rect->topLeft();
    }

    std::optional<QSizeF> size() const override
    {
        const std::optional<QRectF> rect = extents();
        if (!rect)
            return std::nullopt;
        return rect->size();
    }

    std::optional<QString> title() const override
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        GError* error = nullptr;
        return takeText(atspi_accessible_get_name(m_object, &error), error);
    }

    std::optional<QString> document() const override { return documentAddress(); }

    std::optional<AccessibleRole> role() const override
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        GError* error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(m_object, &error);
        if (failed(error))
            return std::nullopt;
        return role == ATSPI_ROLE_DOCUMENT_WEB ? AccessibleRole::webArea : AccessibleRole::other;
    }

    std::optional<QString> url() const override { return documentAddress(); }

    std::optional<QList<AccessibleElementPtr>> children() const override
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(m_object, &error);
        if (failed(error) || count < 0)
            return std::nullopt;
        QList<AccessibleElementPtr> list;
        for (gint i = 0; i < count; ++i) {
            // A child that cannot be fetched is left out, so the list may be shorter than the
            // count and its positions need not match the toolkit's indexes.
            AtspiAccessible* child = atspi_accessible_get_child_at_index(m_object, i, &error);
            if (failed(error) || child == nullptr)
                continue;
            list.append(wrap(child));
        }
        return list;
    }

    // AT-SPI has no per-application switch: toolkits either always build
    // their tree or follow the desktop-wide accessibility setting, which is
    // the user's to change.
    bool setManualAccessibility() override { return false; }
    bool setEnhancedUserInterface() override { return false; }

private:
    AccessibleElementPtr wrap(AtspiAccessible* object) const
    {
        if (object == nullptr)
            return nullptr;
        return std::make_shared<AtSpiElement>(object, m_timeout);
    }

    // Hands the first match to the caller along with its reference, to be wrapped or released;
    // children that do not match are released here. It neither locks nor sets the timeout, so the
    // caller must have done both.
    template <typename Predicate> AtspiAccessible* childWhere(Predicate predicate) const
    {
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(m_object, &error);
        if (failed(error))
            return nullptr;
        for (gint i = 0; i < count; ++i) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(m_object, i, &error);
            if (failed(error) || child == nullptr)
                continue;
            if (predicate(child))
                return child;
            g_object_unref(child);
        }
        return nullptr;
    }

    AtspiAccessible* activeWindow() const
    {
        return childWhere([](AtspiAccessible* child) { return hasState(child, ATSPI_STATE_ACTIVE); });
    }

    // The focused element inside `window`: the Collection interface when the
    // toolkit has one, else a bounded breadth-first walk.
    static AtspiAccessible* findFocused(AtspiAccessible* window)
    {
        // A reference of its own, because focusedElement releases the window before wrapping the
        // result.
        if (hasState(window, ATSPI_STATE_FOCUSED))
            return AtspiAccessible_ref(window);
        if (AtspiCollection* collection = atspi_accessible_get_collection_iface(window)) {
            AtspiStateSet* states = atspi_state_set_new(nullptr);
            atspi_state_set_add(states, ATSPI_STATE_FOCUSED);
            // Only the state is asked for; attributes, roles and interfaces are passed empty, and
            // FALSE leaves the rule uninverted.
            AtspiMatchRule* rule = atspi_match_rule_new(
                states, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
                ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE);
            GError* error = nullptr;
            GArray* matches = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1,
                                                           TRUE, &error);
            g_object_unref(rule);
            g_object_unref(states);
            g_object_unref(collection);
            AtspiAccessible* found = nullptr;
            const bool answered = !failed(error);
            // Needs its own reference, since the loop below drops the one the array holds for each
            // match. g_array_free then frees just the storage.
            if (answered && matches != nullptr && matches->len > 0)
                found = AtspiAccessible_ref(g_array_index(matches, AtspiAccessible*, 0));
            if (matches != nullptr) {
                for (guint i = 0; i < matches->len; ++i)
                    g_object_unref(g_array_index(matches, AtspiAccessible*, i));
                g_array_free(matches, TRUE);
            }
            // An answer without a match is final and gives null. Only a failed call goes on to the
            // walk below.
            if (answered)
                return found;
        }
        QQueue<AtspiAccessible*> queue;
        // Every queued element carries a reference: it is dropped once the element's children are
        // queued, passed to the caller if the element is the one found, or released after the loop
        // if it was never reached.
        queue.enqueue(AtspiAccessible_ref(window));
        AtspiAccessible* found = nullptr;
        int examined = 0;
        while (!queue.isEmpty() && found == nullptr && examined < kFocusSearchLimit) {
            AtspiAccessible* element = queue.dequeue();
            ++examined;
            // The window's own state was already checked on entry.
            if (element != window && hasState(element, ATSPI_STATE_FOCUSED)) {
                found = element;
                // Leaves before the unref below, so the queue's reference goes to the caller.
                break;
            }
            GError* error = nullptr;
            const gint count = atspi_accessible_get_child_count(element, &error);
            // An error ends this element's children but not the walk. It is tested before the
            // index, so one from the last child is freed too.
            for (gint i = 0; !failed(error) && i < count; ++i) {
                if (AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, &error))
                    queue.enqueue(child);
            }
            g_object_unref(element);
        }
        for (AtspiAccessible* left : std::as_const(queue))
            g_object_unref(left);
        return found;
    }

    static AtspiAccessible* AtspiAccessible_ref(AtspiAccessible* object)
    {
        return static_cast<AtspiAccessible*>(g_object_ref(object));
    }

    std::optional<QRectF> extents() const
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        AtspiComponent* component = atspi_accessible_get_component_iface(m_object);
        if (component == nullptr)
            return std::nullopt;
        GError* error = nullptr;
        AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
        g_object_unref(component);
        return takeRect(rect, error);
    }

    static std::optional<QRectF> takeRect(AtspiRect* rect, GError*& error)
    {
        std::optional<QRectF> result;
        // A negative width or height counts as no answer, while zero passes, so a rectangle
        // without width is still reported.
        if (!failed(error) && rect != nullptr && rect->width >= 0 && rect->height >= 0)
            result = QRectF(rect->x, rect->y, rect->width, rect->height);
        g_free(rect);
        return result;
    }

    static std::optional<QString> takeText(gchar* text, GError*& error)
    {
        std::optional<QString> result;
        // An empty text is returned as an empty string, not as nullopt; documentAddress sorts
        // those out itself.
        if (!failed(error) && text != nullptr)
            result = QString::fromUtf8(text);
        g_free(text);
        return result;
    }

    // A document's address: Gecko and WebKit give "DocURL", others "URI".
    std::optional<QString> documentAddress() const
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(m_timeout);
        AtspiDocument* document = atspi_accessible_get_document_iface(m_object);
        if (document == nullptr)
            return std::nullopt;
        std::optional<QString> result;
        for (const char* name : {"DocURL", "URI"}) {
            GError* error = nullptr;
            gchar* value = atspi_document_get_document_attribute_value(document, const_cast<gchar*>(name), &error);
            result = takeText(value, error);
            if (result && !result->isEmpty())
                break;
            // An empty value counts as none. Without the reset, an empty "URI" would be returned
            // as an address.
            result.reset();
        }
        g_object_unref(document);
        return result;
    }

    AtspiAccessible* m_object;
    int m_timeout;
};

} // namespace

bool AtSpiAccessibility::isTrusted() const
{
    std::lock_guard lock(atspiMutex());
    if (!ensureInitialised())
        return false;
    setTimeout(250);
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr)
        return false;
    GError* error = nullptr;
    // The count is thrown away: the call is a probe, and only whether it fails matters.
    atspi_accessible_get_child_count(desktop, &error);
    g_object_unref(desktop);
    return !failed(error);
}

AccessibleElementPtr AtSpiAccessibility::application(qint64 processID, double timeoutSeconds)
{
    // Whole milliseconds, at least 1: 0.25 seconds gives 250, while 0.0004 would be cut to 0 and
    // becomes 1.
    const int timeout = qMax(1, int(timeoutSeconds * 1000));
    AtspiAccessible* found = nullptr;
    {
        std::lock_guard lock(atspiMutex());
        if (!ensureInitialised() || processID <= 0)
            return nullptr;
        setTimeout(timeout);
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (desktop == nullptr)
            return nullptr;
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(desktop, &error);
        for (gint i = 0; !failed(error) && i < count && found == nullptr; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
            if (app == nullptr)
                continue;
            // Kept apart from the loop's own error, which ends the search: an application whose
            // process id cannot be read is merely passed over.
            GError* pidError = nullptr;
            const guint pid = atspi_accessible_get_process_id(app, &pidError);
            // The match keeps its reference, which the AtSpiElement made below takes over.
            if (!failed(pidError) && qint64(pid) == processID)
                found = app;
            else
                g_object_unref(app);
        }
        g_object_unref(desktop);
    }
    if (found == nullptr)
        return nullptr;
    return std::make_shared<AtSpiElement>(found, timeout);
}

namespace {

constexpr auto kFocusEvent = "object:state-changed:focused";
// Focus changes are read at least this often.
constexpr int kPumpIntervalMs = 40;
// Events handled in one go, so that a flood never holds the lock for long.
constexpr int kPumpLimit = 200;

// Runs with the lock held, so neither this nor focusChanged may take it or emit signals. The event
// belongs to the callback and is freed last, after focusChanged has taken its own reference to the
// source.
void onFocusEvent(AtspiEvent* event, void* data)
{
    if (event != nullptr && event->source != nullptr)
        static_cast<AtSpiFocusWatcher*>(data)->focusChanged(event->source, event->detail1 != 0);
    if (event != nullptr)
        g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace

AtSpiFocusWatcher::AtSpiFocusWatcher(QObject* parent)
    : FocusWatcher(parent)
{
    m_pumpTimer.setInterval(kPumpIntervalMs);
    connect(&m_pumpTimer, &QTimer::timeout, this, &AtSpiFocusWatcher::pump);
}

AtSpiFocusWatcher::~AtSpiFocusWatcher()
{
    // The registering thread and the listener both hold a pointer to this object, so the one must
    // have finished and the other be gone before the members are destroyed.
    stop();
}

// True means that registration is under way, not that it worked. A failure shows later, when pump
// collects a null listener and isRunning turns false.
bool AtSpiFocusWatcher::start()
{
    if (m_listener != nullptr || m_registration.valid())
        return true;
    // Registering waits for the accessibility bus, which can take a good
    // part of a second to answer: a thread of its own does it while this
    // one goes on, and the pump takes the listener once it is there.
    m_registration = std::async(std::launch::async, [this]() -> void* {
        std::lock_guard lock(atspiMutex());
        if (!ensureInitialised())
            return nullptr;
        setTimeout(1000);
        AtspiEventListener* listener = atspi_event_listener_new(onFocusEvent, this, nullptr);
        GError* error = nullptr;
        if (!atspi_event_listener_register(listener, kFocusEvent, &error) || failed(error)) {
            g_object_unref(listener);
            return nullptr;
        }
        // Handed over through the future rather than written to m_listener, so this thread never
        // touches the watcher's members.
        return listener;
    });
    // Started before the listener exists, since pump is also what collects the finished
    // registration.
    m_pumpTimer.start();
    return true;
}

bool AtSpiFocusWatcher::takeRegistration(bool wait)
{
    // Nothing to collect: either none was started or it was already taken, and m_listener tells
    // which.
    if (!m_registration.valid())
        return true;
    if (!wait && m_registration.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    // get() leaves the future invalid, so a result is taken once, and from then on isRunning
    // depends on m_listener alone.
    m_listener = m_registration.get();
    if (m_listener == nullptr)
        m_pumpTimer.stop();
    return true;
}

void AtSpiFocusWatcher::stop()
{
    // Must come before the lock is taken: the registering thread needs that lock to finish, and
    // waiting for it while holding the lock would hang.
    takeRegistration(true);
    m_pumpTimer.stop();
    if (m_listener == nullptr)
        return;
    {
        std::lock_guard lock(atspiMutex());
        setTimeout(1000);
        auto* listener = static_cast<AtspiEventListener*>(m_listener);
        GError* error = nullptr;
        atspi_event_listener_deregister(listener, kFocusEvent, &error);
        // Called only to free the error; the listener is released either way.
        failed(error);
        g_object_unref(listener);
        m_listener = nullptr;
        if (m_focused != nullptr)
            g_object_unref(m_focused);
        m_focused = nullptr;
    }
    // Emitted after the lock is released, because a slot may make look-ups that take it. The state
    // is cleared first, so a slot that asks sees the new value.
    const bool was = std::exchange(m_password, false);
    if (was)
        Q_EMIT passwordFieldFocusChanged(false);
}

bool AtSpiFocusWatcher::isPasswordFieldFocused()
{
    // Reads events already waiting, so the answer need not lag by a timer interval. This may emit
    // the signal before returning; if another thread has the lock, the last known state is
    // returned.
    pump();
    return m_password;
}

void AtSpiFocusWatcher::focusChanged(void* source, bool gained)
{
    auto* element = static_cast<AtspiAccessible*>(source);
    if (gained) {
        // The role query waits for the application that has the focus, so a slow one holds up the
        // caller for a limited time.
        setTimeout(250);
        GError* error = nullptr;
        // Our own windows answer on this thread, which is busy here: never ask
        // them (their keys are not watched anyway). The process id comes from
        // the bus, not from the application.
        const guint pid = atspi_accessible_get_process_id(element, &error);
        const bool own = !failed(error) && qint64(pid) == QCoreApplication::applicationPid();
        const AtspiRole role = own ? ATSPI_ROLE_INVALID : atspi_accessible_get_role(element, &error);
        // A role that cannot be read counts as no password field.
        const bool password = !own && !failed(error) && role == ATSPI_ROLE_PASSWORD_TEXT;
        if (m_focused != nullptr)
            g_object_unref(m_focused);
        // The reference keeps the address from being reused by another object, as the loss of
        // focus is matched by pointer. If it is the same element again, the event's reference
        // keeps it alive across the unref above.
        m_focused = g_object_ref(element);
        if (password != m_password) {
            m_password = password;
            // Only noted here; pump emits it. A later change in the same round overwrites it, so
            // one round emits at most one signal, with the latest value.
            m_changed = password;
        }
    } else if (element == m_focused) {
        // A loss from any other element is ignored: when the focus moves from A to B and B's gain
        // arrives first, A's late loss must not clear B's state.
        g_object_unref(m_focused);
        m_focused = nullptr;
        if (m_password) {
            m_password = false;
            m_changed = false;
        }
    }
}

void AtSpiFocusWatcher::pump()
{
    if (!takeRegistration(false) || m_listener == nullptr || atspiContext == nullptr)
        return;
    {
        // Another thread's look-up holds the lock: the next round reads the events.
        std::unique_lock lock(atspiMutex(), std::try_to_lock);
        if (!lock.owns_lock())
            return;
        // FALSE keeps the iteration from waiting, so the loop ends as soon as nothing is ready.
        // With one event per iteration, 500 waiting events take three rounds: 200, 200 and 100.
        for (int i = 0; i < kPumpLimit && g_main_context_iteration(atspiContext, FALSE); ++i) { }
    }
    // Outside the lock, as slots may make look-ups. The change is taken out before emitting, so a
    // slot that calls isPasswordFieldFocused, and thereby pump, does not announce it again.
    if (const std::optional<bool> changed = std::exchange(m_changed, std::nullopt))
        Q_EMIT passwordFieldFocusChanged(*changed);
}

std::unique_ptr<FocusWatcher> makeFocusWatcher()
{
    return std::make_unique<AtSpiFocusWatcher>();
}

std::unique_ptr<Accessibility> makeAccessibility()
{
    return std::make_unique<AtSpiAccessibility>();
}

} // namespace pindra
