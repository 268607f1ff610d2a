// The start-up screens and the menus on an in-memory screen with a scripted
// keyboard and a fixed clock: the title screen, the frame and header, the
// weekday of the header, the main, inquiry and report menus with their
// remembered start options, the report date and month entry, and the
// command-line parser.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "activity/sqlite_store.h"
#include "app/app.h"
#include "app/menus.h"
#include "app/report_entry.h"
#include "app/screen_operations.h"
#include "app/screen_program.h"
#include "app/title_screen.h"
#include "screen/keys.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/memory_console.h"

namespace orviks {
namespace {

namespace fs = std::filesystem;

// An App over a MemoryConsole and a data file in a fresh directory, which is
// also the current directory (so PRN.TXT lands there).
class SpineTest : public ::testing::Test {
protected:
    SpineTest() : console("261231", "09300000"), app(console, data_file) {}

    void SetUp() override {
        previous_directory = fs::current_path();
        directory = fs::temp_directory_path() / ("orviks-spine-" + std::to_string(getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
        fs::current_path(directory);
        setenv("PRN", (directory / "printer.out").c_str(), 1);
        set_data_file_name(app, "ORVIKS.DAT");
    }
    void TearDown() override {
        if (app.data_file.is_open()) app.data_file.close();
        unsetenv("PRN");
        fs::current_path(previous_directory);
        fs::remove_all(directory);
    }

    std::string text(int row, int column, int length) const { return console.text(row, column, length); }
    uint8_t attribute(int row, int column) const { return console.attribute(row, column); }
    // Whether columns first..last of a row all carry one attribute.
    bool row_has_attribute(int row, int first, int last, uint8_t expected) const {
        for (int column = first; column <= last; ++column)
            if (attribute(row, column) != expected) return false;
        return true;
    }
    // Whether any screen sent to the display showed the text at a place.
    bool was_presented(int row, int column, const std::string& wanted) const {
        for (const CellScreen& screen : console.presented())
            if (screen.text(row, column, column + static_cast<int>(wanted.size()) - 1) == wanted)
                return true;
        return false;
    }

    std::string printed() const {
        std::ifstream file(directory / "printer.out", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    MemoryConsole console;
    SqliteStore data_file;
    App app;
    fs::path directory;
    fs::path previous_directory;
};

TEST_F(SpineTest, TitleScreenShowsBannerTextsAndFileNameAndWaitsForOneKey) {
    console.type("x");
    show_title_screen(app);

    EXPECT_EQ(console.keys_left(), 0u);
    // The banner: five rows of 52 cells at column 15, drawn cells as code 1.
    for (int row = 6; row <= 10; ++row) {
        std::string banner = text(row, 15, 52);
        EXPECT_NE(banner.find('\x01'), std::string::npos) << "row " << row;
        EXPECT_EQ(banner.find('.'), std::string::npos) << "row " << row;
    }
    EXPECT_EQ(text(13, 25, 30), "An Activity Scheduling Program");
    EXPECT_EQ(attribute(13, 25), 0x0F);
    EXPECT_EQ(text(24, 29, 30), "Any key to continue           ");
    EXPECT_EQ(text(22, 3, 60), "File Name:ORVIKS.DAT" + std::string(40, ' '));
    EXPECT_TRUE(row_has_attribute(22, 3, 62, 0x0F));
    EXPECT_EQ(text(17, 11, 39).find_first_not_of(' '), 0u);
    EXPECT_EQ(text(17, 52, 19).substr(0, 6), "ORVIKS");
}

TEST_F(SpineTest, FrameAndHeaderWithTodaysDateAndWeekday) {
    draw_frame(app);

    EXPECT_EQ(text(1, 1, 80), "\xDA" + std::string(78, '\xC4') + "\xBF");
    EXPECT_EQ(text(3, 1, 80), "\xC3" + std::string(78, '\xC4') + "\xB4");
    EXPECT_EQ(text(23, 1, 80), "\xC3" + std::string(78, '\xC4') + "\xB4");
    EXPECT_EQ(text(25, 1, 80), "\xC0" + std::string(78, '\xC4') + "\xD9");
    for (int row : {2, 4, 12, 22, 24}) {
        EXPECT_EQ(text(row, 1, 1), "\xB3") << row;
        EXPECT_EQ(text(row, 80, 1), "\xB3") << row;
    }
    EXPECT_EQ(text(2, 3, 15), "O r v i k s 2.4");
    EXPECT_EQ(text(2, 60, 8), "12/31/26");
    EXPECT_EQ(text(2, 69, 9), "Thursday ");
    EXPECT_TRUE(row_has_attribute(1, 1, 80, 0x07));
}

TEST(Weekday, HeaderWeekdaysUnderTheYearWindow) {
    struct Case {
        int yy, mm, dd, weekday;
    } cases[] = {
        {89, 1, 1, 1},    // Sunday
        {88, 2, 29, 2},   // Monday
        {99, 12, 31, 6},  // Friday
        {26, 12, 31, 5},  // Thursday, not the Friday of 1926
        {1, 1, 1, 2},     // 1 January 2001, a Monday
        {0, 2, 29, 3},    // 2000 is a leap year: a Tuesday
    };
    for (const Case& c : cases)
        EXPECT_EQ(compute_weekday(c.yy, c.mm, c.dd), c.weekday) << c.mm << "/" << c.dd << "/" << c.yy;
}

TEST_F(SpineTest, MainMenuStartsOnInquiriesIgnoresEscAndQuits) {
    open_data_file(app);
    bool checked_first_draw = false;
    console.on_key_read = [&](int) {
        if (checked_first_draw) return;
        checked_first_draw = true;
        EXPECT_EQ(text(7, 24, 10), " Main Menu");
        EXPECT_TRUE(row_has_attribute(11, 24, 55, 0x78));  // " Inquiries"
        EXPECT_EQ(text(24, 2, 48), " Select item using up/down arrow keys then Enter");
        EXPECT_EQ(text(22, 3, 20), "File Name:ORVIKS.DAT");
    };
    // Esc chooses nothing and the menu is chosen from again; then Down, Down
    // to Quit.
    console.key(keys::kEsc).extended(keys::kDown).extended(keys::kDown).key(keys::kEnter);
    run_main_menu(app);

    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(app.main_menu_start, 5);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << row;
}

TEST_F(SpineTest, MenusRememberTheLastChoice) {
    open_data_file(app);
    int reads = 0;
    console.on_key_read = [&](int) {
        ++reads;
        // Back on the main menu after the report menu: " Reports" is highlighted.
        if (reads == 5) {
            EXPECT_TRUE(row_has_attribute(12, 24, 55, 0x78));
        }
    };
    console.extended(keys::kDown).key(keys::kEnter);  // reads 1-3: " Reports"
    console.key(keys::kEsc);                          // read 4: Esc on the report menu
    console.extended(keys::kDown).key(keys::kEnter);  // reads 5-7: " Quit"
    run_main_menu(app);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(SpineTest, InquiryMenuReturnsOnEscAndRemembersItsChoice) {
    open_data_file(app);
    console.key(keys::kTab).key(keys::kEnter);  // " Assignments"
    console.key(keys::kEsc);                    // leaves the (empty) value box
    console.key(keys::kEsc);                    // Esc is " Main Menu"
    run_inquiry_menu(app);
    EXPECT_EQ(app.inquiry_menu_start, 2);
    EXPECT_EQ(console.keys_left(), 0u);
    // The box (rows 5-12, columns 19-37) was erased.
    for (int row = 5; row <= 12; ++row) EXPECT_EQ(text(row, 19, 19), std::string(19, ' ')) << row;
}

// Report date entry: each case types keys into the month, day and year fields
// and ends with the exit key of the last field and the date held.
TEST_F(SpineTest, ReportDateEntry) {
    struct Case {
        const char* name;
        std::function<void(MemoryConsole&)> keys;
        int last_key;
        const char* date;
    } cases[] = {
        {"Enter through all three fields prints today",
         [](MemoryConsole& c) { c.key(13).key(13).key(13); }, 13, "12/31/26"},
        {"month 13 opens the month again",
         [](MemoryConsole& c) { c.type("13").key(13).type("05").key(13).key(13).key(13); }, 13, "05/31/26"},
        {"day 32 and day 00 are refused",
         [](MemoryConsole& c) { c.key(13).type("32").key(13).type("00").key(13).type("15").key(13).key(13); },
         13, "12/15/26"},
        {"years 00 and 87 are accepted",
         [](MemoryConsole& c) { c.key(13).key(13).type("00").key(13); }, 13, "12/31/00"},
        {"Esc in the month abandons", [](MemoryConsole& c) { c.key(27); }, 27, "12/31/26"},
        {"Esc in the day abandons", [](MemoryConsole& c) { c.key(13).key(27); }, 27, "12/31/26"},
        {"Esc in the year goes back to the month",
         [](MemoryConsole& c) { c.key(13).key(13).key(27).type("02").key(27); }, 27, "02/31/26"},
        {"Up in the month goes to the year, Up in the year to the day",
         [](MemoryConsole& c) { c.extended(72).type("89").extended(72).type("04").key(9).key(13); }, 13,
         "12/04/89"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        show_header(app);
        c.keys(console);
        EXPECT_EQ(enter_report_date(app), c.last_key);
        EXPECT_EQ(std::string(app.report_date, 8), c.date);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(text(24, 2, 21), " Enter report date - ");
    }
}

TEST_F(SpineTest, ReportMonthEntry) {
    show_header(app);
    // Month 13 refused; 02; Esc in the year back to the month; Enter; Up in
    // the year back to the month; Enter; 98.
    console.type("13").key(13).type("02").key(13).key(27).key(13).extended(72).key(13).type("98").key(13);
    EXPECT_EQ(enter_report_month(app), 13);
    EXPECT_EQ(std::string(app.report_month, 5), "02/98");
    EXPECT_EQ(text(24, 2, 29), " Enter report month + year - ");
}

TEST_F(SpineTest, DailyReportShowsThePrintingMessageBeforeItRunsAndReopensTheFile) {
    open_data_file(app);
    show_header(app);
    // Report menu: Enter on " Daily Activity Report", Enter through the date,
    // then Esc on the report menu.
    console.key(13).key(13).key(13).key(13).key(27);
    run_report_menu(app);
    EXPECT_TRUE(was_presented(24, 40, " Printing report - Please wait "));
    // The report ran on the empty file: its one rule line and the page eject.
    EXPECT_EQ(printed(), std::string(80, '-') + "\r\n\f\r\n");
    EXPECT_TRUE(app.data_file.is_open());
    EXPECT_EQ(app.report_menu_start, 1);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(SpineTest, ALongDataFileNameIsOpenedWholeAndShownCutWithAMark) {
    const std::string name = "a-data-file-with-a-name-longer-than-forty-characters.dat";
    set_data_file_name(app, name);
    open_data_file(app);
    EXPECT_EQ(app.data_file.file_name(), name);
    EXPECT_TRUE(std::filesystem::exists(directory / name));
    show_file_name(app);
    EXPECT_EQ(text(22, 3, 60), "File Name:" + name.substr(0, 39) + "\xAF" + std::string(10, ' '));
}

TEST_F(SpineTest, TheDataFileIsTheOneNamedWithItsTrailingBlank) {
    // Two data files whose names differ only by a trailing blank.
    for (const auto& [name, activity] : {std::pair{"plan.dat ", "GIVEN"}, std::pair{"plan.dat", "TRIMMED"}}) {
        SqliteStore file;
        ASSERT_TRUE(file.open(name, OpenMode::read_write).ok());
        ASSERT_TRUE(file.write(daily_testing::Activity("01000000", "KIM", "HOME", activity).every_day()).ok());
    }
    set_data_file_name(app, "plan.dat ");
    open_data_file(app);
    EXPECT_EQ(app.data_file.file_name(), "plan.dat ");
    show_file_name(app);
    EXPECT_EQ(text(22, 3, 60), "File Name:plan.dat " + std::string(41, ' '));

    show_header(app);
    console.key(13).key(13).key(13).key(13).key(27);  // the daily report of today
    run_report_menu(app);
    EXPECT_NE(printed().find("GIVEN"), std::string::npos) << printed();
    EXPECT_EQ(printed().find("TRIMMED"), std::string::npos) << printed();
    EXPECT_EQ(app.data_file.file_name(), "plan.dat ");  // opened again after the report
}

TEST_F(SpineTest, EscInTheReportDateDoesNotPrint) {
    open_data_file(app);
    show_header(app);
    console.key(13).key(27).key(27);
    run_report_menu(app);
    EXPECT_FALSE(was_presented(24, 40, " Printing report"));
    EXPECT_FALSE(fs::exists(directory / "printer.out"));
}

TEST_F(SpineTest, CalendarIsPrintedForTheMonthEntered) {
    open_data_file(app);
    console.key(9).key(13).type("02").key(13).type("98").key(13).key(27);
    run_report_menu(app);
    EXPECT_TRUE(was_presented(24, 40, " Printing report - Please wait "));
    EXPECT_EQ(app.report_menu_start, 2);
    EXPECT_EQ(std::string(app.report_month, 5), "02/98");
    EXPECT_NE(printed().find("February 1998"), std::string::npos);
}

}  // namespace
}  // namespace orviks
