// A test fixture for the screens of the main program: an App over a
// MemoryConsole (scripted keys, fixed clock) and a data file "ORVIKS.DAT" in a
// fresh directory that is the current directory while the test runs, with
// helpers to store activities, read back what is stored, look at the screen
// at the moment a key is read, make every write fail as on a full disk, and
// act on the data file as a second program would.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "activity/activity_record.h"
#include "activity/sqlite_store.h"
#include "app/app.h"
#include "app/screen_program.h"
#include "screen/keys.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/memory_console.h"

namespace orviks::testing_support {

namespace fs = std::filesystem;

// A new activity (initial values) with its key and the three key fields.
inline ActivityRecord make_activity(std::string_view record_key, std::string_view name,
                                    std::string_view assigned_to = "Anna",
                                    std::string_view location = "Home") {
    ActivityRecord record;
    clear_activity_record(record);
    auto put = [](char* field, size_t width, std::string_view value) {
        std::memset(field, ' ', width);
        std::memcpy(field, value.data(), std::min(width, value.size()));
    };
    put(record.record_key, sizeof record.record_key, record_key);
    put(record.activity_name, sizeof record.activity_name, name);
    put(record.assigned_to, sizeof record.assigned_to, assigned_to);
    put(record.location, sizeof record.location, location);
    put(record.description, sizeof record.description, "Something to do");
    return record;
}

inline std::string field_text(const char* field, size_t width) { return std::string(field, width); }

// Runs `body` in a child process and says whether it ended within the time;
// a child still running then is killed. For a loop that would never end.
inline bool ends_within(std::chrono::milliseconds limit, const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            body();
        } catch (...) {
        }
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(child, nullptr, WNOHANG) == child) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

// While it lives, every write of this process to a file fails as on a full
// disk (EFBIG).
class FailingWrites : public testing_support::FileSizeLimit {
public:
    FailingWrites() : FileSizeLimit(0) {}
};

// What the screen showed when one key was read.
struct KeyMoment {
    int key;
    CellScreen screen;
    std::string text(int row, int column, int length) const {
        return screen.text(row, column, column + length - 1);
    }
};

class AppFixture : public ::testing::Test {
protected:
    // Every key read keeps the screen as it stands then; with clock_ticks the
    // time of day moves on by one hundredth at every key, so that every add
    // gets its own record_key.
    AppFixture() : console("890101", "12000000"), app(console, data_file) {
        console.on_key_read = [this](int key) {
            moments.push_back({key, console.screen()});
            if (clock_ticks) {
                ++ticks;
                char time[16];
                std::snprintf(time, sizeof time, "13%06d", ticks);
                console.set_time_of_day(time);
            }
        };
    }

    void SetUp() override {
        previous_directory = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        directory = fs::temp_directory_path() / ("orviks-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(directory);
        fs::create_directories(directory);
        fs::current_path(directory);
        set_data_file_name(app, "ORVIKS.DAT");
        open_data_file(app);
    }

    void TearDown() override {
        failing_writes.reset();
        if (other_program.is_open()) other_program.close();
        if (app.data_file.is_open()) app.data_file.close();
        fs::current_path(previous_directory);
        fs::remove_all(directory);
    }

    // Closes and opens the data file again, so that reading starts at the
    // first record (as the main menu does before Display mode).
    void reopen_data_file() {
        app.data_file.close();
        open_data_file(app);
    }

    void store(const ActivityRecord& record) {
        ASSERT_TRUE(app.data_file.write(record).ok()) << "storing " << record.key_text();
    }

    // Every stored record in record_key order; the file is reopened afterwards.
    std::vector<ActivityRecord> stored_records() {
        reopen_data_file();
        std::vector<ActivityRecord> records;
        ActivityRecord record;
        while (app.data_file.read_next(record).ok()) records.push_back(record);
        reopen_data_file();
        return records;
    }

    std::vector<std::string> stored_keys() {
        std::vector<std::string> keys;
        for (const ActivityRecord& record : stored_records()) keys.emplace_back(record.key_text());
        return keys;
    }

    // The moments at which an ordinary key or the first read of an extended
    // key was taken (the scan code read of an extended key is left out).
    std::vector<KeyMoment> key_moments() const {
        std::vector<KeyMoment> result;
        bool scan_code_next = false;
        for (const KeyMoment& moment : moments) {
            if (!scan_code_next) result.push_back(moment);
            scan_code_next = !scan_code_next && moment.key == 0;
        }
        return result;
    }

    // The data file as a second program has it open (opened at first use).
    SqliteStore& other() {
        if (!other_program.is_open()) {
            EXPECT_TRUE(other_program.open("ORVIKS.DAT", OpenMode::read_write).ok());
        }
        return other_program;
    }

    // Runs `act` once the screen shows `row24_text` at row 24, column 2 when
    // a key is read (the scan code of an extended key does not count), for
    // the times-th time: before that key is handed to the program.
    void when_row24_shows(const std::string& row24_text, int times, std::function<void()> act) {
        auto earlier = console.on_key_read;
        console.on_key_read = [this, earlier, row24_text, times, act, seen = 0,
                               scan_code_next = false](int key) mutable {
            if (earlier) earlier(key);
            const bool scan_code = scan_code_next;
            scan_code_next = !scan_code && key == 0;
            if (scan_code) return;
            if (console.text(24, 2, static_cast<int>(row24_text.size())) == row24_text && ++seen == times) act();
        };
    }

    // Runs `act` just before the times-th F10 is handed to the program.
    void before_f10(int times, std::function<void()> act) {
        auto earlier = console.on_key_read;
        console.on_key_read = [earlier, times, act, seen = 0, scan_code_next = false](int key) mutable {
            if (earlier) earlier(key);
            const bool scan_code = scan_code_next;
            scan_code_next = !scan_code && key == 0;
            if (scan_code && key == keys::kF10 && ++seen == times) act();
        };
    }

    std::string text(int row, int column, int length) const { return console.text(row, column, length); }
    uint8_t attribute(int row, int column) const { return console.attribute(row, column); }
    int cursor_row() const { return console.screen().cursor_row(); }
    int cursor_column() const { return console.screen().cursor_column(); }

    MemoryConsole console;
    SqliteStore data_file;  // the program's data file
    App app;
    SqliteStore other_program;
    std::optional<FailingWrites> failing_writes;
    std::vector<KeyMoment> moments;
    bool clock_ticks = false;
    int ticks = 0;
    fs::path directory;
    fs::path previous_directory;
};

}  // namespace orviks::testing_support
