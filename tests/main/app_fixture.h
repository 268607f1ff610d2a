// A test fixture for the screens of the main program: an App over a
// MemoryConsole (scripted keys, fixed clock) and a data file "ORVIKS.DAT" in a
// fresh directory that is the current directory while the test runs, with
// helpers to store activities, read back what is stored and look at the
// screen at the moment a key is read.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "activity/activity_record.h"
#include "activity/data_file.h"
#include "main/app.h"
#include "main/screen_program.h"
#include "screen/memory_console.h"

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
    AppFixture() : console("890101", "12000000"), app(console) {
        console.on_key_read = [this](int key) {
            moments.push_back({key, console.screen()});
            if (clock_ticks) {
                ++ticks;
                char time[9];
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

    std::string text(int row, int column, int length) const { return console.text(row, column, length); }
    uint8_t attribute(int row, int column) const { return console.attribute(row, column); }
    int cursor_row() const { return console.screen().cursor_row(); }
    int cursor_column() const { return console.screen().cursor_column(); }

    MemoryConsole console;
    App app;
    std::vector<KeyMoment> moments;
    bool clock_ticks = false;
    int ticks = 0;
    fs::path directory;
    fs::path previous_directory;
};

}  // namespace orviks::testing_support
