// The data file against faults: a new file linked into place never takes
// over a file another program made meanwhile; a file whose schema is not
// exactly ours (a trigger, a view, a table or an index of its own) is
// refused untouched; a read of a file this program cannot write leaves
// nothing beside it that a later writer trips on; and each failure says
// plainly what failed.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "activity/record_file.h"
#include "activity/sqlite_store.h"
#include "activity/test_hooks.h"
#include "tests/support/activity_test_support.h"

namespace orviks {
namespace {

using test::bytes_of;
using test::make_record;
using test::read_bytes;
using test::ScratchDirectory;
using test::stored_keys;
using test::write_bytes;

// Lets a test look for the telling part of a message without fixing its whole wording. The search
// minds upper and lower case, and an empty piece would match any text.
bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// Changes the data file through plain SQLite, past the store's own checks, so that a test can give
// it a schema the store would refuse. A failed ASSERT in here ends this helper but not the calling
// test, which goes on with the file as it stands. The path must name an existing file, since
// sqlite3_open creates a missing one.
void run_sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // The message is still null after a success; sqlite3_free accepts null, so the free below
    // needs no check.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Fills the data file by importing a record file made for the purpose. That record file is removed
// at the end because tests compare the directory's listing with an exact list of names, and a
// leftover would fail them.
void store(const std::string& data, const std::vector<ActivityRecord>& records, const ScratchDirectory& directory) {
    write_bytes(directory.file("store.rec"), bytes_of(records));
    ASSERT_TRUE(import_record_file(directory.file("store.rec"), data).ok);
    std::filesystem::remove(directory.file("store.rec"));
}

// An SQLite file system over the real one that fails, when told to, the
// reads of the data file with EIO or every write with ENOSPC, as a failing
// disk and a full one do. It is the default while a test holds it.
class FaultyDisk {
public:
    // The wrapper begins as a copy of the default VFS, so deletes, path handling and the rest keep
    // the real functions. Its name must differ from the real one's, and its own functions must be
    // in place before registration makes it the default. From then on a connection that names no
    // VFS comes through here. Only one instance may exist at a time, since instance_ is a single
    // static pointer.
    FaultyDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "orviks-faulty-disk";
        // SQLite allocates szOsFile bytes for a file and hands that block to xOpen, so this asks
        // for room for our File with the real file's state right behind it. With 8-byte pointers
        // File takes 24 bytes, and the real state starts at offset 24.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = open;
        // SQLite asks for the system error apart from the result code. The copied function would
        // answer from the real system's last call, which knows nothing of an injected failure.
        vfs_.xGetLastError = [](sqlite3_vfs*, int, char*) { return last_error_; };
        instance_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // The real VFS is made the default again before this one leaves the list. Files opened over
    // this disk must be closed by then, because their reads and writes go through instance_. The
    // tests declare the disk before the store, so the store is destroyed first; keep that order.
    ~FaultyDisk() {
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
        instance_ = nullptr;
    }
    // SQLite holds the address of vfs_ and the callbacks go through instance_, so a copy would be
    // neither registered nor consulted, yet its destructor would clear instance_ under the first
    // object.
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // The flags are looked up at every read and write, so a test can flip them while files are
    // open and the next call obeys.
    bool fail_reads_of_the_data_file = false;
    bool fail_writes = false;

private:
    // base must stay the first member: SQLite passes back a pointer to sqlite3_file, and real_of
    // turns it into a File pointer by a plain cast.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool data_file;
    };

    static sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    // Opens the real file inside the tail of the block SQLite provided, then shows SQLite our
    // method table instead of the real one. Later calls arrive with the outer file, and real_of
    // finds the inner one.
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
        File* faulty = reinterpret_cast<File*>(file);
        faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
        // SQLite opens the database itself with SQLITE_OPEN_MAIN_DB, while journals and temporary
        // files carry other flags, so failing reads spare those.
        faulty->data_file = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        const int opened = instance_->real_->xOpen(instance_->real_, name, faulty->real, flags, out_flags);
        // A null pMethods tells SQLite that there is nothing to close, so it does not call xClose
        // on a file that never opened.
        if (opened != SQLITE_OK || faulty->real->pMethods == nullptr) {
            faulty->base.pMethods = nullptr;
            return opened;
        }
        faulty->base.pMethods = &kMethods;
        return opened;
    }
    // An injected failure returns before the buffer or the real file is touched. The errno is set
    // first, as SQLite may ask for it once it sees the result code.
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
        if (instance_->fail_reads_of_the_data_file && reinterpret_cast<File*>(file)->data_file) {
            last_error_ = EIO;
            return SQLITE_IOERR_READ;
        }
        return real_of(file)->pMethods->xRead(real_of(file), buffer, amount, offset);
    }
    // Unlike a read, a write fails on whichever file it is meant for, journals included, as it
    // would with the whole disk full. None of the buffer reaches the real file.
    static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
        if (instance_->fail_writes) {
            last_error_ = ENOSPC;
            return SQLITE_FULL;
        }
        return real_of(file)->pMethods->xWrite(real_of(file), buffer, amount, offset);
    }

    // Every method but reads and writes is the real file's own.
    static sqlite3_io_methods methods() {
        sqlite3_io_methods m{};
        // Version 3 promises SQLite the shared-memory methods of version 2 and also xFetch and
        // xUnfetch. All of them must therefore be filled in, since m{} leaves a forgotten one
        // null.
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); };
        m.xRead = read;
        m.xWrite = write;
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real_of(f)->pMethods->xTruncate(real_of(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real_of(f)->pMethods->xFileSize(real_of(f), size);
        };
        m.xLock = [](sqlite3_file* f, int lock) { return real_of(f)->pMethods->xLock(real_of(f), lock); };
        m.xUnlock = [](sqlite3_file* f, int lock) { return real_of(f)->pMethods->xUnlock(real_of(f), lock); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
        };
        m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int remove) { return real_of(f)->pMethods->xShmUnmap(real_of(f), remove); };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            *out = nullptr;  // no memory-mapped reads: every read goes through read()
            return SQLITE_OK;
        };
        // Nothing to release, because xFetch above never hands out a page.
        m.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
        return m;
    }
    // SQLite keeps a pointer to this table in each open file, so the table is static and outlives
    // any single FaultyDisk.
    static inline const sqlite3_io_methods kMethods = methods();

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    static inline FaultyDisk* instance_ = nullptr;
    // Keeps the errno of the last injected failure. Nothing resets it, so it has a meaning only
    // right after a failure.
    static inline int last_error_ = 0;
};

// The data file is stored before the disk is put in place, so its contents are good and the
// failing read is the sole cause. The second check on the message matters because "malformed" is
// SQLite's word for a corrupt database, and would send the user looking for damage that is not
// there.
TEST(DataFileFailureWords, ADiskThatFailsAReadIsAnInputOutputErrorNotADamagedFile) {
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    store(data, {make_record("10000000")}, directory);
    FaultyDisk disk;
    disk.fail_reads_of_the_data_file = true;
    SqliteStore file;
    const FileStatus status = file.open(data, OpenMode::read_only);
    EXPECT_TRUE(status.failed());
    EXPECT_TRUE(contains(status.detail, ": Input/output error")) << status.detail;
    EXPECT_FALSE(contains(status.detail, "malformed")) << status.detail;
}

// The file is opened while writes still work, so the failure falls on the record and not on the
// file's creation. The same record is then written again with the fault gone: had the first
// attempt left its row behind, the second would meet a duplicate record_key instead of succeeding.
TEST(DataFileFailureWords, AFullDiskSaysNoSpaceLeftOnDevice) {
    ScratchDirectory directory;
    FaultyDisk disk;
    SqliteStore file;
    ASSERT_TRUE(file.open(directory.file("ORVIKS.DAT"), OpenMode::read_write).ok());
    disk.fail_writes = true;
    const FileStatus status = file.write(make_record("10000000"));
    EXPECT_TRUE(status.failed());
    EXPECT_TRUE(contains(status.detail, "cannot be written: No space left on device")) << status.detail;
    disk.fail_writes = false;
    EXPECT_TRUE(file.write(make_record("10000000")).ok()) << "nothing half-written stands in the way";
}

// The data file exists and holds a record, which leaves the empty name as the only reason to
// refuse. The message is compared whole, so a change of its wording has to be made here too.
TEST(DataFileFailureWords, AnEmptyExportNameIsSaidSo) {
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    store(data, {make_record("10000000")}, directory);
    const TransferResult result = export_record_file("", data);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "the record file name is empty; nothing exported");
}

TEST(DataFileCreation, ANewFileNeverTakesOverOneAnotherProgramMadeMeanwhile) {
    ScratchDirectory directory;
    const std::string data = directory.file("NEW.DAT");
    // Stands in for the other program: the hook runs inside the open below and puts a finished
    // data file at the very name the store is about to use.
    test_hooks::before_new_data_file_is_linked = [&] {
        test_hooks::before_new_data_file_is_linked = nullptr;
        store(data, {make_record("10000000", "THEIRS")}, directory);
    };
    SqliteStore mine;
    const FileStatus opened = mine.open(data, OpenMode::read_write);
    // Clears the hook even if the open never ran it. It refers to this test's local variables,
    // which must not be reached from a later test.
    test_hooks::before_new_data_file_is_linked = nullptr;
    ASSERT_TRUE(opened.ok()) << opened.detail;
    EXPECT_FALSE(mine.created_file()) << "the file there is the other program's";
    ActivityRecord record = make_record("10000000");
    // The key was stored only by the other program, so finding it shows that its file survived.
    // The write that follows shows that the store works on that same file, and the two keys
    // expected at the end are one from each side.
    EXPECT_TRUE(mine.read_by_key(record.key_text(), record).ok());
    ASSERT_TRUE(mine.write(make_record("20000000", "MINE")).ok());
    mine.close();
    EXPECT_EQ(stored_keys(data), (std::vector<std::string>{"10000000", "20000000"}));
    EXPECT_EQ(directory.names(), std::vector<std::string>{"NEW.DAT"}) << "no temporary left";
}

TEST(DataFileCreation, AFileCreatedByAnOpenComesWithNothingElseBeside) {
    ScratchDirectory directory;
    SqliteStore data;
    ASSERT_TRUE(data.open(directory.file("NEW.DAT"), OpenMode::read_write).ok());
    EXPECT_TRUE(data.created_file());
    data.close();
    EXPECT_EQ(directory.names(), std::vector<std::string>{"NEW.DAT"});
    // A new file should get the permissions an ordinary program's file gets, 0666 less the umask,
    // and not the tighter ones of a private temporary. With a umask of 022 that is 0644, with 077
    // it is 0600.
    struct stat info;
    ASSERT_EQ(::stat(directory.file("NEW.DAT").c_str(), &info), 0);
    // The umask can be read only by setting it, so a value is set for a moment and the old one is
    // put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// One way of departing from the expected schema: sql is run on a good data file, and detail is the
// piece the refusal must contain. The name becomes part of the test's name, so it must be unique
// and made of letters, digits and underscores.
struct ForeignObject {
    const char* name;
    const char* sql;
    const char* detail;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const ForeignObject& object, std::ostream* out) { *out << object.name; }

// Four cases add an object and the last takes one away, so both a surplus and a gap in the schema
// are covered. The trigger is the harmful one: with it in place, a single accepted insert would
// empty the activity table.
const ForeignObject kForeignObjects[] = {
    {"trigger_that_deletes_activities",
     "CREATE TRIGGER wipe AFTER INSERT ON activity BEGIN DELETE FROM activity; END",
     "it holds the trigger \"wipe\", which is not ours"},
    {"view", "CREATE VIEW names AS SELECT activity_name FROM activity", "it holds the view \"names\""},
    {"table", "CREATE TABLE notes (body TEXT)", "it holds the table \"notes\""},
    {"index", "CREATE INDEX by_record ON activity (record)", "it holds the index \"by_record\""},
    {"missing_index", "DROP INDEX activity_by_location", "its index \"activity_by_location\" is missing"},
};

class DataFileSchema : public testing::TestWithParam<ForeignObject> {};

// The bytes are taken after the foreign object is in, and must be the same after two opens and an
// import have been refused. Even an open for writing may therefore not repair, upgrade or
// otherwise touch the file.
TEST_P(DataFileSchema, NotExactlyOursIsRefusedAndLeftUntouched) {
    const ForeignObject& object = GetParam();
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    store(data, {make_record("10000000", "A"), make_record("20000000", "B")}, directory);
    run_sql(data, object.sql);
    const std::string before = read_bytes(data);

    for (const OpenMode mode : {OpenMode::read_write, OpenMode::read_only}) {
        SqliteStore file;
        const FileStatus status = file.open(data, mode);
        // The code is taken as exactly two characters, without counting on a terminating zero.
        EXPECT_EQ(std::string(status.code, 2), "39");
        EXPECT_TRUE(contains(status.detail, "not an ORVIKS data file: ")) << status.detail;
        EXPECT_TRUE(contains(status.detail, object.detail)) << status.detail;
    }
    write_bytes(directory.file("more.rec"), bytes_of({make_record("30000000", "C")}));
    EXPECT_FALSE(import_record_file(directory.file("more.rec"), data).ok);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file twice.
    EXPECT_TRUE(read_bytes(data) == before);
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"ORVIKS.DAT", "more.rec"}));
    // Counts through plain SQLite because the store refuses this file. A SELECT does not fire the
    // trigger, so looking changes nothing.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM activity", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2) << "no activity was deleted";
    sqlite3_finalize(count);
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(Objects, DataFileSchema, testing::ValuesIn(kForeignObjects),
                         [](const testing::TestParamInfo<ForeignObject>& info) { return info.param.name; });

// A directory of the other user holding their data file, readable by all.
class OtherUsersDataFile : public testing::Test {
protected:
    // The scratch directory is opened to 0755 so that the other account can pass through it to
    // home. Both home and the file are then given to that account, which is what later lets it
    // change their modes itself. Giving files away takes root's rights; without them the ASSERT
    // ends the set-up.
    void SetUp() override {
        ASSERT_EQ(::chmod(directory.file("").c_str(), 0755), 0);
        std::filesystem::create_directory(home);
        store(data, {make_record("10000000", "A"), make_record("20000000", "B")}, directory);
        for (const std::string& path : {home, data})
            ASSERT_EQ(::chown(path.c_str(), test::kOtherUser, test::kOtherUser), 0);
    }

    std::vector<std::string> names_at_home() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no fixed order, so they are sorted before being
        // compared with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are initialised in the order they are declared, and each path is built from the one
    // before, so these three must keep their order.
    ScratchDirectory directory;
    const std::string home = directory.file("home");
    const std::string data = home + "/ORVIKS.DAT";
};

// Two runs in sequence: a report reads the file at mode 0444, then the same account makes it
// writable and adds a record. The listing is checked after the report has closed, when a leftover
// could still trip the writer. Each lambda answers with a number, and the message of its check
// says which step the number means.
TEST_F(OtherUsersDataFile, AReportOnAReadOnlyFileLeavesNothingThatBlocksALaterWrite) {
    ASSERT_EQ(::chmod(data.c_str(), 0444), 0);
    const int read = test::run_as_other_user([&] {
        SqliteStore report;
        if (!report.open(data, OpenMode::read_only).ok()) return 1;
        int count = 0;
        report.for_each_record([&](const ActivityRecord&) { return ++count < 100; });
        if (count != 2 || !report.close().ok()) return 2;
        return names_at_home() == std::vector<std::string>{"ORVIKS.DAT"} ? 0 : 3;
    });
    EXPECT_EQ(read, 0) << "1: not opened, 2: not read, 3: files left beside it";

    const int written = test::run_as_other_user([&] {
        if (::chmod(data.c_str(), 0644) != 0) return 1;
        SqliteStore screen_program;
        if (!screen_program.open(data, OpenMode::read_write).ok()) return 2;
        if (!screen_program.write(make_record("30000000", "C")).ok()) return 3;
        return screen_program.close().ok() ? 0 : 4;
    });
    EXPECT_EQ(written, 0) << "1: chmod, 2: not opened, 3: not written, 4: not closed";
    EXPECT_EQ(stored_keys(data), (std::vector<std::string>{"10000000", "20000000", "30000000"}));
}

// The first read must succeed so that the report is in the middle of the file when it changes. The
// chmod alters the mode and with it the file's change time, but not a byte of the data, and even
// that must make the next read fail rather than go on.
TEST_F(OtherUsersDataFile, AReadWithoutLocksNoticesAChangeOfTheFile) {
    ASSERT_EQ(::chmod(data.c_str(), 0444), 0);
    const int status = test::run_as_other_user([&] {
        SqliteStore report;
        ActivityRecord record;
        if (!report.open(data, OpenMode::read_only).ok() || !report.read_next(record).ok()) return 1;
        if (::chmod(data.c_str(), 0644) != 0) return 2;
        const FileStatus next = report.read_next(record);
        return next.failed() && contains(next.detail, "changed while it was being read") ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

// Each failure in its own plain words, for the user of the other account
// (root may write anything).
struct PlainFailure {
    const char* name;
    void (*prepare)(const std::string& home, const std::string& data);
    OpenMode mode;
    const char* detail;
};

void PrintTo(const PlainFailure& failure, std::ostream* out) { *out << failure.name; }

// In the first case the data file itself may be written, but SQLite also needs to create its
// journal beside it, so a read-only directory is enough to stop a writer. The dangling link
// appears twice because reading and writing must both name the link as the cause.
const PlainFailure kPlainFailures[] = {
    {"data_file_in_a_read_only_directory", [](const std::string& home, const std::string&) { ::chmod(home.c_str(), 0555); },
     OpenMode::read_write, "is in a directory this program cannot write"},
    {"missing_data_file_in_a_read_only_directory",
     [](const std::string& home, const std::string& data) {
         std::filesystem::remove(data);
         ::chmod(home.c_str(), 0555);
     },
     OpenMode::read_write, "cannot be created: its directory cannot be written"},
    {"read_only_data_file", [](const std::string&, const std::string& data) { ::chmod(data.c_str(), 0444); },
     OpenMode::read_write, "is read-only: it cannot be written"},
    {"link_to_nothing_for_writing",
     [](const std::string&, const std::string& data) {
         std::filesystem::remove(data);
         // The target is relative, so it is looked up beside the link in home, where no such file
         // exists. The data file had to go first, since a link cannot be made over an existing
         // name.
         std::filesystem::create_symlink("GONE.DAT", data);
     },
     OpenMode::read_write, "is a symbolic link to a file that does not exist"},
    {"link_to_nothing_for_reading",
     [](const std::string&, const std::string& data) {
         std::filesystem::remove(data);
         std::filesystem::create_symlink("GONE.DAT", data);
     },
     OpenMode::read_only, "is a symbolic link to a file that does not exist"},
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DataFileFailureWords : public OtherUsersDataFile, public testing::WithParamInterface<PlainFailure> {};

TEST_P(DataFileFailureWords, SayWhatFailed) {
    const PlainFailure& failure = GetParam();
    failure.prepare(home, data);
    // run_as_other_user gives back just a number, so the status and its words travel through a
    // pipe. They are short enough to fit in its buffer, and the writer can finish before anyone
    // reads.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const int status = test::run_as_other_user([&] {
        SqliteStore file;
        const FileStatus opened = file.open(data, failure.mode);
        const std::string said = std::string(opened.code, 2) + " " + opened.detail;
        return ::write(pipe_ends[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1;
    });
    ::close(pipe_ends[1]);
    // The buffer starts as zeros and at most 511 bytes are read into it, so the text stays
    // terminated. The write end is closed before the read, so that if nothing was said the read
    // gives 0 instead of waiting.
    char said[512] = {};
    const ssize_t length = ::read(pipe_ends[0], said, sizeof said - 1);
    ::close(pipe_ends[0]);
    ASSERT_EQ(status, 0);
    ASSERT_GT(length, 0);
    EXPECT_EQ(said[0], '3') << said;
    EXPECT_TRUE(contains(said, failure.detail)) << said;
    // exists() follows a link and is false when its target is missing, so the link itself has to
    // be asked about too. The dangling links thus expect ORVIKS.DAT to be listed still, while the
    // removed file expects an empty directory: a failed open creates nothing.
    const bool something_at_the_name = std::filesystem::is_symlink(data) || std::filesystem::exists(data);
    EXPECT_EQ(names_at_home(), something_at_the_name ? std::vector<std::string>{"ORVIKS.DAT"}
                                                     : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Failures, DataFileFailureWords, testing::ValuesIn(kPlainFailures),
                         [](const testing::TestParamInfo<PlainFailure>& info) { return info.param.name; });

}  // namespace
}  // namespace orviks
