// The session bus client against a notification server of the test's own, on a private
// session bus that the test starts (dbus-daemon with a configuration that knows no services,
// so nothing of the machine is started or reached).
#include "delivery/session_bus_notifications.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "child_process.h"
#include "storage/notification_schedule.h"
#include "storage/storage_test_support.h"

// Tests the session bus client end to end over real D-Bus messages. The order of construction in a
// test matters: the scratch folder, the bus in it, the environment variable that points to that
// bus, then the server, which connects through that variable. Leaving the test undoes this in
// reverse, so the server's thread has ended before the environment is put back and the daemon
// stopped. The server thread records what arrives, and the tests read copies of those records
// under its lock. The last test drives the same path from a stored reminder through the command
// line.
extern char** environ;

namespace telvanor {
namespace {

using testing::TempFolder;

// Sets an environment variable for the test's lifetime, or unsets it, and puts it back.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, since the pointer getenv returns may not survive the setenv or
            // unsetenv below.
            old_ = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Scopes on the same variable nest: the later one is destroyed first and puts back what the
    // earlier one had set, then the earlier one restores the value from before the test.
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    // Empty means the variable was not set at all, which is put back with unsetenv; a variable set
    // to "" is kept as an empty string.
    std::optional<std::string> old_;
};

// A session bus of the test's own: dbus-daemon on a socket in a scratch folder.
class PrivateBus {
  public:
    // Returns only once the socket file exists, so that whoever connects next does not come before
    // the daemon has opened it.
    explicit PrivateBus(const TempFolder& folder) {
        const std::string socket = (folder / "bus").string();
        address = "unix:path=" + socket;
        const auto config = folder / "bus.conf";
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // daemon started below reads a complete file.
        std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>)" << address << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
        const std::string configArgument = "--config-file=" + config.string();
        // With --nofork the daemon stays the very process started here, so daemon_ can wait for it
        // and stop it.
        daemon_ = test::ChildProcess::Run({"/usr/bin/dbus-daemon", configArgument, "--nofork"});
        if (!daemon_.Started()) {
            throw std::runtime_error("cannot start dbus-daemon (scripts/deps installs it)");
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(socket)) {
            if (std::chrono::steady_clock::now() > deadline ||
                daemon_.WaitFor(std::chrono::seconds(0))) {
                throw std::runtime_error("dbus-daemon did not open its socket within 10 s");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~PrivateBus() { daemon_.Stop(); }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    std::string address;

  private:
    test::ChildProcess daemon_;
};

// A notification server on the bus, on a thread of its own: answers Notify with ids counted
// from 41 and keeps what it was sent.
class TestServer {
  public:
    // An urgency of -1 means that no urgency hint came: the hint is an unsigned byte, so a
    // received one can't be negative.
    struct Received {
        std::string appName;
        std::string icon;
        std::string summary;
        std::string body;
        int urgency = -1;
        std::int32_t expireTimeout = 0;
    };

    // The object and the name are in place before the thread starts and before the constructor
    // returns, so a test can call the client right after it. With flags 0 the name request fails
    // if another connection already owns the name.
    TestServer() {
        if (sd_bus_open_user(&bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", VTABLE, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0) {
            // A constructor that throws gets no destructor call, so the connection is released
            // here; a null bus_ is accepted.
            sd_bus_flush_close_unref(bus_);
            throw std::runtime_error("the test server cannot take its name");
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                // A positive result means that something was handled and more may be queued, so
                // everything is drained before waiting.
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                // The wait is in microseconds: after at most 20 ms without traffic the loop looks
                // at stop_ again.
                sd_bus_wait(bus_, 20000);
            }
        });
    }
    // The thread uses bus_ until it is joined, so the connection may only be closed after that.
    ~TestServer() {
        stop_ = true;
        thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string UniqueName() {
        const char* name = nullptr;
        sd_bus_get_unique_name(bus_, &name);
        return name;
    }
    std::vector<Received> Notified() {
        const std::lock_guard lock(mutex_);
        return notified_;
    }
    std::vector<std::uint32_t> Closed() {
        const std::lock_guard lock(mutex_);
        return closed_;
    }

  private:
    // Reads the arguments strictly in the order of the signature in VTABLE, as each read moves the
    // message's position on. The strings belong to the message and are copied into the record. The
    // record is stored before the reply goes out, so a client that has its id back finds the call
    // in Notified().
    static int Notify(sd_bus_message* call, void* self, sd_bus_error* /*error*/) {
        auto& server = *static_cast<TestServer*>(self);
        const char* appName = nullptr;
        std::uint32_t replaces = 0;
        const char* icon = nullptr;
        const char* summary = nullptr;
        const char* body = nullptr;
        sd_bus_message_read(call, "susss", &appName, &replaces, &icon, &summary, &body);
        sd_bus_message_skip(call, "as");
        Received received{appName, icon, summary, body};
        sd_bus_message_enter_container(call, 'a', "{sv}");
        // Gives 0 at the end of the array, which ends the loop.
        while (sd_bus_message_enter_container(call, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(call, "s", &key);
            if (std::string(key) == "urgency") {
                std::uint8_t urgency = 0;
                sd_bus_message_read(call, "v", "y", &urgency);
                received.urgency = urgency;
            } else {
                // An unwanted value must still be skipped, because a container can't be exited
                // before its contents have been read.
                sd_bus_message_skip(call, "v");
            }
            sd_bus_message_exit_container(call);
        }
        sd_bus_message_exit_container(call);
        sd_bus_message_read(call, "i", &received.expireTimeout);
        std::uint32_t id = 0;
        {
            const std::lock_guard lock(server.mutex_);
            server.notified_.push_back(received);
            // Counted after the push, so the first notification gets 40 + 1 = 41 and the second
            // 42.
            id = 40 + static_cast<std::uint32_t>(server.notified_.size());
        }
        return sd_bus_reply_method_return(call, "u", id);
    }
    // Records any id, even one never given out, so a close that should not have been sent shows up
    // in Closed().
    static int Close(sd_bus_message* call, void* self, sd_bus_error* /*error*/) {
        auto& server = *static_cast<TestServer*>(self);
        std::uint32_t id = 0;
        sd_bus_message_read(call, "u", &id);
        {
            const std::lock_guard lock(server.mutex_);
            server.closed_.push_back(id);
        }
        return sd_bus_reply_method_return(call, "");
    }
    static int Information(sd_bus_message* call, void* /*self*/, sd_bus_error* /*error*/) {
        return sd_bus_reply_method_return(call, "ssss", "test", "telvanor", "1", "1.2");
    }

    // The offset 0 in each entry hands the handlers the pointer registered with the object
    // unchanged, which is why they can cast self to TestServer. The signatures here and the reads
    // and replies in the handlers must change together.
    static constexpr sd_bus_vtable VTABLE[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &TestServer::Notify, 0),
        SD_BUS_METHOD("CloseNotification", "u", "", &TestServer::Close, 0),
        SD_BUS_METHOD("GetServerInformation", "", "ssss", &TestServer::Information, 0),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Received> notified_;
    std::vector<std::uint32_t> closed_;
};

// The importance is what the urgency is derived from: the tests expect 3 to arrive as urgency 1
// and 2 as urgency 0.
NotificationChannel GameChannel(int importance = 3) {
    NotificationChannel channel;
    channel.id = "TelvanorChannel";
    channel.name = "Telvanor";
    channel.importance = importance;
    return channel;
}

// The space at the end of the title is compared too, so it must come through untrimmed. The fire
// time is left for the test that needs one.
Notification GameReminder() {
    Notification reminder;
    reminder.title = "Hey! Come back! ";
    reminder.text = "Windows are getting dirty";
    reminder.smallIcon = "icon_small";
    reminder.largeIcon = "icon_large";
    return reminder;
}

TEST(SessionBusNotificationServer, WithoutASessionBusEveryCallFailsWithItsReason) {
    TempFolder folder;
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    // Unset as well, because sd-bus falls back to the socket "bus" in this folder when no address
    // is given.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    SessionBusNotificationServer server;
    try {
        server.Check();
        ADD_FAILURE() << "a bus was found";
    } catch (const NotificationError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("no session bus (")) << error.what();
    }
    EXPECT_THROW(server.Show(GameChannel(), GameReminder(), 1111), NotificationError);
    EXPECT_THROW(server.Close({"x/:1.1", 1, 1111}), NotificationError);
    // A bus address that leads nowhere is the same.
    ScopedEnvironment nowhere("DBUS_SESSION_BUS_ADDRESS",
                              "unix:path=" + (folder / "no-bus").string());
    EXPECT_THROW(server.Check(), NotificationError);
}

// One client object is used throughout: it first fails on a bus without a server, then must find
// the server that appears later.
TEST(SessionBusNotificationServer, ShowsAndClosesThroughTheServerOnTheBus) {
    TempFolder folder;
    PrivateBus bus(folder);
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address);
    SessionBusNotificationServer client(std::chrono::milliseconds(5000));

    try {
        client.Check();
        ADD_FAILURE() << "a server was found on an empty bus";
    } catch (const NotificationError& error) {
        EXPECT_TRUE(std::string(error.what())
                        .starts_with("no notification server on the "
                                     "session bus"))
            << error.what();
    }
    EXPECT_THROW(client.Show(GameChannel(), GameReminder(), 1111), NotificationError);

    TestServer server;
    EXPECT_NO_THROW(client.Check());
    const ShownNotification shown = client.Show(GameChannel(), GameReminder(), 1111);
    const ShownNotification quiet = client.Show(GameChannel(2), GameReminder(), 7);
    EXPECT_EQ(shown.serverId, 41u);
    EXPECT_EQ(shown.id, 1111);
    // The server string is the bus's id, a slash and the server's unique name on that bus, which
    // is what lets Close tell apart the cases below.
    EXPECT_TRUE(shown.server.ends_with("/" + server.UniqueName())) << shown.server;
    const auto notified = server.Notified();
    ASSERT_EQ(notified.size(), 2u);
    EXPECT_EQ(notified[0].appName, "Telvanor");
    EXPECT_EQ(notified[0].summary, "Hey! Come back! ");
    EXPECT_EQ(notified[0].body, "Windows are getting dirty");
    // The reminder names two icons, yet none is expected to be sent.
    EXPECT_EQ(notified[0].icon, "");
    EXPECT_EQ(notified[0].urgency, 1);
    EXPECT_EQ(notified[0].expireTimeout, -1);
    EXPECT_EQ(notified[1].urgency, 0);

    client.Close(shown);
    // Shown on another session's bus, or by a server that has gone: nothing to close here.
    client.Close({"0123456789abcdef0123456789abcdef/" + server.UniqueName(), 42, 7});
    // Keeps the real bus id and swaps in a name that no connection holds. Both foreign closes
    // carry 42, the id of the quiet notification still showing, so one sent by mistake would add
    // an extra 42 to the list below.
    client.Close({shown.server.substr(0, shown.server.find('/')) + "/:1.999", 42, 7});
    client.Close(quiet);
    EXPECT_EQ(server.Closed(), (std::vector<std::uint32_t>{41, 42}));
}

TEST(SessionBusNotificationServer, TelvanorNotifyShowsADueReminderOnTheBus) {
    TempFolder folder;
    PrivateBus bus(folder);
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address);
    TestServer server;
    const auto file = folder / "telvanor.db";
    {
        // The inner scope ends this schedule before RunCli opens the same database file.
        NotificationSchedule schedule(std::make_shared<Database>(file));
        schedule.KeepChannel(GameChannel());
        Notification reminder = GameReminder();
        // One minute in the past, so the reminder is already due when it is delivered.
        reminder.fireTime = SystemWallClock().LocalNow() - std::chrono::minutes(1);
        schedule.Put(1111, "TelvanorChannel", reminder);
    }
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> args = {"notify", "--deliver", "1111", "--database",
                                                file.c_str()};
    EXPECT_EQ(RunCli(args, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "telvanor notify: showed reminder 1111\n");
    ASSERT_EQ(server.Notified().size(), 1u);
    EXPECT_EQ(server.Notified()[0].summary, "Hey! Come back! ");
    // Opened anew from the file, so the checks see what the command stored: the reminder has moved
    // from pending to shown, with the server that showed it.
    NotificationSchedule schedule(std::make_shared<Database>(file));
    EXPECT_EQ(schedule.PendingCount(), 0);
    ASSERT_EQ(schedule.Shown().size(), 1u);
    EXPECT_TRUE(schedule.Shown()[0].server.ends_with("/" + server.UniqueName()));
}

}  // namespace
}  // namespace telvanor
