/*
 * Stores sent analytics events as rows of an SQLite file and reads them back as JSON. The
 * constructor opens the file, checks its format version and prepares one insert statement, which
 * each later send binds, steps and resets. A failed open leaves no connection and no statement, so
 * sends become no-ops. The reader opens its own read-only connection and needs no outbox object.
 * The tap is independent of SQLite and wraps another analytics service.
 */
#include "engine/store/analytics_outbox.h"

#include <sqlite3.h>

#include <cmath>
#include <system_error>
#include <utility>

namespace Engine {

namespace {

using Json = nlohmann::ordered_json;

// Stamped into the file as user_version. A file already at this version skips kSchema, so a
// changed table needs a new number here and a step that upgrades old files.
constexpr int kOutboxVersion = 1;
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL,"
    " parameters TEXT NOT NULL,"  // a JSON object, keys in the order they were added
    " time REAL NOT NULL,"        // seconds since the Unix epoch
    " build TEXT NOT NULL)";

double WallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Insertion order is kept because Json is the ordered variant. A repeated name overwrites the
// earlier value in its first position.
Json ParametersJson(const AnalyticsEvent& event) {
    Json parameters = Json::object();
    for (const AnalyticsParameter& parameter : event.parameters) {
        if (const auto* text = std::get_if<std::string>(&parameter.value)) {
            parameters[parameter.name] = *text;
        } else {
            // A value that is not a string must be an int, because std::get throws for anything
            // else.
            parameters[parameter.name] = std::get<int>(parameter.value);
        }
    }
    return parameters;
}

}  // namespace

Json EventJson(const AnalyticsEvent& event, double time, const std::string& build) {
    // Time is rounded to milliseconds here, so 12.34567 becomes 12346 / 1000 = 12.346. The outbox
    // row keeps the clock's unrounded value.
    return Json{{"name", event.name},
                {"parameters", ParametersJson(event)},
                {"time", std::round(time * 1000) / 1000},
                {"build", build}};
}

SqliteAnalyticsOutbox::SqliteAnalyticsOutbox(std::filesystem::path file, std::string build,
                                             std::function<void(const std::string&)> logError,
                                             Clock clock)
    : file_(std::move(file)),
      build_(std::move(build)),
      logError_(std::move(logError)),
      clock_(clock ? std::move(clock) : Clock(WallClock)) {
    if (file_.empty()) {
        Fail("no data folder");
        return;
    }
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        Fail(db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open");
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed. Its error text belongs to it, so the message is taken first.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    // Waits up to 100 ms for another connection's lock before a call gives up as busy.
    sqlite3_busy_timeout(db_, 100);
    // WAL with NORMAL sync: an insert is a short append, so a send never
    // holds up a frame for long; a crash may lose the last events, never
    // progress, which lives elsewhere.
    const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
    // Stays -1 until the version has been read, so the failure message below can tell a foreign
    // format from an SQLite error.
    int version = -1;
    sqlite3_stmt* read = nullptr;
    bool ok = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
              sqlite3_step(read) == SQLITE_ROW;
    if (ok) version = sqlite3_column_int(read, 0);
    // Runs on the failure path too, where read may still be null and finalizing does nothing.
    sqlite3_finalize(read);
    // A new database reports version 0. The table is created before the version is stamped, so a
    // run cut off between the two sees 0 again and repeats the step, which IF NOT EXISTS allows.
    if (ok && version == 0) {
        ok = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
             sqlite3_exec(db_, ("PRAGMA user_version=" + std::to_string(kOutboxVersion)).c_str(),
                          nullptr, nullptr, nullptr) == SQLITE_OK;
    } else if (ok && version != kOutboxVersion) {
        ok = false;
    }
    // Outside data never reaches the SQL text: values are bound.
    ok = ok && sqlite3_prepare_v2(db_,
                                  "INSERT INTO events (name, parameters, time, build) "
                                  "VALUES (?1, ?2, ?3, ?4)",
                                  -1, &insert_, nullptr) == SQLITE_OK;
    if (!ok) {
        // With version 2 in the file this names formats 2 and 1; otherwise it quotes the
        // connection's last error, which must be read before the close below.
        Fail(version > 0 && version != kOutboxVersion
                 ? "the file has outbox format " + std::to_string(version) + ", not " +
                       std::to_string(kOutboxVersion)
                 : std::string(sqlite3_errmsg(db_)));
        sqlite3_finalize(insert_);
        insert_ = nullptr;
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

SqliteAnalyticsOutbox::~SqliteAnalyticsOutbox() {
    sqlite3_finalize(insert_);
    sqlite3_close_v2(db_);
}

// The flag is shared by opening and sending and is never cleared, so one object logs at most one
// line in its life.
void SqliteAnalyticsOutbox::Fail(const std::string& what) {
    if (reported_) return;
    reported_ = true;
    if (logError_) {
        logError_("Analytics outbox " + file_.string() + ": " + what +
                  "; analytics events are not kept (progress is not affected)");
    }
}

void SqliteAnalyticsOutbox::SendCustomEvent(const AnalyticsEvent& event) {
    // A null statement means the constructor failed and has already reported it.
    if (insert_ == nullptr) return;
    const std::string name = event.name;
    const std::string parameters = ParametersJson(event).dump();
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text. Parameters are numbered from 1,
    // in the order of the INSERT's column list.
    sqlite3_bind_text(insert_, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 2, parameters.c_str(), static_cast<int>(parameters.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_double(insert_, 3, clock_());
    sqlite3_bind_text(insert_, 4, build_.c_str(), static_cast<int>(build_.size()),
                      SQLITE_TRANSIENT);
    const int rc = sqlite3_step(insert_);
    // The statement must be reset before it can be bound again. The result code was saved first,
    // and the message below is built from that code. The statement survives a failure, so the next
    // event is tried as usual.
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    if (rc != SQLITE_DONE) Fail(std::string("an event was lost: ") + sqlite3_errstr(rc));
}

std::optional<std::string> ReadAnalyticsOutbox(const std::filesystem::path& file,
                                               std::vector<Json>& rows) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::string why = db != nullptr ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close_v2(db);
        return file.string() + ": " + why;
    }
    sqlite3_stmt* select = nullptr;
    std::optional<std::string> failure;
    if (sqlite3_prepare_v2(db, "SELECT id, name, parameters, time, build FROM events ORDER BY id",
                           -1, &select, nullptr) != SQLITE_OK) {
        failure = file.string() + " is not an analytics outbox: " + sqlite3_errmsg(db);
    }
    int rc = SQLITE_DONE;
    while (!failure && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        // Turns a NULL column into an empty string, since building a std::string from a null
        // pointer is not allowed.
        const auto text = [select](int column) {
            const unsigned char* value = sqlite3_column_text(select, column);
            return value != nullptr ? std::string(reinterpret_cast<const char*>(value))
                                    : std::string();
        };
        // Parsing without exceptions marks bad text as discarded. Valid JSON of another kind, such
        // as [1], is refused as well. Rows added before the bad one stay in the caller's vector.
        Json parameters = Json::parse(text(2), nullptr, false);
        if (parameters.is_discarded() || !parameters.is_object()) {
            failure = file.string() + ": event " + std::to_string(sqlite3_column_int64(select, 0)) +
                      " has parameters that are not a JSON object";
            break;
        }
        rows.push_back(Json{{"id", sqlite3_column_int64(select, 0)},
                            {"name", text(1)},
                            {"parameters", std::move(parameters)},
                            {"time", sqlite3_column_double(select, 3)},
                            {"build", text(4)}});
    }
    // SQLITE_DONE is the normal end of the rows; any other code means reading stopped early.
    if (!failure && rc != SQLITE_DONE) failure = file.string() + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    return failure;
}

// The copy is recorded even when there is no inner service.
void AnalyticsTap::SendCustomEvent(const AnalyticsEvent& event) {
    sent_.push_back(event);
    if (inner_) inner_->SendCustomEvent(event);
}

// Leaves an empty list behind, so each event is handed out once.
std::vector<AnalyticsEvent> AnalyticsTap::TakeSent() { return std::exchange(sent_, {}); }

}  // namespace Engine
