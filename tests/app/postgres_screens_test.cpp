// The screens on a schedule kept on PostgreSQL whose connection is lost while
// they run: F10 of Add and of Change shows the write error with the form kept,
// and the next F10 connects again and stores it; Display mode pages on over
// a lost connection from where it stood.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "activity/postgres_store.h"
#include "app/app.h"
#include "app/maintenance.h"
#include "app/screen_program.h"
#include "screen/keys.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/memory_console.h"
#include "tests/support/postgres_test_support.h"

namespace orviks {
namespace {

const std::string kWriteError = " Write Error on disk - Press return ";

class PostgresScreens : public ::testing::Test {
protected:
    void SetUp() override {
        set_data_file_name(app, database.uri());
        open_data_file(app);
        // Every key read is seen: the row 24 of that moment is kept, and a
        // cut planned for the n-th F10 happens just before it is handed on.
        console.on_key_read = [this](int key) {
            row24_at_keys.push_back(console.text(24, 2, 36));
            const bool scan_code = scan_code_next;
            scan_code_next = !scan_code && key == 0;
            if (scan_code && key == keys::kF10 && ++f10_seen == cut_at_f10) database.cut_connections();
        };
    }

    bool write_error_was_shown() const {
        for (const std::string& row : row24_at_keys)
            if (row == kWriteError) return true;
        return false;
    }

    std::vector<std::string> stored_names() {
        std::vector<std::string> names;
        PostgresStore reader;
        EXPECT_TRUE(reader.open(database.uri(), OpenMode::read_only).ok());
        reader.for_each_record([&](const ActivityRecord& record) {
            names.emplace_back(record.activity_name, 10);
            return true;
        });
        return names;
    }

    const test::ScratchDatabase database;
    MemoryConsole console{"890101", "12000000"};
    PostgresStore store;
    App app{console, store};
    std::vector<std::string> row24_at_keys;
    bool scan_code_next = false;
    int f10_seen = 0;
    int cut_at_f10 = 0;
};

TEST_F(PostgresScreens, AnAddWhoseConnectionWasLostShowsTheWriteErrorAndTheNextF10StoresIt) {
    cut_at_f10 = 1;
    console.type("Walk").key(keys::kEnter).type("Anna").key(keys::kEnter);
    console.type("Park").key(keys::kEnter).type("Around the lake").key(keys::kEnter);
    // F10 meets the write error; Enter goes back into the form as typed, and
    // F10 stores it.
    console.extended(keys::kF10).key(keys::kEnter).extended(keys::kF10).key(keys::kEsc);
    EXPECT_NO_THROW(add_activities(app));
    EXPECT_TRUE(write_error_was_shown());
    EXPECT_EQ(stored_names(), std::vector<std::string>{"Walk      "});
}

TEST_F(PostgresScreens, AChangeWhoseConnectionWasLostIsKeptAndStoredAtTheNextF10) {
    for (const char* key : {"10000000", "11000000"})
        ASSERT_TRUE(store.write(test::make_record(key, key[1] == '0' ? "Alpha" : "Bravo", "Anna", "Home")).ok());
    ASSERT_TRUE(store.close().ok());
    open_data_file(app);
    cut_at_f10 = 1;
    // Alpha is shown; F4, the name changed, F10 (the write error), F10 again.
    console.extended(keys::kF4).type("Aloha");
    console.extended(keys::kF10).extended(keys::kF10);
    console.key(keys::kEsc);
    EXPECT_NO_THROW(browse_activities(app, Direction::forward));
    EXPECT_TRUE(write_error_was_shown());
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"Aloha     ", "Bravo     "}));

    // Once more with a new name, the connection lost before Display mode
    // pages on: F1 still finds Bravo.
    row24_at_keys.clear();
    f10_seen = 0;
    cut_at_f10 = 0;
    ASSERT_TRUE(store.close().ok());
    open_data_file(app);
    console.extended(keys::kF4).type("Apple").extended(keys::kF10);
    console.extended(keys::kF1).key(keys::kEsc);
    database.cut_connections();
    EXPECT_NO_THROW(browse_activities(app, Direction::forward));
    EXPECT_FALSE(write_error_was_shown()) << "the first read after the loss connects again";
    EXPECT_EQ(std::string(app.record.activity_name, 5), "Bravo");
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"Apple     ", "Bravo     "}));
}

}  // namespace
}  // namespace orviks
