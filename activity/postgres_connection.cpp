// Connecting to the server of a schedule, the session settings, the layout of
// a schedule (its check and its creation), and failures in plain words.
#include "activity/postgres_connection.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "activity/store_name.h"

namespace orviks::pg {

namespace {

// Used for both password checks in connect, before and after libpq has parsed the URI.
constexpr const char* kPasswordRefusal =
    "a password does not belong in the data file name, where it would show: put it in "
    "~/.pgpass (or the file PGPASSFILE names), or in a service file (PGSERVICE)";

// libpq's words on one line: its messages run over several lines.
std::string one_line(const char* message) {
    // A null message becomes an empty string; trailing line ends and blanks go first, so the loop
    // below never leaves a space at the end for them.
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            while (i + 1 < text.size() && (text[i + 1] == '\t' || text[i + 1] == ' ')) ++i;
            // A line end and the indentation after it become one space: "failed\n\tIs it running?"
            // gives "failed Is it running?".
            line += ' ';
        } else {
            line += text[i];
        }
    }
    return line;
}

// PQconninfoParse allocates the whole array, strings included, and only PQconninfoFree releases it
// properly.
struct OptionsFreer {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsFreer>;

struct MessageFreer {
    void operator()(char* message) const { PQfreemem(message); }
};

// The value the URI gives a connection parameter, or nullptr.
const char* option_value(const PQconninfoOption* options, const char* keyword) {
    // The array ends at an entry with a null keyword, so `options` itself must not be null. The
    // value returned belongs to the array and lives no longer than it does; it is null too for a
    // known parameter that the URI does not set.
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option)
        if (std::strcmp(option->keyword, keyword) == 0) return option->val;
    return nullptr;
}

// A default of ours for a connection parameter applies only where nothing
// else names it: not the URI, not its environment variable, not a service.
struct OurDefault {
    const char* keyword;
    const char* environment;
    const char* value;
};
// With no sslmode in the URI, no PGSSLMODE and no service, the connection uses verify-full;
// sslmode=require in the URI keeps require.
constexpr OurDefault kOurDefaults[] = {
    {"sslmode", "PGSSLMODE", "verify-full"},
    {"connect_timeout", "PGCONNECT_TIMEOUT", "10"},
};

bool set_elsewhere(const PQconninfoOption* options, const OurDefault& setting) {
    const char* environment = std::getenv(setting.environment);
    // A service holds back all our defaults, whatever it sets, because its file is not read here.
    const bool service = option_value(options, "service") != nullptr || std::getenv("PGSERVICE") != nullptr;
    // An environment variable that is set but empty counts as not set.
    return option_value(options, setting.keyword) != nullptr || (environment && *environment) || service;
}

// The version of the layout, kept in the mark.
constexpr int64_t kLayoutVersion = 1;

// These functions give null for a name that does not exist, where naming the table directly would
// raise an error and abort a transaction in progress.
constexpr const char* kProbeSql =
    "SELECT pg_catalog.to_regnamespace('orviks') IS NOT NULL,"
    " pg_catalog.to_regclass('orviks.layout') IS NOT NULL";
constexpr const char* kMarkSql = "SELECT what, version::bigint FROM orviks.layout";
// Every creator of a layout takes this lock (the letters ORVK) first.
constexpr const char* kCreatorLockSql = "SELECT pg_catalog.pg_advisory_xact_lock(1330796107)";

// What the mark says; the one row of orviks.layout.
constexpr const char* kMarkText = "ORVIKS activity schedule";

// Run in this order by create_layout, as later statements need the schema and tables of earlier
// ones. Keys are bytea, so they compare byte by byte whatever the database's collation, and each
// index adds the write order to order equal values. The CHECK on the primary key only_row holds
// schedule_identifier to one row at most.
constexpr const char* kCreateLayout[] = {
    "CREATE SCHEMA orviks",
    "CREATE TABLE orviks.layout (what text NOT NULL, version integer NOT NULL)",
    "CREATE TABLE orviks.activity ("
    " record_key bytea PRIMARY KEY,"
    " activity_name bytea NOT NULL, name_order bigint NOT NULL,"
    " assigned_to bytea NOT NULL, assignee_order bigint NOT NULL,"
    " location bytea NOT NULL, location_order bigint NOT NULL,"
    " record bytea NOT NULL)",
    "CREATE INDEX activity_by_name ON orviks.activity (activity_name, name_order)",
    "CREATE INDEX activity_by_assignee ON orviks.activity (assigned_to, assignee_order)",
    "CREATE INDEX activity_by_location ON orviks.activity (location, location_order)",
    "CREATE TABLE orviks.write_counter (last_order bigint NOT NULL)",
    "INSERT INTO orviks.write_counter (last_order) VALUES (0)",
    "CREATE TABLE orviks.schedule_identifier ("
    " only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row), identifier bytea NOT NULL)",
};

// The cast makes the parameter a bigint, like kLayoutVersion; the server narrows it to the integer
// column.
constexpr const char* kMarkInsertSql = "INSERT INTO orviks.layout (what, version) VALUES ($1, $2::bigint)";

// With an empty search_path only pg_catalog is searched for unqualified names, so our statements
// must write out the orviks schema. The false makes the setting last for the session, not just the
// transaction. The lock timeout is what failure reports as 55P03.
constexpr const char* kSessionSql[] = {
    "SELECT pg_catalog.set_config('search_path', '', false)",
    "SET lock_timeout = '5s'",
};
// Sets the default for transactions begun later; it does not change one already open.
constexpr const char* kReadOnlySessionSql = "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY";

}  // namespace

// Builds the list in the order libpq needs: when a keyword comes twice, the later value wins. A
// URI that does not parse still gets a list, without our defaults; connect has refused it before
// that.
std::vector<std::pair<std::string, std::string>> connection_parameters(const std::string& uri) {
    std::vector<std::pair<std::string, std::string>> parameters;
    char* raw_message = nullptr;
    const Options options(PQconninfoParse(uri.c_str(), &raw_message));
    const std::unique_ptr<char, MessageFreer> message(raw_message);
    if (options)
        for (const OurDefault& setting : kOurDefaults)
            if (!set_elsewhere(options.get(), setting)) parameters.emplace_back(setting.keyword, setting.value);
    // A fallback gives way to an application name from the URI or from PGAPPNAME.
    parameters.emplace_back("fallback_application_name", "orviks");
    // Stands last so that what the URI sets overrides the entries before it; libpq expands it as a
    // URI because connect asks for that.
    parameters.emplace_back("dbname", uri);
    return parameters;
}

FileStatus connect(const std::string& uri, Connection& connection) {
    // Dropped first, so that after any refusal below the caller holds no connection, not the
    // earlier one.
    connection.reset();
    // Comes before the parse, whose error messages can quote parts of the URI.
    if (uri_carries_password(uri)) return make_status("37", kPasswordRefusal);
    char* raw_message = nullptr;
    const Options options(PQconninfoParse(uri.c_str(), &raw_message));
    const std::unique_ptr<char, MessageFreer> message(raw_message);
    if (!options) return make_status("37", "not a connection URI libpq takes: " + one_line(raw_message));
    // Looks at what libpq itself understood, so a password given as a query parameter is refused
    // as well.
    if (option_value(options.get(), "password") != nullptr) return make_status("37", kPasswordRefusal);

    // Must outlive the connect call: the arrays below hold pointers into these strings, which is
    // also why the loop binds by reference.
    const std::vector<std::pair<std::string, std::string>> parameters = connection_parameters(uri);
    std::vector<const char*> keywords, values;
    for (const auto& [keyword, value] : parameters) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    // libpq takes no count; a null keyword ends the list.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 has dbname expanded as a connection string. The call waits until the connection
    // stands or has failed, and returns null only when memory runs out; other failures come back
    // as an object with a bad status.
    connection.reset(PQconnectdbParams(keywords.data(), values.data(), 1));
    if (!connection) return make_status("37", "cannot connect to the server: out of memory");
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        // Copied before the reset, since the message belongs to the connection.
        const std::string why = one_line(PQerrorMessage(connection.get()));
        connection.reset();
        return make_status("37", "cannot connect to the server: " + why);
    }
    return make_status("00");
}

FileStatus set_up_session(PGconn* connection, bool read_only) {
    for (const char* sql : kSessionSql) {
        const Result result = run(connection, sql);
        if (!succeeded(result)) return failure("cannot be opened", connection, result.get());
    }
    if (read_only) {
        const Result result = run(connection, kReadOnlySessionSql);
        if (!succeeded(result)) return failure("cannot be opened", connection, result.get());
    }
    return make_status("00");
}

// The status is "00" for missing and ours, and an error for foreign. Foreign also covers a check
// that could not be made, such as on a lost connection, so the status tells the cause.
Layout check_layout(PGconn* connection, FileStatus& status) {
    status = make_status("00");
    const Result probe = run(connection, kProbeSql);
    if (!succeeded(probe) || row_count(probe) != 1) {
        status = failure("cannot be read", connection, probe.get());
        return Layout::foreign;
    }
    const bool schema = bool_at(probe, 0, 0), mark = bool_at(probe, 0, 1);
    // The one result on which create_layout goes on to create anything.
    if (!schema) return Layout::missing;
    const FileStatus not_ours = make_status(
        "39", "the schema orviks in this database is not an ORVIKS schedule (it lacks our mark); it is left "
              "as it is");
    if (!mark) {
        status = not_ours;
        return Layout::foreign;
    }
    const Result read = run(connection, kMarkSql);
    if (!succeeded(read)) {
        // A table named layout with other columns makes the query fail too, and that means a
        // foreign schema; a lost connection says nothing about the schema, so it is told apart
        // first.
        if (connection_lost(connection)) {
            status = failure("cannot be read", connection, read.get());
            return Layout::foreign;
        }
        status = not_ours;
        return Layout::foreign;
    }
    if (row_count(read) != 1 || bytes_at(read, 0, 0) != kMarkText) {
        status = not_ours;
        return Layout::foreign;
    }
    const int64_t version = int64_at(read, 0, 1);
    // Only the exact version passes; a lower one is refused like a higher one, and nothing is
    // converted.
    if (version != kLayoutVersion) {
        status = make_status("39", "a schedule of another layout version (" + std::to_string(version) + ")");
        return Layout::foreign;
    }
    return Layout::ours;
}

// Needs an open transaction of the caller's: the lock lasts until the transaction ends, and
// nothing here begins, commits or rolls back. After a failure midway the caller's rollback is what
// removes the statements already run.
FileStatus create_layout(PGconn* connection) {
    const Result locked = run(connection, kCreatorLockSql);
    if (!succeeded(locked)) return failure("cannot be set up", connection, locked.get());
    FileStatus status;
    // Checked under the lock, because another creator may have finished while this one waited. Its
    // layout then reads as ours and the status returned is "00", with nothing created twice.
    const Layout layout = check_layout(connection, status);
    if (layout != Layout::missing) return status;
    for (const char* sql : kCreateLayout) {
        const Result result = run(connection, sql);
        if (!succeeded(result)) return failure("cannot be set up", connection, result.get());
    }
    // check_layout knows a schedule by this row; a schema without it is refused as foreign.
    const Result marked = run(connection, kMarkInsertSql, Parameters().bytes(kMarkText).int64(kLayoutVersion));
    if (!succeeded(marked)) return failure("cannot be set up", connection, marked.get());
    return make_status("00");
}

// A null connection counts as lost, so failure can be called without one.
bool connection_lost(PGconn* connection) { return connection == nullptr || PQstatus(connection) == CONNECTION_BAD; }

FileStatus failure(const std::string& what, PGconn* connection, const PGresult* result) {
    // Tested first, so that the code below can rely on a connection that is not null.
    if (connection_lost(connection))
        return make_status("30", what + ": the connection to the server was lost (" +
                                     one_line(connection ? PQerrorMessage(connection) : "no connection") + ")");
    // The primary message leaves out the server's detail and hint. Without a result, or with one
    // that carries no error field, the connection's own message stands in.
    const char* message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (message == nullptr) message = PQerrorMessage(connection);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // 55P03 is PostgreSQL's lock_not_available, raised when lock_timeout runs out; the 5 seconds
    // in the text must match the setting in kSessionSql.
    if (state && std::strcmp(state, "55P03") == 0)
        return make_status("30", what + ": another program holds it (waited 5 seconds)");
    return make_status("30", what + ": " + one_line(message));
}

}  // namespace orviks::pg
