#include "storage/analytics_outbox.h"

#include <array>
#include <charconv>
#include <cstdio>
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

}  // namespace

std::string ToJson(const OutboxEvent& event) {
    std::string json = "{\"id\":" + JsonQuoted(event.id);
    json += ",\"session\":" + JsonQuoted(event.session);
    json += ",\"service\":" + JsonQuoted(event.service);
    json += ",\"kind\":" + JsonQuoted(event.kind);
    json += ",\"name\":" + JsonQuoted(event.name);
    json += ",\"value\":" + (event.value ? FormatDouble(*event.value) : std::string("null"));
    json += ",\"params\":" + event.paramsJson;
    json += ",\"time\":" + std::to_string(event.timeMicroseconds) + "}";
    return json;
}

AnalyticsOutbox::AnalyticsOutbox(std::shared_ptr<Database> database, const WallClock& clock,
                                 std::size_t cap)
    : database_(std::move(database)),
      clock_(clock),
      cap_(cap),
      random_(std::random_device{}()),
      insert_(*database_, INSERT_SQL),
      trim_(*database_, TRIM_SQL),
      addDropped_(*database_, ADD_DROPPED_SQL),
      oldest_(*database_, OLDEST_SQL),
      remove_(*database_, REMOVE_SQL),
      count_statement_(*database_, COUNT_SQL),
      dropped_(*database_, DROPPED_SQL) {
    session_ = NewId();
    count_ = QueryInt(count_statement_);
}

std::string AnalyticsOutbox::NewId() {
    // 128 random bits in the layout of a version 4 UUID.
    std::uint64_t high = random_();
    std::uint64_t low = random_();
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
    const std::lock_guard lock(mutex_);
    try {
        // An append is committed to the write-ahead log without its own flush: a killed game
        // loses nothing (the log is in the system's cache), a power cut loses at most the events
        // since the log was last flushed, which the next preference write or delivered batch
        // does. It makes an append about 8 times cheaper. The preference store writes on this
        // same thread, so none of its writes runs under the lighter setting.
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

    insert_.BindText(1, NewId());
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
    try {
        while (oldest_.Step()) {
            OutboxEvent event;
            event.seq = oldest_.ColumnInt(0);
            event.id = oldest_.ColumnText(1);
            event.session = oldest_.ColumnText(2);
            event.service = oldest_.ColumnText(3);
            event.kind = oldest_.ColumnText(4);
            event.name = oldest_.ColumnText(5);
            if (!oldest_.ColumnIsNull(6)) {
                event.value = oldest_.ColumnReal(6);
            }
            event.paramsJson = oldest_.ColumnText(7);
            event.timeMicroseconds = oldest_.ColumnInt(8);
            events.push_back(std::move(event));
        }
    } catch (...) {
        oldest_.Reset();
        throw;
    }
    oldest_.Reset();
    return events;
}

void AnalyticsOutbox::Remove(std::span<const std::string> ids) {
    if (ids.empty()) {
        return;
    }
    std::string array = "[";
    for (const std::string& id : ids) {
        if (array.size() > 1) {
            array += ',';
        }
        array += JsonQuoted(id);
    }
    array += ']';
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
