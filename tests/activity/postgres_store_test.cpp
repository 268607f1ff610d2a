// The store on PostgreSQL beyond the rules both engines share: how a name
// becomes a connection (a password never shows, sslmode verify-full by
// default), the layout that is ours and nothing else (a schema of our name
// without our mark is left untouched, a read never creates anything, a
// refused import leaves nothing), keys ordered byte by byte in a database
// whose collation does not, the schedule identifier, and a connection lost
// between and during calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "activity/postgres_connection.h"
#include "activity/postgres_store.h"
#include "activity/record_file.h"
#include "activity/store_name.h"
#include "activity/test_hooks.h"
#include "reports/daily_report.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/postgres_test_support.h"

namespace orviks {
namespace {

using test::bytes_of;
using test::key_of;
using test::make_record;
using test::ScratchDatabase;
using test::ScratchDirectory;
using test::stored_keys;
using test::TlsTestServer;
using test::write_bytes;

std::string code_of(const FileStatus& status) { return std::string(status.code, 2) + " " + status.detail; }

// ---- names ------------------------------------------------------------------

struct NameCase {
    const char* name;
    bool server;
    bool password;
    const char* shown;
};

TEST(PostgresName, ServerNamesPasswordsAndWhatIsShown) {
    const NameCase cases[] = {
        {"ORVIKS.DAT", false, false, "ORVIKS.DAT"},
        {"postgresql:x.dat", false, false, "postgresql:x.dat"},
        {"./postgresql://office/orviks", false, false, "./postgresql://office/orviks"},
        {"postgresql://planner@office-server/orviks", true, false, "postgresql://planner@office-server/orviks"},
        {"postgres://office/orviks?sslmode=require", true, false, "postgres://office/orviks?sslmode=require"},
        {"postgresql://", true, false, "postgresql://"},
        {"postgresql://planner:secret@office/orviks", true, true, "postgresql://planner@office/orviks"},
        {"postgresql://:secret@office/orviks", true, true, "postgresql://@office/orviks"},
        {"postgresql://office/orviks?password=secret", true, true, "postgresql://office/orviks"},
        {"postgresql://office/orviks?sslmode=disable&password=secret&application_name=x", true, true,
         "postgresql://office/orviks?sslmode=disable&application_name=x"},
        {"postgresql://office/orviks?pass%77ord=secret", true, true, "postgresql://office/orviks"},
        // A ':' after the first '/' is not in the user part.
        {"postgresql://office/db:name", true, false, "postgresql://office/db:name"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names_server(c.name), c.server);
        if (c.server) {
            EXPECT_EQ(uri_carries_password(c.name), c.password);
        }
        EXPECT_EQ(display_name(c.name), c.shown);
        EXPECT_EQ(display_name(c.name).find("secret"), std::string::npos);
    }
}

TEST(PostgresName, AUriWithAPasswordIsRefusedSayingWherePasswordsGo) {
    for (const char* uri : {"postgresql://planner:secret@localhost/orviks",
                            "postgresql:///orviks?host=/tmp&password=secret"}) {
        PostgresStore store;
        const FileStatus status = store.open(uri, OpenMode::read_only);
        EXPECT_TRUE(status.failed()) << uri;
        const std::string message = describe_failure(uri, status);
        EXPECT_NE(message.find("~/.pgpass"), std::string::npos) << message;
        EXPECT_NE(message.find("PGPASSFILE"), std::string::npos) << message;
        EXPECT_NE(message.find("service file"), std::string::npos) << message;
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
        EXPECT_EQ(store.file_name().find("secret"), std::string::npos) << store.file_name();
        EXPECT_FALSE(store.is_open());
    }
    // The commands' messages hide it too.
    ScratchDirectory directory;
    const TransferResult exported =
        export_record_file(directory.file("out.rec"), "postgresql://planner:secret@localhost/orviks");
    EXPECT_FALSE(exported.ok);
    EXPECT_EQ(exported.message.find("secret"), std::string::npos) << exported.message;
    EXPECT_NE(exported.message.find("postgresql://planner@localhost/orviks"), std::string::npos);
}

// Sets an environment variable while it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::optional<std::string> parameter(const std::string& uri, const std::string& keyword) {
    for (const auto& [name, value] : pg::connection_parameters(uri))
        if (name == keyword) return value;
    return std::nullopt;
}

TEST(PostgresName, SslModeIsVerifyFullUnlessTheUriTheEnvironmentOrAServiceSaysOtherwise) {
    const ScopedVariable no_mode("PGSSLMODE", nullptr), no_service("PGSERVICE", nullptr);
    EXPECT_EQ(parameter("postgresql://office/orviks", "sslmode"), "verify-full");
    EXPECT_EQ(parameter("postgresql://office/orviks", "connect_timeout"), "10");
    EXPECT_EQ(parameter("postgresql://office/orviks?sslmode=disable", "sslmode"), std::nullopt)
        << "the URI's own sslmode stands";
    EXPECT_EQ(parameter("postgresql://office/orviks?connect_timeout=3", "connect_timeout"), std::nullopt);
    EXPECT_EQ(parameter("postgresql:///?service=office", "sslmode"), std::nullopt) << "the service file says";
    EXPECT_EQ(parameter("postgresql://office/orviks", "dbname"), "postgresql://office/orviks");
    {
        const ScopedVariable mode("PGSSLMODE", "require");
        EXPECT_EQ(parameter("postgresql://office/orviks", "sslmode"), std::nullopt);
    }
    {
        const ScopedVariable service("PGSERVICE", "office");
        EXPECT_EQ(parameter("postgresql://office/orviks", "sslmode"), std::nullopt);
    }
    // The dbname, which carries the URI, comes last: its parameters win.
    EXPECT_EQ(pg::connection_parameters("postgresql://office/orviks").back().first, "dbname");
}

// Against a real server on a TCP port with TLS, whose certificate names
// another host: without a root certificate nothing connects, with one the
// host name is checked too (verify-full, not verify-ca), and the URI's own
// sslmode stands.
TEST(PostgresName, ATcpHostIsVerifiedInFullUnlessTheUriSaysOtherwise) {
    const TlsTestServer server;
    ScratchDirectory home;  // no ~/.postgresql/root.crt
    const ScopedVariable no_mode("PGSSLMODE", nullptr), no_service("PGSERVICE", nullptr),
        no_host("PGHOST", nullptr), no_home_root("PGSSLROOTCERT", nullptr), own_home("HOME", home.file("").c_str());
    const std::string uri = "postgresql://127.0.0.1:" + std::to_string(server.port()) + "/postgres";
    const std::string root = server.root_certificate();
    struct Case {
        const char* name;
        std::string uri;
        const char* root_certificate;
        const char* refusal;  // null: it connects
    };
    const Case cases[] = {
        {"no root certificate", uri, nullptr, "root certificate file"},
        {"a root certificate, another host name", uri, root.c_str(), "does not match host name \"127.0.0.1\""},
        {"the URI asks for verify-ca", uri + "?sslmode=verify-ca", root.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        const ScopedVariable root_certificate("PGSSLROOTCERT", c.root_certificate);
        PostgresStore store;
        const FileStatus status = store.open(c.uri, OpenMode::read_write);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(status.ok()) << c.name << ": " << status.detail;
        } else {
            EXPECT_EQ(std::string(status.code, 2), "37") << c.name;
            EXPECT_NE(status.detail.find(c.refusal), std::string::npos) << c.name << ": " << status.detail;
        }
    }
}

TEST(PostgresName, AServerThatIsDownGivesAClearFailure) {
    ScratchDirectory directory;  // a socket directory with no server in it
    const std::string uri = "postgresql:///orviks?host=" + directory.file("");
    PostgresStore store;
    const FileStatus status = store.open(uri, OpenMode::read_write);
    EXPECT_TRUE(status.failed());
    EXPECT_NE(status.detail.find("cannot connect to the server"), std::string::npos) << status.detail;
    EXPECT_EQ(status.detail.find('\n'), std::string::npos) << "one line";
    EXPECT_FALSE(store.is_open());
}

// ---- the layout --------------------------------------------------------------

// Whether the database has the schema orviks.
bool has_schema(const ScratchDatabase& database) {
    return database.run("SELECT count(*) FROM pg_namespace WHERE nspname = 'orviks'") == "1";
}

TEST(PostgresLayout, AReadOnlyOpenOfADatabaseWithoutAScheduleFindsNoneAndCreatesNothing) {
    const ScratchDatabase database;
    PostgresStore store;
    const FileStatus status = store.open(database.uri(), OpenMode::read_only);
    EXPECT_TRUE(status.no_such_file()) << code_of(status);
    EXPECT_FALSE(has_schema(database));
    ScratchDirectory directory;
    EXPECT_FALSE(export_record_file(directory.file("out.rec"), database.uri()).ok);
    EXPECT_FALSE(has_schema(database));
}

TEST(PostgresLayout, AReadWriteOpenCreatesTheMarkedLayoutOnce) {
    const ScratchDatabase database;
    PostgresStore first, second;
    ASSERT_TRUE(first.open(database.uri(), OpenMode::read_write).ok());
    EXPECT_TRUE(first.created_file());
    EXPECT_EQ(database.run("SELECT what || ' ' || version FROM orviks.layout"), "ORVIKS activity schedule 1");
    ASSERT_TRUE(second.open(database.uri(), OpenMode::read_write).ok());
    EXPECT_FALSE(second.created_file());
    ASSERT_TRUE(first.write(make_record("10000000", "A")).ok());
    ActivityRecord record;
    ASSERT_TRUE(second.read_next(record).ok());
    EXPECT_EQ(key_of(record), "10000000");
}

TEST(PostgresLayout, ASchemaOfOurNameWithoutOurMarkIsRefusedAndLeftUntouched) {
    const ScratchDatabase database;
    database.run("CREATE SCHEMA orviks");
    database.run("CREATE TABLE orviks.activity (anything text)");
    database.run("INSERT INTO orviks.activity VALUES ('theirs')");
    for (const OpenMode mode : {OpenMode::read_write, OpenMode::read_write_existing, OpenMode::read_only}) {
        PostgresStore store;
        const FileStatus status = store.open(database.uri(), mode);
        EXPECT_EQ(std::string(status.code, 2), "39") << status.detail;
        EXPECT_NE(status.detail.find("left as it is"), std::string::npos) << status.detail;
    }
    ScratchDirectory directory;
    write_bytes(directory.file("in.rec"), bytes_of({make_record("10000000", "A")}));
    EXPECT_FALSE(import_record_file(directory.file("in.rec"), database.uri()).ok);
    EXPECT_EQ(database.run("SELECT string_agg(tablename, ',') FROM pg_tables WHERE schemaname = 'orviks'"),
              "activity");
    EXPECT_EQ(database.run("SELECT anything FROM orviks.activity"), "theirs");

    // A mark of another layout version is refused too.
    const ScratchDatabase later;
    {
        PostgresStore store;
        ASSERT_TRUE(store.open(later.uri(), OpenMode::read_write).ok());
    }
    later.run("UPDATE orviks.layout SET version = 2");
    PostgresStore store;
    const FileStatus status = store.open(later.uri(), OpenMode::read_only);
    EXPECT_EQ(std::string(status.code, 2), "39");
    EXPECT_NE(status.detail.find("version (2)"), std::string::npos) << status.detail;
}

TEST(PostgresLayout, AnImportIntoADatabaseWithoutAScheduleMakesItOnlyWhenTheImportSucceeds) {
    const ScratchDatabase database;
    ScratchDirectory directory;
    const std::string refused = directory.file("refused.rec");
    write_bytes(refused, bytes_of({make_record("10000000", "A"), make_record("20000000", "B"),
                                   make_record("10000000", "C")}));
    TransferResult result = import_record_file(refused, database.uri());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("record 3, key \"10000000\": the same record_key as record 1"),
              std::string::npos)
        << result.message;
    EXPECT_FALSE(has_schema(database)) << "a refused import leaves nothing";

    write_bytes(directory.file("good.rec"), bytes_of({make_record("20000000", "B"), make_record("10000000", "A")}));
    result = import_record_file(directory.file("good.rec"), database.uri());
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(stored_keys(database.uri()), (std::vector<std::string>{"10000000", "20000000"}));

    write_bytes(directory.file("again.rec"), bytes_of({make_record("30000000", "C"), make_record("20000000", "B")}));
    result = import_record_file(directory.file("again.rec"), database.uri());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("record 2, key \"20000000\": the record_key is already in " + database.uri()),
              std::string::npos)
        << result.message;
    EXPECT_EQ(stored_keys(database.uri()), (std::vector<std::string>{"10000000", "20000000"}));
}

// ---- bytes --------------------------------------------------------------------

TEST(PostgresBytes, KeysOrderByteByByteAndCodePageLettersSurviveInAnyCollation) {
    const ScratchDatabase database;  // UTF8 with an ICU collation, where 'a' sorts before 'B'
    PostgresStore store;
    ASSERT_TRUE(store.open(database.uri(), OpenMode::read_write).ok());
    // Code page 437: 0x81 u umlaut, 0xE1 sharp s, 0x9C pound sign.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"10000000", "a"}, {"20000000", "\x81" "ber"}, {"30000000", "B"}, {"40000000", "Stra\xe1" "e"},
        {"50000000", "\x9c" "5"}, {"60000000", "b"}};
    for (const auto& [key, name] : rows) {
        ActivityRecord record = make_record(key, name);
        // Every byte value somewhere in the record.
        for (size_t i = 0; i < sizeof record.description; ++i)
            record.description[i] = static_cast<char>((i * 3 + key[0]) % 256);
        record.week_of_year_flags[0] = 0;
        ASSERT_TRUE(store.write(record).ok());
        ActivityRecord back = make_record(key);
        ASSERT_TRUE(store.read_by_key(back.key_text(), back).ok());
        EXPECT_EQ(0, std::memcmp(back.bytes(), record.bytes(), ActivityRecord::kSize)) << key;
    }
    ActivityRecord zeros;
    std::memset(zeros.bytes(), 0, ActivityRecord::kSize);
    ASSERT_TRUE(store.start_greater(kActivityNameKey, key_field(zeros, kActivityNameKey)).ok());
    std::vector<std::string> order;
    ActivityRecord record;
    while (store.read_next(record).ok()) order.push_back(key_of(record));
    // B S a b 0x81 0x9C
    EXPECT_EQ(order, (std::vector<std::string>{"30000000", "40000000", "10000000", "60000000", "20000000",
                                               "50000000"}));
    std::vector<std::string> values;
    ASSERT_TRUE(store.distinct_values(kActivityNameKey, "", Toward::earlier, 2, values).ok());
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].substr(0, 2), "\x9c" "5");
    EXPECT_EQ(values[1].substr(0, 4), "\x81" "ber");
}

// ---- the schedule identifier -----------------------------------------------------

TEST(PostgresScheduleIdentifier, TheFirstIdentifierKeptStaysAndAReadOnlyOpenKeepsNone) {
    const ScratchDatabase database;
    {
        PostgresStore store;
        ASSERT_TRUE(store.open(database.uri(), OpenMode::read_write).ok());
        std::string identifier = "stale";
        ASSERT_TRUE(store.read_schedule_identifier(identifier).ok());
        EXPECT_EQ(identifier, "");
        identifier = "first-identifier";
        ASSERT_TRUE(store.keep_schedule_identifier(identifier).ok());
        EXPECT_EQ(identifier, "first-identifier");
        identifier = "second-identifier";
        ASSERT_TRUE(store.keep_schedule_identifier(identifier).ok());
        EXPECT_EQ(identifier, "first-identifier") << "the one kept earlier comes back";
    }
    PostgresStore reader;
    ASSERT_TRUE(reader.open(database.uri(), OpenMode::read_only).ok());
    std::string identifier;
    ASSERT_TRUE(reader.read_schedule_identifier(identifier).ok());
    EXPECT_EQ(identifier, "first-identifier");
    identifier = "another";
    EXPECT_TRUE(reader.keep_schedule_identifier(identifier).failed());
}

// ---- a lost connection -------------------------------------------------------------

class PostgresLostConnection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.open(database.uri(), OpenMode::read_write).ok());
        for (const char* key : {"10000000", "20000000", "30000000"})
            ASSERT_TRUE(store.write(make_record(key, "N")).ok());
    }

    const ScratchDatabase database;
    PostgresStore store;
};

TEST_F(PostgresLostConnection, AChangeFailsAsAWriteErrorAndTheNextCallConnectsAgain) {
    ActivityRecord record;
    ASSERT_TRUE(store.read_next(record).ok());
    ASSERT_TRUE(store.read_next(record).ok());
    ASSERT_EQ(key_of(record), "20000000");

    database.cut_connections();
    ActivityRecord added = make_record("15000000", "NEW");
    const FileStatus failed = store.write_new(added);
    EXPECT_TRUE(failed.failed()) << code_of(failed);
    EXPECT_NE(failed.detail.find("connection"), std::string::npos) << failed.detail;
    EXPECT_EQ(stored_keys(database.uri()), (std::vector<std::string>{"10000000", "20000000", "30000000"}));

    // F10 again: the next call connects again and stores it; the position
    // still stands at 20000000.
    ASSERT_TRUE(store.write_new(added).ok());
    ASSERT_TRUE(store.read_next(record).ok());
    EXPECT_EQ(key_of(record), "30000000");
    ASSERT_TRUE(store.read_previous(record).ok());
    ASSERT_TRUE(store.read_previous(record).ok());
    EXPECT_EQ(key_of(record), "15000000");
}

TEST_F(PostgresLostConnection, AReadRunsOnceMoreOnANewConnection) {
    ActivityRecord record;
    ASSERT_TRUE(store.start_equal(kPrimaryKey, "20000000").ok());
    database.cut_connections();
    ASSERT_TRUE(store.read_next(record).ok());
    EXPECT_EQ(key_of(record), "20000000");
    database.cut_connections();
    std::vector<std::string> values;
    EXPECT_TRUE(store.distinct_values(kActivityNameKey, "", Toward::later, 5, values).ok());
    EXPECT_EQ(values.size(), 1u);
}

// While it lives, the first chunk a snapshot fetches is followed by the loss
// of the connection.
class CutAfterFirstChunk {
public:
    explicit CutAfterFirstChunk(const ScratchDatabase& database) {
        test_hooks::after_snapshot_chunk_is_fetched = [&database] {
            test_hooks::after_snapshot_chunk_is_fetched = nullptr;
            database.cut_connections();
        };
    }
    ~CutAfterFirstChunk() { test_hooks::after_snapshot_chunk_is_fetched = nullptr; }
};

struct CountedLines : LineSink {
    bool write_line(std::string_view) override { return ++lines, true; }
    bool page_eject() override { return ++lines, true; }
    int lines = 0;
};

TEST_F(PostgresLostConnection, ASnapshotCutOffFailsAndAReportOrAnExportGivesNothing) {
    // More records than one chunk of the snapshot, so that it must fetch again.
    std::vector<ActivityRecord> records;
    for (int i = 0; i < 4500; ++i) {
        char key[9];
        std::snprintf(key, sizeof key, "%08d", 40000000 + i);
        records.push_back(make_record(key, "MANY", "Anna", "Home"));
    }
    size_t refused = 0;
    ASSERT_TRUE(write_all(store, records, refused).ok());

    size_t visited = 0;
    {
        const CutAfterFirstChunk cut(database);
        const FileStatus status = store.for_each_record([&](const ActivityRecord&) { return ++visited, true; });
        EXPECT_TRUE(status.failed()) << code_of(status);
        EXPECT_NE(status.detail.find("connection"), std::string::npos) << status.detail;
    }
    EXPECT_GT(visited, 0u);
    EXPECT_LT(visited, records.size() + 3);

    // An export whose connection drops writes nothing in the place of its file.
    {
        ScratchDirectory directory;
        const CutAfterFirstChunk cut(database);
        const TransferResult exported = export_record_file(directory.file("out.rec"), database.uri());
        EXPECT_FALSE(exported.ok);
        EXPECT_NE(exported.message.find("connection"), std::string::npos) << exported.message;
        EXPECT_TRUE(directory.names().empty()) << "no file, no half of one";
    }

    CountedLines printer;
    {
        const CutAfterFirstChunk cut(database);
        const ReportOutcome outcome = print_daily_report(CalendarDate{3, 14, 89}, store, printer);
        EXPECT_EQ(outcome.kind, ReportOutcome::Kind::data_file_failed);
        EXPECT_NE(outcome.message.find(database.uri()), std::string::npos) << outcome.message;
        EXPECT_EQ(printer.lines, 0) << "not a line of a partial report";
    }
    // Untouched, the same report prints.
    EXPECT_TRUE(print_daily_report(CalendarDate{3, 14, 89}, store, printer).printed());
    EXPECT_GT(printer.lines, 0);
}

}  // namespace
}  // namespace orviks
