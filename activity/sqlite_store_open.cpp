// Opening a data file: what is at the name (nothing, a link to nothing, a
// foreign file, an empty file, a data file), a new one built beside the
// name and linked into place, the checks of an existing one (application_id,
// layout version, a schema exactly ours), and how it is read when this
// program cannot write it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>

#include "activity/companion_files.h"
#include "activity/new_data_file.h"
#include "activity/posix_file.h"
#include "activity/sqlite_store.h"
#include "activity/sqlite_store_state.h"

namespace orviks {

using namespace sqlite_store_detail;

namespace {

// What the first bytes of an existing file say it is.
enum class FileKind { empty, data_file, foreign, unreadable };

struct HeaderCheck {
    FileKind kind;
    std::string detail;
};

// Looks at the first 100 bytes (the SQLite header) without SQLite, so that a
// foreign file is never handed to it: SQLite would roll a journal of the
// foreign file's own into it, or leave one beside it.
HeaderCheck check_header(const std::string& file_name) {
    const int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {FileKind::unreadable, system_error_text(errno)};
    unsigned char header[100];
    size_t have = 0;
    while (have < sizeof header) {
        const ssize_t got = ::read(fd, header + have, sizeof header - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return {FileKind::unreadable, system_error_text(error)};
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    ::close(fd);
    if (have == 0) return {FileKind::empty, {}};
    static const char kMagic[16] = "SQLite format 3";  // with its terminating zero byte
    if (have < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return {FileKind::foreign, "not an ORVIKS data file"};
    const uint32_t application_id = (uint32_t{header[68]} << 24) | (uint32_t{header[69]} << 16) |
                                    (uint32_t{header[70]} << 8) | uint32_t{header[71]};
    if (application_id != kDataFileApplicationId)
        return {FileKind::foreign, "not an ORVIKS data file"};
    return {FileKind::data_file, {}};
}


// Runs one statement of constant text and reads its first column as text.
std::string pragma_text(sqlite3* db, const char* sql, int& result) {
    Statement statement(db, sql);
    if (!statement) {
        result = sqlite3_errcode(db);
        return {};
    }
    StatementUse use(statement);
    result = use.step();
    if (result != SQLITE_ROW) return {};
    result = SQLITE_OK;
    return use.column_text(0);
}

bool can_write(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// The name of the file the name reaches, its links followed: SQLite keeps
// the companions beside that one, named after it.
std::string resolved_name_of(const std::string& file_name) {
    char resolved[PATH_MAX];
    return ::realpath(file_name.c_str(), resolved) != nullptr ? std::string(resolved) : file_name;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Creates a missing data file by building it beside the name and linking it
// into place; `created` tells whether this program's file is the one there
// now (false when another program made one meanwhile).
FileStatus create_missing(const std::string& file_name, bool& created) {
    NewDataFile fresh(file_name);
    FileStatus status = fresh.create();
    if (!status.ok()) return status;
    std::string detail;
    switch (fresh.link_into_place(detail)) {
        case NewDataFile::Placed::linked: created = true; return success();
        case NewDataFile::Placed::name_taken: created = false; return success();
        case NewDataFile::Placed::failed: break;
    }
    return make_status("37", detail);
}

}  // namespace

// The schema, the application_id and the layout version: a schema of one
// of our layouts with the version that belongs to it, or an empty file.
FileStatus SqliteStore::State::check_layout(sqlite::Layout& layout) {
    sqlite3* connection = db.get();
    int result = SQLITE_OK;
    std::string detail;
    layout = sqlite::check_layout(connection, detail, result);
    if (result != SQLITE_OK) return after_read(storage_failure("cannot be read"));
    if (layout == sqlite::Layout::foreign) return make_status("39", "not an ORVIKS data file: " + detail);
    if (layout == sqlite::Layout::empty) return success();
    const std::string application_id = pragma_text(connection, "PRAGMA application_id", result);
    if (result != SQLITE_OK) return storage_failure("cannot be read");
    if (application_id != std::to_string(kDataFileApplicationId))
        return make_status("39", "not an ORVIKS data file");
    const std::string version = pragma_text(connection, "PRAGMA user_version", result);
    if (result != SQLITE_OK) return storage_failure("cannot be read");
    const int expected = layout == sqlite::Layout::ours ? sqlite::kLayoutVersion : 1;
    if (version != std::to_string(expected))
        return make_status("39", "a data file of another version (" + version + ")");
    return success();
}

FileStatus SqliteStore::open(const std::string& file_name, OpenMode mode) {
    State& s = *state_;
    if (s.db) return make_status("41", "the data file is open already");
    s.file_name = file_name;
    s.mode = mode;
    s.created = false;
    s.has_records_table = false;
    s.has_identifier_table = false;
    s.unlocked = false;
    s.key = kPrimaryKey;
    s.position = Position{};
    const bool writing = mode != OpenMode::read_only;

    // Find out what is at the name, creating a new data file there when
    // nothing is and the file may be created.
    struct stat info;
    for (int attempt = 0;; ++attempt) {
        if (::stat(file_name.c_str(), &info) == 0) break;
        if (errno != ENOENT) return make_status("37", system_error_text(errno));
        if (exists(file_name)) return make_status("37", "is a symbolic link to a file that does not exist");
        if (mode != OpenMode::read_write) return make_status("35", system_error_text(ENOENT));
        if (attempt > 0) return make_status("37", "cannot be created: it vanished as soon as it was made");
        if (!can_write(directory_of(file_name)))
            return make_status("37", "cannot be created: its directory cannot be written");
        const FileStatus created = create_missing(file_name, s.created);
        if (!created.ok()) return created;
    }
    if (!S_ISREG(info.st_mode)) return make_status("37", "not a regular file");
    const HeaderCheck header = check_header(file_name);
    if (header.kind == FileKind::unreadable) return make_status("37", header.detail);
    if (header.kind == FileKind::foreign) return make_status("39", header.detail);

    // Who may write: a writer needs the file and its directory (where the
    // log goes). A reader that cannot write the file or its directory, where
    // no log is waiting to be read, reads without locks (SQLite's immutable
    // mode) and creates nothing beside the file: companions it made could
    // not be removed again and would stand in a later writer's way. Every
    // read then checks that the file is still as it was at the open.
    const bool file_writable = can_write(file_name);
    const std::string resolved = resolved_name_of(file_name);
    const bool directory_writable = can_write(directory_of(resolved));
    if (writing && !directory_writable)
        return make_status("37", "is in a directory this program cannot write (the data file keeps "
                                 "its log beside it)");
    if (writing && !file_writable) return make_status("37", "is read-only: it cannot be written");
    sqlite::Access access = writing ? sqlite::Access::read_write : sqlite::Access::read_only;
    if (!writing && (!file_writable || !directory_writable) && !exists(resolved + "-wal")) {
        access = sqlite::Access::read_only_unlocked;
        s.unlocked = true;
        s.identity = FileIdentity::of(info);
    }

    auto fail = [&](FileStatus status) {
        s.close_connection();
        s.unlocked = false;
        return status;
    };

    const int opened = sqlite::open_connection(file_name, access, s.db);
    if (opened != SQLITE_OK) return fail(s.storage_failure("cannot be opened"));
    sqlite3* db = s.db.get();
    if (writing && sqlite3_db_readonly(db, "main") == 1)
        return fail(make_status("37", "is read-only: it cannot be written"));

    // The first read recovers an interrupted change (a log left by a killed
    // program) before anything is looked at; a schema that is not exactly
    // ours (a trigger, a view, a table or an index of its own) is refused
    // before anything is written. A file of the layout before this one
    // (version 1, without the schedule identifier) is read as it is, and
    // upgraded by the first open that may write it.
    sqlite::Layout layout = sqlite::Layout::empty;
    FileStatus checked = s.check_layout(layout);
    if (!checked.ok()) return fail(checked);
    if (layout == sqlite::Layout::ours_version_1 && writing) {
        if (sqlite::upgrade_layout(db) != SQLITE_OK) return fail(s.storage_failure("cannot be upgraded"));
        checked = s.check_layout(layout);
        if (!checked.ok()) return fail(checked);
        if (layout != sqlite::Layout::ours) return fail(make_status("39", "a data file of another layout"));
    }
    s.has_records_table = layout == sqlite::Layout::ours || layout == sqlite::Layout::ours_version_1;
    s.has_identifier_table = layout == sqlite::Layout::ours;

    if (!s.has_records_table && writing) {
        // An empty file taken as a new data file: the layout goes into the
        // file itself before the write-ahead log is turned on, so that the
        // header always carries the application_id.
        if (sqlite::set_up_layout(db) != SQLITE_OK) return fail(s.storage_failure("cannot be set up"));
        s.has_records_table = true;
        s.has_identifier_table = true;
    }

    if (writing) {
        int result = SQLITE_OK;
        const std::string journal = pragma_text(db, "PRAGMA journal_mode = WAL", result);
        if (result != SQLITE_OK || journal != "wal")
            return fail(s.storage_failure("cannot use a write-ahead log"));
        if (sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(s.storage_failure("cannot be opened"));
    }

    if (s.has_records_table) {
        FileStatus prepared = s.prepare_read_statements();
        if (prepared.ok() && writing) prepared = s.prepare_write_statements();
        if (!prepared.ok()) return fail(prepared);
    }
    return s.after_read(success());
}

}  // namespace orviks
