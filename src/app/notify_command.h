#pragma once

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string_view>

#include "delivery/desktop_notifications.h"
#include "platform/wall_clock.h"

namespace telvanor {

// `telvanor notify --deliver ID [--database FILE]`: what a reminder's systemd user timer runs
// at its time. Shows the reminder through the desktop's notification server if it is still
// due, and takes it off the schedule. Exit 0 with one line when it was shown, is not due yet,
// is not scheduled (any more), or the running game holds the database (and so shows it
// itself); 1 when it could not be shown or the database cannot be opened; 2 on bad arguments.
int RunNotify(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// The delivery itself, on the given server, clock and systemd (tests use fakes): a shown
// reminder's timer is disabled and its unit files removed.
int DeliverReminder(int id, const std::filesystem::path& databaseFile, NotificationServer& server,
                    ProcessRunner& runner, const ReminderTimerSetup& timers, const WallClock& clock,
                    std::ostream& out, std::ostream& err);

}  // namespace telvanor
