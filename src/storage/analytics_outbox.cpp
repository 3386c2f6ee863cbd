/*
 * Keeps analytics events in an SQLite table until they are delivered, with a cap that gives up the
 * oldest first. Record appends an event and tells the listener how many are waiting; the delivery
 * side reads a batch with Oldest, which leaves the rows in place, and then takes them out with
 * Remove or sets them aside with Reject. mutex_ guards the prepared statements and the counts,
 * while the database's write lock keeps other writers out. Where both are needed mutex_ is taken
 * first, and that order must be kept to avoid a deadlock.
 */
#include "storage/analytics_outbox.h"

#include <utility>

#include "platform/json_text.h"

namespace telvanor {

namespace {

// The statements that never change what they do, with a transaction around the rare trim.
constexpr std::string_view INSERT_SQL =
    "INSERT INTO outbox_event (id, session, service, kind, name, value, params, time) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr std::string_view TRIM_SQL =
    "DELETE FROM outbox_event WHERE seq IN (SELECT seq FROM outbox_event ORDER BY seq LIMIT ?1)";
// An UPDATE changes existing rows only, so the 'dropped' row must already be in outbox_counter.
constexpr std::string_view ADD_DROPPED_SQL =
    "UPDATE outbox_counter SET value = value + ?1 WHERE name = 'dropped'";
constexpr std::string_view OLDEST_SQL =
    "SELECT seq, id, session, service, kind, name, value, params, time FROM outbox_event "
    "ORDER BY seq LIMIT ?1";
// One statement, so that it is its own transaction even while the game's thread writes too.
constexpr std::string_view REMOVE_SQL =
    "DELETE FROM outbox_event WHERE id IN (SELECT value FROM json_each(?1))";
// Copies the events with their seq, so the rejected ones keep their recording order, and puts the
// status, ?2, in the last column. OR IGNORE skips a row that would break a uniqueness constraint
// instead of failing the whole batch.
constexpr std::string_view REJECT_SQL =
    "INSERT OR IGNORE INTO outbox_rejected "
    "(seq, id, session, service, kind, name, value, params, time, status) "
    "SELECT seq, id, session, service, kind, name, value, params, time, ?2 FROM outbox_event "
    "WHERE id IN (SELECT value FROM json_each(?1))";
// Sorts newest first, passes over ?1 rows and deletes the rest. SQLite takes OFFSET only after a
// LIMIT, and -1 means no limit. With 102 rows and ?1 = 100, the two lowest seq go.
constexpr std::string_view TRIM_REJECTED_SQL =
    "DELETE FROM outbox_rejected WHERE seq IN (SELECT seq FROM outbox_rejected ORDER BY seq DESC "
    "LIMIT -1 OFFSET ?1)";
// The first nine columns must stay in the order EventOfRow reads; the status follows at index 9.
constexpr std::string_view REJECTED_SQL =
    "SELECT seq, id, session, service, kind, name, value, params, time, status "
    "FROM outbox_rejected ORDER BY seq";
constexpr std::string_view REJECTED_COUNT_SQL = "SELECT count(*) FROM outbox_rejected";
constexpr std::string_view COUNT_SQL = "SELECT count(*) FROM outbox_event";
constexpr std::string_view DROPPED_SQL = "SELECT value FROM outbox_counter WHERE name = 'dropped'";

// Gives 0 when there is no row. The value is read before Reset, which ends the row and readies the
// statement for its next run.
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
    // SQLite reads a NULL as 0.0, so without this check an event with no value would look like one
    // whose value is 0.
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
    // Passing one array as one parameter lets a single prepared statement take a batch of any
    // size: the ids a and b become ["a","b"]. A size above 1 means an id already follows the
    // bracket, so a comma is due.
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

// The statements are prepared on *database_, as the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so database_ must be declared ahead of them.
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
    // Includes events left in the table by earlier runs, so it can start above the cap; trimming
    // waits for the next Append.
    count_ = QueryInt(count_statement_);
}

// The count is copied under mutex_ and the listener runs after that lock is released, so it may
// call Count or Oldest. It must not call Record or SetAppendListener, which need listenerMutex_,
// still held here. The listener is also called when the append failed.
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

// Takes the lock that Record holds during the call, so once this returns the former listener is
// neither running nor called again. An empty function turns the notice off.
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
            // Full flushing must be back before the exception leaves and the write lock is
            // released, since later writes use the same connection.
            database_->Execute("PRAGMA synchronous = FULL");
            throw;
        }
        database_->Execute("PRAGMA synchronous = FULL");
    } catch (const StorageError&) {
        ++appendFailures_;
    }
}

void AnalyticsOutbox::Append(const ServiceCall& call) {
    // The time is taken when the call is recorded, so a late delivery does not shift it.
    const OutboxEvent event =
        EventOfCall(call, session_, clock_.UtcNow().time_since_epoch().count());
    insert_.BindText(1, event.id);
    insert_.BindText(2, event.session);
    insert_.BindText(3, event.service);
    insert_.BindText(4, event.kind);
    insert_.BindText(5, event.name);
    if (event.value) {
        insert_.BindReal(6, *event.value);
    }
    insert_.BindText(7, event.paramsJson);
    insert_.BindInt(8, event.timeMicroseconds);
    try {
        insert_.Step();
    } catch (...) {
        insert_.Reset();
        throw;
    }
    insert_.Reset();
    ++count_;

    // The excess can be more than one: with a cap of 100 and 150 events found at opening, the next
    // append makes 151, and 51 are trimmed and added to the dropped counter. RecordLocked already
    // holds the write lock, so this relies on the same thread being able to take it twice.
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
        // Set only after the COMMIT. If the trim fails, count_ stays above the cap and the next
        // append trims the larger excess.
        count_ = static_cast<std::int64_t>(cap_);
    }
}

// Reads without removing, so a second call returns the same events until Remove, Reject or a trim
// takes them out.
std::vector<OutboxEvent> AnalyticsOutbox::Oldest(std::size_t count) {
    const std::lock_guard lock(mutex_);
    std::vector<OutboxEvent> events;
    oldest_.BindInt(1, static_cast<std::int64_t>(count));
    // Resets on a throw as well; SQLite refuses to bind to a statement that is still partway
    // through its rows.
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

// Moves events to the rejected table in one transaction, so a failure cannot leave them in both
// tables or in neither. The copy must come before the removal, as it reads the rows from
// outbox_event. The last step keeps the newest cap_ rejected events; those it deletes are not
// added to the dropped counter.
void AnalyticsOutbox::Reject(std::span<const std::string> ids, int status) {
    if (ids.empty()) {
        return;
    }
    const std::string array = JsonArrayOf(ids);
    const std::lock_guard lock(mutex_);
    const auto writes = database_->LockWrites();
    // Stands outside the try, since a BEGIN that fails leaves no transaction to roll back.
    database_->Execute("BEGIN");
    try {
        {
            // Each statement has its own block so that it is reset before the next step, and
            // before the COMMIT or ROLLBACK.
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
    // Counted afresh rather than reduced by ids.size(), because some of the ids may already have
    // been trimmed.
    count_ = QueryInt(count_statement_);
}

std::int64_t AnalyticsOutbox::Count() {
    const std::lock_guard lock(mutex_);
    return count_;
}

// Read from the database, so it includes drops from earlier runs, unlike the append failures,
// which are counted in memory.
std::int64_t AnalyticsOutbox::Dropped() {
    const std::lock_guard lock(mutex_);
    return QueryInt(dropped_);
}

std::int64_t AnalyticsOutbox::AppendFailures() const {
    const std::lock_guard lock(mutex_);
    return appendFailures_;
}

}  // namespace telvanor
