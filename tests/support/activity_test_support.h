// Helpers for the tests of the activity record and the data file: a scratch
// directory removed afterwards, records built from their keys, and whole
// files read back as bytes.
#pragma once

#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "activity/activity_record.h"
#include "activity/sqlite_store.h"

namespace orviks::test {

// A fresh directory for one test, removed with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orviks-activity-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The names of everything in the directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::filesystem::path path_;
};

inline void fill(char* field, size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// A new record with the given keys and the initial values elsewhere.
inline ActivityRecord make_record(const std::string& key, const std::string& name = "",
                                  const std::string& assignee = "",
                                  const std::string& location = "") {
    ActivityRecord record;
    clear_activity_record(record);
    fill(record.record_key, sizeof record.record_key, key);
    fill(record.activity_name, sizeof record.activity_name, name);
    fill(record.assigned_to, sizeof record.assigned_to, assignee);
    fill(record.location, sizeof record.location, location);
    return record;
}

inline std::string key_of(const ActivityRecord& record) { return std::string(record.key_text()); }

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool file_exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

inline std::string bytes_of(const std::vector<ActivityRecord>& records) {
    std::string bytes;
    for (const ActivityRecord& record : records) bytes.append(record.bytes(), ActivityRecord::kSize);
    return bytes;
}

// Every record_key of the data file (of either engine) in record_key order,
// read through a fresh read-only open.
inline std::vector<std::string> stored_keys(const std::string& data_file) {
    const std::unique_ptr<ActivityStore> data = make_store(data_file);
    std::vector<std::string> keys;
    if (!data->open(data_file, OpenMode::read_only).ok()) return {"(cannot open)"};
    data->for_each_record([&](const ActivityRecord& record) {
        keys.push_back(key_of(record));
        return true;
    });
    data->close();
    return keys;
}

// A uid and gid that no account of the machine has, for a file of another
// user (the tests run as root).
inline constexpr uid_t kOtherUser = 12345;

// Runs `child` in a forked process as kOtherUser (without root's right to
// write anything) and returns its exit status, or -1 when it did not exit.
inline int run_as_other_user(const std::function<int()>& child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(100);
        ::_exit(child());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// PRAGMA integrity_check of the file, through SQLite directly.
inline std::string integrity_check(const std::string& data_file) {
    sqlite3* db = nullptr;
    std::string answer = "(cannot open)";
    if (sqlite3_open_v2(data_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

}  // namespace orviks::test
