// A minimal X11 clipboard manager for the tests, after the freedesktop.org
// convention: it owns CLIPBOARD_MANAGER; asked for SAVE_TARGETS by a program
// that is about to end, it fetches those of the clipboard's image/png,
// image/gif and text/uri-list that the program offers, answers, then owns
// CLIPBOARD itself and serves what it saved. Prints "ready" once it is the
// manager and, after each save, "saved" and the type and size of each format
// saved ("saved image/png 123 image/gif 45"). Runs until it is ended.

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Frees xcb replies and events, which xcb allocates with malloc.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// Closes the display connection on every return from main.
struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// Each poll in awaitNotify waits at most this long, so an owner that stays silent fails a fetch
// after five seconds.
constexpr int kReplyBoundMs = 5000;
constexpr xcb_atom_t kNoAtom = XCB_ATOM_NONE;
// Only these formats are ever saved; Atoms::formats keeps the same order, so index i names the
// same format in both.
constexpr std::array<std::string_view, 3> kSavedFormats{"image/png", "image/gif", "text/uri-list"};

// With only_if_exists 0 the server creates a missing atom; kNoAtom comes back only when there is
// no reply at all.
xcb_atom_t intern(xcb_connection_t* connection, std::string_view name) {
    const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : kNoAtom;
}

// Interned once in main; saved is the property on our own window where each fetched conversion
// lands.
struct Atoms {
    xcb_atom_t manager;
    xcb_atom_t saveTargets;
    xcb_atom_t clipboard;
    xcb_atom_t targets;
    xcb_atom_t saved;
    std::array<xcb_atom_t, kSavedFormats.size()> formats;
};

struct SavedFormat {
    xcb_atom_t type;
    std::vector<std::uint8_t> bytes;
};

// Plays two roles in turn: it answers SAVE_TARGETS on CLIPBOARD_MANAGER by fetching the clipboard,
// then owns CLIPBOARD and serves what it fetched.
class Manager {
public:
    Manager(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms)
        : connection_(connection), window_(window), atoms_(atoms) {}

    // Every request gets a SelectionNotify; a property of NONE tells the requestor its request was
    // refused.
    void handle(const xcb_selection_request_event_t& request) {
        xcb_atom_t answered = XCB_ATOM_NONE;
        // A save that fetched nothing is refused, and then the manager does not take CLIPBOARD.
        if (request.selection == atoms_.manager && request.target == atoms_.saveTargets) {
            answered = save(request.time) ? request.property : kNoAtom;
            if (answered != XCB_ATOM_NONE) {
                // Owning CLIPBOARD only after a save succeeded sends later clipboard requests
                // here, where they are served from saved_.
                xcb_set_selection_owner(connection_, window_, atoms_.clipboard, XCB_CURRENT_TIME);
            }
        } else if (request.selection == atoms_.clipboard && !saved_.empty()) {
            answered = serve(request);
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = answered;
        // The notify goes straight to the requestor with no event mask, as selection replies are
        // sent.
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        // Flushed here because the event loop in main never flushes.
        xcb_flush(connection_);
    }

private:
    // Fetches the clipboard's formats from its owner while that owner waits
    // for our answer.
    bool save(xcb_timestamp_t time) {
        // Each save replaces the previous one, even when it fetches nothing.
        saved_.clear();
        const std::vector<std::uint8_t> targets = fetch(atoms_.targets, time);
        // TARGETS arrives as 32-bit atoms: 12 bytes give three atoms, and a failed fetch gives
        // none, so nothing further is fetched.
        std::vector<xcb_atom_t> offered(targets.size() / sizeof(xcb_atom_t));
        std::memcpy(offered.data(), targets.data(), offered.size() * sizeof(xcb_atom_t));
        std::string report = "saved";
        for (std::size_t i = 0; i < kSavedFormats.size(); ++i) {
            const xcb_atom_t format = atoms_.formats.at(i);
            if (std::find(offered.begin(), offered.end(), format) == offered.end()) {
                continue;
            }
            // Every fetch uses the request's timestamp, while the owner is still waiting for our
            // answer to SAVE_TARGETS.
            std::vector<std::uint8_t> bytes = fetch(format, time);
            if (!bytes.empty()) {
                // A 123-byte PNG adds " image/png 123" to the report line.
                report.append(" ").append(kSavedFormats.at(i)).append(" ");
                report.append(std::to_string(bytes.size()));
                saved_.push_back({format, std::move(bytes)});
            }
        }
        // Flushed so that a reader on a pipe sees the line at once.
        std::printf("%s\n", report.c_str());
        std::fflush(stdout);
        return !saved_.empty();
    }

    // The clipboard as `target`; empty when its owner does not answer with it.
    std::vector<std::uint8_t> fetch(xcb_atom_t target, xcb_timestamp_t time) {
        // Asks the owner to write `target` into our property atoms_.saved on window_.
        xcb_convert_selection(connection_, window_, atoms_.clipboard, target, atoms_.saved, time);
        xcb_flush(connection_);
        if (!awaitNotify()) {
            return {};
        }
        // Delete set to 1 removes the property once read, so the next fetch starts empty; the
        // length, counted in 32-bit units, caps a read at 64 MiB.
        const Owned<xcb_get_property_reply_t> property(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 1, window_, atoms_.saved, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             64 * 1024 * 1024 / 4),
            nullptr));
        // A property format of 0 means the owner wrote no property.
        if (!property || property->format == 0) {
            return {};
        }
        const auto* bytes =
            static_cast<const std::uint8_t*>(xcb_get_property_value(property.get()));
        // In bytes already, whatever the format's unit.
        const auto size = static_cast<std::size_t>(xcb_get_property_value_length(property.get()));
        return {bytes, bytes + size};
    }

    bool awaitNotify() {
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (true) {
            // Queued events are drained before polling, since a notify already read into the queue
            // would not make the socket readable; any other event read here is discarded.
            while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
                // Masking with 0x7f clears the bit the server sets on events sent with SendEvent.
                if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                    return reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property !=
                           XCB_ATOM_NONE;
                }
            }
            // Zero is a timeout and negative an error; both end the wait as failed.
            if (poll(&descriptor, 1, kReplyBoundMs) <= 0) {
                return false;
            }
        }
    }

    // TARGETS lists itself first, then each saved type in save order, as 32-bit atoms.
    xcb_atom_t serve(const xcb_selection_request_event_t& request) {
        if (request.target == atoms_.targets) {
            std::vector<xcb_atom_t> offered{atoms_.targets};
            for (const SavedFormat& format : saved_) {
                offered.push_back(format.type);
            }
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(offered.size()), offered.data());
            return request.property;
        }
        for (const SavedFormat& format : saved_) {
            if (request.target == format.type) {
                // Saved bytes go back unchanged in format 8, so the element count equals the byte
                // count.
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                    request.property, format.type, 8,
                                    static_cast<std::uint32_t>(format.bytes.size()),
                                    format.bytes.data());
                return request.property;
            }
        }
        // A type that was not saved gets NONE, a refusal.
        return XCB_ATOM_NONE;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_;
    Atoms atoms_;
    // Empty until a save succeeds, and cleared at the start of each save.
    std::vector<SavedFormat> saved_;
};

}  // namespace

int main() {
    const Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        std::fprintf(stderr, "cannot open the display\n");
        return EXIT_FAILURE;
    }
    xcb_connection_t* c = connection.get();
    // The first screen's root hosts our 1×1 window, which is not mapped: owning and converting
    // selections need a window, not a visible one.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    Atoms atoms{intern(c, "CLIPBOARD_MANAGER"), intern(c, "SAVE_TARGETS"), intern(c, "CLIPBOARD"),
                intern(c, "TARGETS"),           intern(c, "MOXILO_SAVED"), {}};
    for (std::size_t i = 0; i < kSavedFormats.size(); ++i) {
        atoms.formats.at(i) = intern(c, kSavedFormats.at(i));
    }
    // Reading the owner back confirms the take; if any other window owns the selection, the
    // program ends.
    xcb_set_selection_owner(c, window, atoms.manager, XCB_CURRENT_TIME);
    const Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms.manager), nullptr));
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "another clipboard manager runs\n");
        return EXIT_FAILURE;
    }
    // Printed only after ownership is confirmed.
    std::printf("ready\n");
    std::fflush(stdout);

    Manager manager(c, window, atoms);
    // Waits for events until xcb_wait_for_event returns null on a broken connection, handling only
    // selection requests.
    while (Owned<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            manager.handle(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
        }
    }
    return EXIT_SUCCESS;
}
