#include "delivery/session_bus_notifications.h"

#include <systemd/sd-bus.h>
#include <systemd/sd-id128.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/messages.h"

namespace telvanor {

namespace {

constexpr const char* SERVER_NAME = "org.freedesktop.Notifications";
constexpr const char* SERVER_PATH = "/org/freedesktop/Notifications";
constexpr const char* SERVER_INTERFACE = "org.freedesktop.Notifications";

// The freedesktop urgency levels.
constexpr std::uint8_t URGENCY_LOW = 0;
constexpr std::uint8_t URGENCY_NORMAL = 1;

struct BusCloser {
    void operator()(sd_bus* bus) const noexcept { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;

struct MessageUnref {
    void operator()(sd_bus_message* message) const noexcept { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// An sd-bus error, freed when it goes.
struct CallError {
    sd_bus_error error{};  // what SD_BUS_ERROR_NULL spells, without its C compound literal
    CallError() = default;
    CallError(const CallError&) = delete;
    CallError& operator=(const CallError&) = delete;
    ~CallError() { sd_bus_error_free(&error); }

    // `result` is the negative errno that sd-bus returned, hence the minus sign for strerror. It
    // is the last resort: the error's own message comes first, then its D-Bus name.
    std::string Describe(int result) const {
        if (error.message != nullptr && *error.message != '\0') {
            return error.message;
        }
        if (error.name != nullptr) {
            return error.name;
        }
        return std::strerror(-result);
    }
};

Bus Connect(std::chrono::milliseconds timeout) {
    sd_bus* raw = nullptr;
    const int result = sd_bus_open_user(&raw);
    if (result < 0) {
        throw NotificationError(std::string("no session bus (") + std::strerror(-result) + ")");
    }
    // Owned from here on, so a later throw still closes the connection. sd-bus counts the timeout
    // in microseconds: 5000 ms becomes 5000000.
    Bus bus(raw);
    sd_bus_set_method_call_timeout(
        raw, static_cast<std::uint64_t>(
                 std::chrono::duration_cast<std::chrono::microseconds>(timeout).count()));
    return bus;
}

// The id of this bus instance: a new session has a new one.
std::string BusId(sd_bus* bus) {
    sd_id128_t id;
    const int result = sd_bus_get_bus_id(bus, &id);
    if (result < 0) {
        throw NotificationError(std::string("the session bus does not answer (") +
                                std::strerror(-result) + ")");
    }
    char text[SD_ID128_STRING_MAX];
    return sd_id128_to_string(id, text);
}

}  // namespace

ShownNotification SessionBusNotificationServer::Show(const NotificationChannel& channel,
                                                     const Notification& notification, int id) {
    Bus bus = Connect(timeout_);
    CallError error;
    sd_bus_message* rawReply = nullptr;
    const std::uint8_t urgency = channel.importance <= 2 ? URGENCY_LOW : URGENCY_NORMAL;
    // The app's icons are image resources the game does not ship on the desktop, so no icon
    // is named; the server shows its own.
    // The schedule keeps the words in English; the player reads them in their language.
    const std::string app = Tr(channel.name);
    const std::string title = Tr(notification.title);
    const std::string text = Tr(notification.text);
    const int result = sd_bus_call_method(
        bus.get(), SERVER_NAME, SERVER_PATH, SERVER_INTERFACE, "Notify", &error.error, &rawReply,
        "susssasa{sv}i", app.c_str(), std::uint32_t{0}, "", title.c_str(), text.c_str(), 0, 1,
        "urgency", "y", urgency, std::int32_t{-1});
    Message reply(rawReply);
    if (result < 0) {
        throw NotificationError("the notification server did not show it (" +
                                error.Describe(result) + ")");
    }
    std::uint32_t serverId = 0;
    const int read = sd_bus_message_read(reply.get(), "u", &serverId);
    const char* sender = sd_bus_message_get_sender(reply.get());
    if (read < 0 || sender == nullptr) {
        throw NotificationError("the notification server gave an answer that is not a number");
    }
    return {BusId(bus.get()) + "/" + sender, serverId, id};
}

void SessionBusNotificationServer::Close(const ShownNotification& shown) {
    Bus bus = Connect(timeout_);
    const std::string busId = BusId(bus.get());
    // The bus id is written as hex digits, so the first slash is the separator Show put in.
    const std::size_t slash = shown.server.find('/');
    if (slash == std::string::npos || shown.server.substr(0, slash) != busId) {
        return;  // another session's: gone with it
    }
    // Sent to the very server that showed it; if that one has gone, the call fails and the
    // notification went with it.
    const std::string owner = shown.server.substr(slash + 1);
    CallError error;
    sd_bus_call_method(bus.get(), owner.c_str(), SERVER_PATH, SERVER_INTERFACE, "CloseNotification",
                       &error.error, nullptr, "u", shown.serverId);
}

void SessionBusNotificationServer::Check() {
    Bus bus = Connect(timeout_);
    CallError error;
    sd_bus_message* rawReply = nullptr;
    // The method takes no arguments, hence the null signature. The answer's content is not read:
    // that one came is enough.
    const int result = sd_bus_call_method(bus.get(), SERVER_NAME, SERVER_PATH, SERVER_INTERFACE,
                                          "GetServerInformation", &error.error, &rawReply, nullptr);
    Message reply(rawReply);
    if (result < 0) {
        throw NotificationError("no notification server on the session bus (" +
                                error.Describe(result) + ")");
    }
}

}  // namespace telvanor
