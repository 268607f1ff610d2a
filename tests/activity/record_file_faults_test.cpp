// Record files against faults and attacks: an export never lands on the
// data file's companion files; two imports racing into a missing data file
// never remove each other's records; an endless or huge input keeps memory
// bounded, and one from a pipe ends at a fault without waiting for the
// writer; names are taken as given, trailing blanks included; an export
// refuses a record its import would refuse; a link is followed only where
// the kernel's link protection would follow it, an export keeps the owner
// and mode of what it replaces, and a killed export's copy goes at the next.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "activity/record_file.h"
#include "activity/sqlite_store.h"
#include "activity/test_hooks.h"
#include "tests/support/activity_test_support.h"

namespace orviks {
namespace {

using test::bytes_of;
using test::file_exists;
using test::make_record;
using test::read_bytes;
using test::ScratchDirectory;
using test::stored_keys;
using test::write_bytes;

bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// A data file of two records, held open for writing by another program
// (this test), so that its write-ahead log and shared memory exist.
class ExportOntoCompanions : public testing::Test {
protected:
    void SetUp() override {
        write_bytes(directory.file("in.rec"), bytes_of({make_record("10000000", "A"), make_record("20000000", "B")}));
        ASSERT_TRUE(import_record_file(directory.file("in.rec"), data).ok);
        ASSERT_TRUE(screen_program.open(data, OpenMode::read_write).ok());
        ASSERT_TRUE(screen_program.write(make_record("30000000", "C")).ok());
        ASSERT_TRUE(file_exists(data + "-wal") && file_exists(data + "-shm"));
    }

    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    SqliteStore screen_program;
};

TEST_F(ExportOntoCompanions, IsRefusedWhateverNameReachesThem) {
    std::filesystem::create_symlink("ORVIKS.DAT-wal", directory.file("wal.link"));
    std::filesystem::create_directory(directory.file("sub"));
    std::filesystem::create_symlink("..", directory.file("sub/up"));
    std::filesystem::create_symlink("ORVIKS.DAT", directory.file("data.link"));
    struct Case {
        std::string target, data_file;
    };
    const Case cases[] = {
        {data + "-wal", data},
        {data + "-shm", data},
        {data + "-journal", data},  // not there now, but SQLite makes it
        {directory.file("./ORVIKS.DAT-wal"), data},
        {directory.file("sub/../ORVIKS.DAT-shm"), data},
        {directory.file("sub/up/ORVIKS.DAT-journal"), data},
        {directory.file("wal.link"), data},
        // The data file named through a link: its companions are named
        // after the file the link reaches.
        {data + "-wal", directory.file("data.link")},
        {directory.file("data.link-wal"), directory.file("data.link")},
    };
    const std::string wal_before = read_bytes(data + "-wal");
    for (const Case& c : cases) {
        const TransferResult result = export_record_file(c.target, c.data_file);
        EXPECT_FALSE(result.ok) << c.target;
        EXPECT_TRUE(contains(result.message, "keeps beside it")) << c.target << ": " << result.message;
    }
    EXPECT_TRUE(read_bytes(data + "-wal") == wal_before);
    EXPECT_FALSE(file_exists(data + "-journal"));
    ActivityRecord record = make_record("30000000");
    EXPECT_TRUE(screen_program.read_by_key(record.key_text(), record).ok()) << "the stored add is still there";
    screen_program.close();
    EXPECT_EQ(stored_keys(data), (std::vector<std::string>{"10000000", "20000000", "30000000"}));
}

TEST(ImportRace, TwoImportsIntoAMissingDataFileNeverRemoveTheOthersRecords) {
    // A is held just before it links its new data file into place, while B
    // imports into the same missing name and succeeds; A then meets B's file
    // and is refused on a duplicate key, and B's records stay.
    ScratchDirectory directory;
    const std::string data = directory.file("NEW.DAT");
    write_bytes(directory.file("a.rec"), bytes_of({make_record("10000000", "A1"), make_record("20000000", "A2")}));
    write_bytes(directory.file("b.rec"), bytes_of({make_record("20000000", "B2"), make_record("30000000", "B3")}));
    TransferResult b;
    test_hooks::before_new_data_file_is_linked = [&] {
        test_hooks::before_new_data_file_is_linked = nullptr;
        b = import_record_file(directory.file("b.rec"), data);
    };
    const TransferResult a = import_record_file(directory.file("a.rec"), data);
    test_hooks::before_new_data_file_is_linked = nullptr;

    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.message, directory.file("a.rec") + ": record 2, key \"20000000\": the record_key is already in " +
                             data + "; nothing imported");
    EXPECT_EQ(stored_keys(data), (std::vector<std::string>{"20000000", "30000000"}));
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"NEW.DAT", "a.rec", "b.rec"})) << "no temporary left";
}

TEST(ImportRace, AnImportThatMeetsAnotherProgramsNewFileAddsToIt) {
    ScratchDirectory directory;
    const std::string data = directory.file("NEW.DAT");
    write_bytes(directory.file("a.rec"), bytes_of({make_record("10000000", "SAME"), make_record("40000000", "SAME")}));
    write_bytes(directory.file("b.rec"), bytes_of({make_record("30000000", "SAME")}));
    test_hooks::before_new_data_file_is_linked = [&] {
        test_hooks::before_new_data_file_is_linked = nullptr;
        ASSERT_TRUE(import_record_file(directory.file("b.rec"), data).ok);
    };
    const TransferResult a = import_record_file(directory.file("a.rec"), data);
    test_hooks::before_new_data_file_is_linked = nullptr;
    ASSERT_TRUE(a.ok) << a.message;
    EXPECT_EQ(a.record_count, 2u);

    // The duplicates of the name keep the order of the writes: B's first.
    SqliteStore file;
    ASSERT_TRUE(file.open(data, OpenMode::read_only).ok());
    ASSERT_TRUE(file.start_equal(kActivityNameKey, key_field(make_record("", "SAME"), kActivityNameKey)).ok());
    std::vector<std::string> by_name;
    ActivityRecord record;
    while (file.read_next(record).ok()) by_name.push_back(test::key_of(record));
    EXPECT_EQ(by_name, (std::vector<std::string>{"30000000", "10000000", "40000000"}));
}

// What a child process running `orviks --import INPUT DATA` said, and the
// most memory it held. The child is the only child of an intermediate
// process, so that its figure is its own.
struct ImportRun {
    int exit_status = -1;
    long peak_kilobytes = -1;
    std::string message;
};

ImportRun run_import_process(const std::string& input, const std::string& data, const std::string& output) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        const pid_t importer = ::fork();
        if (importer == 0) {
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, STDERR_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::execl(ORVIKS_BINARY, ORVIKS_BINARY, "--import", input.c_str(), data.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(importer, &status, 0);
        struct rusage usage {};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        const long figures[2] = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
        if (::write(report[1], figures, sizeof figures) != sizeof figures) ::_exit(1);
        ::_exit(0);
    }
    ::close(report[1]);
    long figures[2] = {-1, -1};
    const bool read_all = ::read(report[0], figures, sizeof figures) == sizeof figures;
    ::close(report[0]);
    ::waitpid(middle, nullptr, 0);
    if (!read_all) return {};
    return {static_cast<int>(figures[0]), figures[1], read_bytes(output)};
}

// Far below what reading the whole input would take (a gigabyte), with room
// for a sanitizer's own memory.
constexpr long kBoundedKilobytes = 256 * 1024;

TEST(ImportOfAHugeInput, StopsAtTheFirstBadRecordWithMemoryBounded) {
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    write_bytes(directory.file("stored.rec"), bytes_of({make_record("00000001")}));
    ASSERT_TRUE(import_record_file(directory.file("stored.rec"), data).ok);

    // A sparse file of 6 million records: a thousand good ones, then zeros.
    const std::string sparse = directory.file("sparse.rec");
    {
        std::string good;
        for (int i = 0; i < 1000; ++i) {
            char key[9];
            std::snprintf(key, sizeof key, "%08d", 10000000 + i);
            const ActivityRecord record = make_record(key, "N");
            good.append(record.bytes(), ActivityRecord::kSize);
        }
        write_bytes(sparse, good);
        ASSERT_EQ(::truncate(sparse.c_str(), 178LL * 6000000), 0);
    }
    // The same size less one byte: not a multiple of 178.
    const std::string odd = directory.file("odd.rec");
    write_bytes(odd, "");
    ASSERT_EQ(::truncate(odd.c_str(), 178LL * 6000000 - 1), 0);

    struct Case {
        std::string input;
        std::string message_holds;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: record 1, key \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\": the record_key is not eight digits"},
        {sparse, sparse + ": record 1001, key \"\\x00"},
        {odd, odd + ": its size of 1067999999 bytes is not a multiple of 178"},
    };
    for (const Case& c : cases) {
        const ImportRun run = run_import_process(c.input, data, directory.file("import.out"));
        EXPECT_EQ(run.exit_status, 1) << c.input << ": " << run.message;
        EXPECT_TRUE(contains(run.message, c.message_holds)) << run.message;
        EXPECT_GT(run.peak_kilobytes, 0);
        EXPECT_LT(run.peak_kilobytes, kBoundedKilobytes) << c.input;
    }
    EXPECT_EQ(stored_keys(data), std::vector<std::string>{"00000001"});
}

// Records from a pipe whose writer stays: a bad record, or a record_key met
// twice, ends the import at once, without waiting for the rest of the input.
TEST(ImportFromAPipe, EndsAtAFaultWithoutWaitingForTheWriter) {
    ActivityRecord bad = make_record("10000002");
    bad.frequency[0] = 'd';
    const struct {
        const char* what;
        std::vector<ActivityRecord> records;
        const char* message_holds;
    } cases[] = {
        {"a bad record", {make_record("10000001"), bad}, "the pipe: record 2"},
        {"a record_key met twice", {make_record("10000001"), make_record("10000001")},
         "record 2, key \"10000001\": the same record_key as record 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const std::string bytes = bytes_of(c.records);
        ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        auto import = std::async(std::launch::async, [&] {
            return import_records_from(ends[0], "the pipe", directory.file("ORVIKS.DAT"));
        });
        const bool ended = import.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        ::close(ends[1]);  // so that a waiting import ends after all
        const TransferResult result = import.get();
        ::close(ends[0]);
        EXPECT_TRUE(ended) << "the import waited for the writer";
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(c.message_holds), std::string::npos) << result.message;
        EXPECT_FALSE(file_exists(directory.file("ORVIKS.DAT")));
    }
}

TEST(RecordFileNames, AreTakenAsGivenTrailingBlanksIncluded) {
    ScratchDirectory directory;
    write_bytes(directory.file("in.rec"), bytes_of({make_record("10000000")}));
    write_bytes(directory.file("in.rec "), bytes_of({make_record("20000000")}));
    const std::string plain = directory.file("plan.dat"), blank = directory.file("plan.dat ");
    ASSERT_TRUE(import_record_file(directory.file("in.rec"), plain).ok);
    ASSERT_TRUE(import_record_file(directory.file("in.rec "), blank).ok);
    EXPECT_EQ(stored_keys(plain), std::vector<std::string>{"10000000"});
    EXPECT_EQ(stored_keys(blank), std::vector<std::string>{"20000000"});
    ASSERT_TRUE(export_record_file(directory.file("out.rec "), blank).ok);
    EXPECT_TRUE(read_bytes(directory.file("out.rec ")) == bytes_of({make_record("20000000")}));
    EXPECT_FALSE(file_exists(directory.file("out.rec")));
}

// A data file whose stored record SQLite still reads but an import would
// refuse, written past the program through SQLite itself.
struct DamagedRecord {
    const char* name;
    size_t offset;
    std::string bytes;
    std::string message_holds;
    bool stored_under_its_own_key = false;
};

void PrintTo(const DamagedRecord& damage, std::ostream* out) { *out << damage.name; }

const DamagedRecord kDamagedRecords[] = {
    {"unknown_frequency", 136, "Q", "the frequency is \"Q\""},
    {"escape_in_the_name", 9, "\x1b", "activity_name holds the control byte \\x1B"},
    {"letter_in_the_money", 170, "x", "money_required holds"},
    {"key_that_is_no_number", 0, "2000000A", "record 2, key \"2000000A\": the record_key is not eight digits", true},
    {"bytes_that_carry_another_key", 0, "10000000", "carries another key"},
};

class ExportOfADamagedRecord : public testing::TestWithParam<DamagedRecord> {};

TEST_P(ExportOfADamagedRecord, IsRefusedNamingTheRecordAndReplacesNothing) {
    const DamagedRecord& damage = GetParam();
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    write_bytes(directory.file("in.rec"), bytes_of({make_record("10000000"), make_record("20000000"),
                                                    make_record("30000000")}));
    ASSERT_TRUE(import_record_file(directory.file("in.rec"), data).ok);
    std::string record = bytes_of({make_record("20000000")});
    record.replace(damage.offset, damage.bytes.size(), damage.bytes);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* update = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "UPDATE activity SET record = ?1,"
                                 " record_key = CASE WHEN ?2 THEN substr(?1, 1, 8) ELSE record_key END"
                                 " WHERE record_key = CAST('20000000' AS BLOB)",
                                 -1, &update, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(update, 1, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(update, 2, damage.stored_under_its_own_key);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_finalize(update);
    sqlite3_close(db);

    const std::string out = directory.file("backup.rec");
    write_bytes(out, "the backup before");
    const TransferResult result = export_record_file(out, data);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message.rfind(data + ": ", 0), 0u) << result.message;
    EXPECT_TRUE(contains(result.message, damage.message_holds)) << result.message;
    if (damage.offset != 0) {
        EXPECT_TRUE(contains(result.message, "record 2, key \"20000000\"")) << result.message;
    }
    EXPECT_EQ(read_bytes(out), "the backup before");
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"ORVIKS.DAT", "backup.rec", "in.rec"}));
}

INSTANTIATE_TEST_SUITE_P(Damage, ExportOfADamagedRecord, testing::ValuesIn(kDamagedRecords),
                         [](const testing::TestParamInfo<DamagedRecord>& info) { return info.param.name; });

// A shared sticky directory that everyone may write, like /tmp, and a file
// only root may read and write, elsewhere.
class ExportThroughLinks : public testing::Test {
protected:
    void SetUp() override {
        write_bytes(directory.file("in.rec"), bytes_of({make_record("10000000")}));
        ASSERT_TRUE(import_record_file(directory.file("in.rec"), data).ok);
        ASSERT_EQ(::chmod(directory.file("").c_str(), 0755), 0);
        std::filesystem::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        write_bytes(secret, "root only");
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    }

    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    const std::string shared = directory.file("shared");
    const std::string secret = directory.file("secret");
};

TEST_F(ExportThroughLinks, AnotherUsersLinkInASharedStickyDirectoryIsNotFollowed) {
    const std::string link = shared + "/backup.rec";
    std::filesystem::create_symlink(secret, link);
    ASSERT_EQ(::lchown(link.c_str(), test::kOtherUser, test::kOtherUser), 0);
    const TransferResult result = export_record_file(link, data);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, link + ": is a symbolic link of another user in a shared directory, which is not followed");
    EXPECT_EQ(read_bytes(secret), "root only");
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    // Through a link to the shared directory too, and as a part of a path.
    std::filesystem::create_symlink(shared, directory.file("shared.link"));
    EXPECT_FALSE(export_record_file(directory.file("shared.link/backup.rec"), data).ok);
    const std::string directory_link = shared + "/dir";
    std::filesystem::create_symlink(directory.file(""), directory_link);
    ASSERT_EQ(::lchown(directory_link.c_str(), test::kOtherUser, test::kOtherUser), 0);
    EXPECT_FALSE(export_record_file(directory_link + "/secret", data).ok);
    EXPECT_EQ(read_bytes(secret), "root only");
}

TEST_F(ExportThroughLinks, OwnLinksAndTheDirectoryOwnersAreFollowed) {
    const std::string own = shared + "/own.rec";
    std::filesystem::create_symlink(secret, own);
    const TransferResult result = export_record_file(own, data);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(read_bytes(secret) == bytes_of({make_record("10000000")}));

    // A directory of the other user, sticky and writable by all: its owner's
    // link is followed.
    const std::string theirs = directory.file("theirs");
    std::filesystem::create_directory(theirs);
    ASSERT_EQ(::chmod(theirs.c_str(), 01777), 0);
    ASSERT_EQ(::chown(theirs.c_str(), test::kOtherUser, test::kOtherUser), 0);
    std::filesystem::create_symlink(directory.file("out.rec"), theirs + "/link.rec");
    ASSERT_EQ(::lchown((theirs + "/link.rec").c_str(), test::kOtherUser, test::kOtherUser), 0);
    write_bytes(directory.file("out.rec"), "");
    EXPECT_TRUE(export_record_file(theirs + "/link.rec", data).ok);
    EXPECT_EQ(read_bytes(directory.file("out.rec")).size(), 178u);
}

TEST_F(ExportThroughLinks, TheReplacedFileKeepsItsOwnerGroupAndMode) {
    const std::string out = shared + "/theirs.rec";
    write_bytes(out, "old");
    ASSERT_EQ(::chown(out.c_str(), test::kOtherUser, test::kOtherUser + 1), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    ASSERT_TRUE(export_record_file(out, data).ok);
    struct stat info;
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, test::kOtherUser);
    EXPECT_EQ(info.st_gid, test::kOtherUser + 1);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_size, 178);
}

TEST(ExportKilled, LeavesACopyThatTheNextExportRemovesUnlessItIsInUse) {
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    write_bytes(directory.file("in.rec"), bytes_of({make_record("10000000")}));
    ASSERT_TRUE(import_record_file(directory.file("in.rec"), data).ok);
    const std::string out = directory.file("out.rec");
    write_bytes(out, "the backup before");

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        test_hooks::before_export_is_renamed = [] { ::raise(SIGKILL); };
        export_record_file(out, data);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_bytes(out), "the backup before");
    // The killed export's copy is there (and the log of the data file it
    // had open).
    std::vector<std::string> copies;
    for (const std::string& name : directory.names())
        if (name.rfind(".out.rec.", 0) == 0) copies.push_back(name);
    ASSERT_EQ(copies.size(), 1u);
    const std::string left = directory.file(copies[0]);

    // While another program holds its lock, it is in use and stays.
    {
        const int held = ::open(left.c_str(), O_RDONLY);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        ASSERT_TRUE(export_record_file(out, data).ok);
        EXPECT_TRUE(file_exists(left));
        ::close(held);
    }
    ASSERT_TRUE(export_record_file(out, data).ok);
    EXPECT_FALSE(file_exists(left));
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"ORVIKS.DAT", "in.rec", "out.rec"}));
}

}  // namespace
}  // namespace orviks
