#include "storage/analytics_outbox.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/json_text.h"

namespace telvanor {

namespace {

// The calls whose name is the attribution developer key.
bool NameIsSecret(const ServiceCall& call) {
    return call.service == Service::Attribution &&
           (call.operation == "developerKey" || call.operation == "start");
}

std::string FormatDouble(double value) {
    std::array<char, 64> text{};
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} ? std::string(text.data(), end) : std::string("null");
}

// The statements that never change what they do, with a transaction around the rare trim.
constexpr std::string_view INSERT_SQL =
    "INSERT INTO outbox_event (id, session, service, kind, name, value, params, time) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr std::string_view TRIM_SQL =
    "DELETE FROM outbox_event WHERE seq IN (SELECT seq FROM outbox_event ORDER BY seq LIMIT ?1)";
constexpr std::string_view ADD_DROPPED_SQL =
    "UPDATE outbox_counter SET value = value + ?1 WHERE name = 'dropped'";
constexpr std::string_view OLDEST_SQL =
    "SELECT seq, id, session, service, kind, name, value, params, time FROM outbox_event "
    "ORDER BY seq LIMIT ?1";
// One statement, so that it is its own transaction even while the game's thread writes too.
constexpr std::string_view REMOVE_SQL =
    "DELETE FROM outbox_event WHERE id IN (SELECT value FROM json_each(?1))";
constexpr std::string_view REJECT_SQL =
    "INSERT OR IGNORE INTO outbox_rejected "
    "(seq, id, session, service, kind, name, value, params, time, status) "
    "SELECT seq, id, session, service, kind, name, value, params, time, ?2 FROM outbox_event "
    "WHERE id IN (SELECT value FROM json_each(?1))";
constexpr std::string_view TRIM_REJECTED_SQL =
    "DELETE FROM outbox_rejected WHERE seq IN (SELECT seq FROM outbox_rejected ORDER BY seq DESC "
    "LIMIT -1 OFFSET ?1)";
constexpr std::string_view REJECTED_SQL =
    "SELECT seq, id, session, service, kind, name, value, params, time, status "
    "FROM outbox_rejected ORDER BY seq";
constexpr std::string_view REJECTED_COUNT_SQL = "SELECT count(*) FROM outbox_rejected";
constexpr std::string_view COUNT_SQL = "SELECT count(*) FROM outbox_event";
constexpr std::string_view DROPPED_SQL = "SELECT value FROM outbox_counter WHERE name = 'dropped'";

std::int64_t QueryInt(Statement& statement) {
    std::int64_t value = 0;
    if (statement.Step()) {
        value = statement.ColumnInt(0);
    }
    statement.Reset();
    return value;
}

// The event of a row of `seq, id, session, service, kind, name, value, params, time`.
OutboxEvent EventOfRow(const Statement& row) {
    OutboxEvent event;
    event.seq = row.ColumnInt(0);
    event.id = row.ColumnText(1);
    event.session = row.ColumnText(2);
    event.service = row.ColumnText(3);
    event.kind = row.ColumnText(4);
    event.name = row.ColumnText(5);
    if (!row.ColumnIsNull(6)) {
        event.value = row.ColumnReal(6);
    }
    event.paramsJson = row.ColumnText(7);
    event.timeMicroseconds = row.ColumnInt(8);
    return event;
}

}  // namespace

namespace {

// The ids as a JSON array, for json_each.
std::string JsonArrayOf(std::span<const std::string> ids) {
    std::string array = "[";
    for (const std::string& id : ids) {
        if (array.size() > 1) {
            array += ',';
        }
        array += JsonQuoted(id);
    }
    array += ']';
    return array;
}

}  // namespace

std::string ToJson(const OutboxEvent& event) {
    std::string json = "{\"id\":" + JsonQuoted(event.id);
    json += ",\"session\":" + JsonQuoted(event.session);
    json += ",\"service\":" + JsonQuoted(event.service);
    json += ",\"kind\":" + JsonQuoted(event.kind);
    json += ",\"name\":" + JsonQuoted(event.name);
    json += ",\"value\":" + (event.value ? FormatDouble(*event.value) : std::string("null"));
    json += ",\"params\":" + event.paramsJson;
    json += ",\"time\":" + std::to_string(event.timeMicroseconds);
    if (event.rejectedWith != 0) {
        json += ",\"rejected\":" + std::to_string(event.rejectedWith);
    }
    json += "}";
    return json;
}

AnalyticsOutbox::AnalyticsOutbox(std::shared_ptr<Database> database, const WallClock& clock,
                                 std::size_t cap)
    : database_(std::move(database)),
      clock_(clock),
      cap_(cap),
      insert_(*database_, INSERT_SQL),
      trim_(*database_, TRIM_SQL),
      addDropped_(*database_, ADD_DROPPED_SQL),
      oldest_(*database_, OLDEST_SQL),
      remove_(*database_, REMOVE_SQL),
      count_statement_(*database_, COUNT_SQL),
      dropped_(*database_, DROPPED_SQL),
      reject_(*database_, REJECT_SQL),
      trimRejected_(*database_, TRIM_REJECTED_SQL),
      rejected_(*database_, REJECTED_SQL),
      rejectedCount_(*database_, REJECTED_COUNT_SQL) {
    session_ = NewEventId();
    count_ = QueryInt(count_statement_);
}

std::string NewEventId() {
    // 122 bits from the kernel's random source for every id, in the layout of a version 4
    // UUID; no seeded generator, so two games never share ids.
    std::array<unsigned char, 16> bytes{};
    for (std::size_t got = 0; got < bytes.size();) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        high = (high << 8) | bytes[i];
        low = (low << 8) | bytes[i + 8];
    }
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF),
                  static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text.data();
}

void AnalyticsOutbox::Record(ServiceCall call) {
    std::int64_t waiting = 0;
    {
        const std::lock_guard lock(mutex_);
        RecordLocked(call);
        waiting = count_;
    }
    const std::lock_guard lock(listenerMutex_);
    if (listener_) {
        listener_(waiting);
    }
}

void AnalyticsOutbox::SetAppendListener(std::function<void(std::int64_t waiting)> listener) {
    const std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void AnalyticsOutbox::RecordLocked(const ServiceCall& call) {
    try {
        // An append is committed to the write-ahead log without its own flush: a killed game
        // loses nothing (the log is in the system's cache), a power cut loses at most the events
        // since the log was last flushed, which the next preference write or delivered batch
        // does. It makes an append about 8 times cheaper. The preference store writes on this
        // same thread, so none of its writes runs under the lighter setting; the lock keeps
        // the delivery thread's statements out until the setting is back.
        const auto writes = database_->LockWrites();
        database_->Execute("PRAGMA synchronous = NORMAL");
        try {
            Append(call);
        } catch (...) {
            database_->Execute("PRAGMA synchronous = FULL");
            throw;
        }
        database_->Execute("PRAGMA synchronous = FULL");
    } catch (const StorageError&) {
        ++appendFailures_;
    }
}

void AnalyticsOutbox::Append(const ServiceCall& call) {
    std::string params = "{";
    for (const auto& [key, text] : call.params) {
        if (params.size() > 1) {
            params += ',';
        }
        params += JsonQuoted(key) + ":" + JsonQuoted(text);
    }
    params += '}';
    const std::string name = NameIsSecret(call)
                                 ? "<key of " + std::to_string(call.name.size()) + " characters>"
                                 : call.name;
    const auto time = clock_.UtcNow().time_since_epoch().count();

    insert_.BindText(1, NewEventId());
    insert_.BindText(2, session_);
    insert_.BindText(3, ServiceName(call.service));
    insert_.BindText(4, call.operation);
    insert_.BindText(5, name);
    if (call.value) {
        insert_.BindReal(6, *call.value);
    }
    insert_.BindText(7, params);
    insert_.BindInt(8, time);
    try {
        insert_.Step();
    } catch (...) {
        insert_.Reset();
        throw;
    }
    insert_.Reset();
    ++count_;

    if (count_ > static_cast<std::int64_t>(cap_)) {
        // Held to the end of the transaction, so no other thread's write lands inside it.
        const auto writes = database_->LockWrites();
        const std::int64_t excess = count_ - static_cast<std::int64_t>(cap_);
        database_->Execute("BEGIN");
        try {
            trim_.BindInt(1, excess);
            trim_.Step();
            trim_.Reset();
            addDropped_.BindInt(1, excess);
            addDropped_.Step();
            addDropped_.Reset();
            database_->Execute("COMMIT");
        } catch (...) {
            trim_.Reset();
            addDropped_.Reset();
            database_->Execute("ROLLBACK");
            throw;
        }
        count_ = static_cast<std::int64_t>(cap_);
    }
}

std::vector<OutboxEvent> AnalyticsOutbox::Oldest(std::size_t count) {
    const std::lock_guard lock(mutex_);
    std::vector<OutboxEvent> events;
    oldest_.BindInt(1, static_cast<std::int64_t>(count));
    const ResetOnExit reset(oldest_);
    while (oldest_.Step()) {
        events.push_back(EventOfRow(oldest_));
    }
    return events;
}

std::vector<OutboxEvent> AnalyticsOutbox::Rejected() {
    const std::lock_guard lock(mutex_);
    std::vector<OutboxEvent> events;
    const ResetOnExit reset(rejected_);
    while (rejected_.Step()) {
        events.push_back(EventOfRow(rejected_));
        events.back().rejectedWith = static_cast<int>(rejected_.ColumnInt(9));
    }
    return events;
}

std::int64_t AnalyticsOutbox::RejectedCount() {
    const std::lock_guard lock(mutex_);
    return QueryInt(rejectedCount_);
}

void AnalyticsOutbox::Reject(std::span<const std::string> ids, int status) {
    if (ids.empty()) {
        return;
    }
    const std::string array = JsonArrayOf(ids);
    const std::lock_guard lock(mutex_);
    const auto writes = database_->LockWrites();
    database_->Execute("BEGIN");
    try {
        {
            const ResetOnExit resetReject(reject_);
            reject_.BindText(1, array);
            reject_.BindInt(2, status);
            reject_.Step();
        }
        {
            const ResetOnExit resetRemove(remove_);
            remove_.BindText(1, array);
            remove_.Step();
        }
        {
            const ResetOnExit resetTrim(trimRejected_);
            trimRejected_.BindInt(1, static_cast<std::int64_t>(cap_));
            trimRejected_.Step();
        }
        database_->Execute("COMMIT");
    } catch (...) {
        database_->Execute("ROLLBACK");
        throw;
    }
    count_ = QueryInt(count_statement_);
}

void AnalyticsOutbox::Remove(std::span<const std::string> ids) {
    if (ids.empty()) {
        return;
    }
    const std::string array = JsonArrayOf(ids);
    const std::lock_guard lock(mutex_);
    const auto writes = database_->LockWrites();
    remove_.BindText(1, array);
    try {
        remove_.Step();
    } catch (...) {
        remove_.Reset();
        throw;
    }
    remove_.Reset();
    count_ = QueryInt(count_statement_);
}

std::int64_t AnalyticsOutbox::Count() {
    const std::lock_guard lock(mutex_);
    return count_;
}

std::int64_t AnalyticsOutbox::Dropped() {
    const std::lock_guard lock(mutex_);
    return QueryInt(dropped_);
}

std::int64_t AnalyticsOutbox::AppendFailures() const {
    const std::lock_guard lock(mutex_);
    return appendFailures_;
}

}  // namespace telvanor
