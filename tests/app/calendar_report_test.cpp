// Tests of ORVCAL, the month calendar: exact printouts of chosen months, the
// grid of every month of the year window against a true calendar, and the
// printer failures it reports.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/report_programs.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace print_testing;

// A missing fixture is reported with its path but does not stop the test, because EXPECT_TRUE lets
// the function go on to read_file.
std::string golden(const std::string& name) {
    const fs::path path = fs::path(ORVIKS_FIXTURES) / "reports" / "golden" / name;
    EXPECT_TRUE(fs::exists(path)) << path;
    return read_file(path);
}

ReportOutcome print_calendar(const char* month, PrinterUse use = PrinterUse::full_screen,
                             const std::string& open_data_file = "") {
    // The month field is five characters with no terminating NUL, as in 02/98, so the text passed
    // in must have at least five characters.
    char report_month[5];
    std::memcpy(report_month, month, 5);
    return ORVCAL(report_month, use, open_data_file);
}

// The printed lines without their CR LF; the closing form feed and its empty
// line are checked and taken off.
std::vector<std::string> printed_lines(const std::string& bytes) {
    const std::string ending = "\f\r\n";
    // The size is tested first so that bytes.size() - 3 cannot wrap around on a printout shorter
    // than the ending.
    EXPECT_TRUE(bytes.size() >= ending.size() && bytes.compare(bytes.size() - 3, 3, ending) == 0)
        << "the calendar ends with a page eject and an empty line";
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::size_t end = bytes.size() - ending.size();
    while (start < end) {
        std::size_t line_end = bytes.find("\r\n", start);
        // A CR LF found at or past end belongs to the closing form feed, not to a line. With
        // "abc\f\r\n", end is 3 and the CR LF is found at 4, so "abc" is reported as unfinished.
        if (line_end == std::string::npos || line_end >= end) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        lines.push_back(bytes.substr(start, line_end - start));
        // Stepping over just the two bytes of the CR LF keeps blank lines: two CR LF in a row give
        // an empty string, which counts as a line.
        start = line_end + 2;
    }
    return lines;
}

class CalendarReportTest : public ::testing::Test {
protected:
    ScopedWorkDirectory directory;
    // PRN is unset so that a setting in the environment of whoever runs the tests cannot send the
    // printout elsewhere. Tests that need another printer set PRN again in their own scope.
    ScopedEnvironment prn{"PRN", std::nullopt};  // PRN.TXT in the work directory
};

TEST_F(CalendarReportTest, PrintsExactlyTheGoldenCalendars) {
    struct Case {
        const char* month;
        const char* file;
        std::size_t lines;
    };
    // The line counts follow 6 + 7 * rows: four rows give 34, five give 41 and six give 48.
    const Case cases[] = {
        {"02/98", "calendar_0298.txt", 34},  // 28 days from a Sunday: four rows
        {"01/89", "calendar_0189.txt", 41},  // five rows
        {"12/89", "calendar_1289.txt", 48},  // 31 days from a Friday: six rows
        {"12/26", "calendar_1226.txt", 41},  // after 2000: the title says 2026
    };
    for (const auto& c : cases) {
        // Printing appends to PRN.TXT, so without this the second case would be compared with two
        // calendars at once.
        fs::remove("PRN.TXT");
        ReportOutcome outcome = print_calendar(c.month);
        ASSERT_TRUE(outcome.printed()) << outcome.message;
        const std::string printed = read_file("PRN.TXT");
        EXPECT_EQ(printed, golden(c.file)) << c.month;
        EXPECT_EQ(printed_lines(printed).size(), c.lines) << c.month;
    }
}

TEST_F(CalendarReportTest, TheTitleCarriesTheFourDigitYear) {
    // The two-digit years sit on both sides of the window's edge: 88 to 99 belong to the 1900s and
    // 00 to 87 to the 2000s, so 87 gives 2087 and 89 gives 1989.
    const std::pair<const char*, const char*> cases[] = {
        {"01/89", "January 1989"}, {"09/90", "September 1990"}, {"02/00", "February 2000"},
        {"12/26", "December 2026"}, {"12/87", "December 2087"}, {"05/99", "May 1999"}};
    for (auto [month, title] : cases) {
        fs::remove("PRN.TXT");
        ASSERT_TRUE(print_calendar(month).printed());
        const std::vector<std::string> lines = printed_lines(read_file("PRN.TXT"));
        // Stops here on a printout that is too short, since lines[1] below would be out of range.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], std::string(32, ' ') + title) << month;
    }
}

// Every month of 1988 to 2087: the rows a true calendar needs, each day's
// number in the cell of its true weekday, the cells before the 1st and after
// the last day blank.
TEST_F(CalendarReportTest, EveryMonthOfTheWindowMatchesATrueCalendar) {
    // The first month that fails ends both loops, but all wrong cells of that month are still
    // reported.
    int failures = 0;
    for (int yy = 0; yy <= 99 && failures == 0; ++yy) {
        for (int mm = 1; mm <= 12 && failures == 0; ++mm) {
            const int year = yy >= 88 ? 1900 + yy : 2000 + yy;
            char month[6];
            std::snprintf(month, sizeof month, "%02d/%02d", mm, yy);
            fs::remove("PRN.TXT");
            ASSERT_TRUE(print_calendar(month).printed()) << month;
            const std::vector<std::string> lines = printed_lines(read_file("PRN.TXT"));

            // timegm works in UTC, free of the local time zone, and fills in tm_wday from the
            // date, 0 being Sunday.
            std::tm first{};
            first.tm_year = year - 1900;
            first.tm_mon = mm - 1;
            first.tm_mday = 1;
            timegm(&first);
            // tm_mon counts from 0, so mm is the following month, and its day 0 is normalised to
            // the last day of the month wanted. For December, mm is 12, which rolls over to
            // January of the next year and back to December 31.
            std::tm last{};
            last.tm_year = year - 1900;
            last.tm_mon = mm;
            last.tm_mday = 0;
            timegm(&last);
            const int days = last.tm_mday;
            const int lead = first.tm_wday;  // cells before the 1st
            // Adding 6 rounds the division up to whole weeks. February 1998 has lead 0 and 28
            // days, 34 / 7 = 4 rows; December 1989 has lead 5 and 31 days, 42 / 7 = 6 rows.
            const std::size_t rows = (lead + days + 6) / 7;
            if (lines.size() != 6 + 7 * rows) {
                ADD_FAILURE() << month << ": " << lines.size() << " lines for " << rows << " rows";
                ++failures;
                continue;
            }
            for (std::size_t row = 0; row < rows; ++row) {
                const std::string& numbers = lines[6 + 7 * row];
                for (int cell = 0; cell < 7; ++cell) {
                    // With lead 5, cell 5 of row 0 gives day 1 and cell 4 gives day 0. Results
                    // below 1 or above the month's length are the cells that must be blank.
                    const int day = static_cast<int>(row) * 7 + cell - lead + 1;
                    std::string expected = "  ";
                    if (day >= 1 && day <= days)
                        expected = (day < 10 ? " " : std::to_string(day / 10)) + std::to_string(day % 10);
                    // The cells are 11 columns apart: cell 0 has its number in columns 4 and 5,
                    // cell 6 in columns 70 and 71.
                    const std::size_t column = 11 * (cell + 1) - 7;  // 1-based
                    // The length test also demands the blanks of empty cells at the end of a row,
                    // so a line with its trailing spaces cut off fails.
                    if (numbers.size() < column + 1 || numbers.substr(column - 1, 2) != expected) {
                        ADD_FAILURE() << month << " row " << row + 1 << " cell " << cell + 1 << ": \""
                                      << numbers << "\"";
                        ++failures;
                    }
                }
            }
        }
    }
}

TEST_F(CalendarReportTest, EachCalendarIsAppendedAfterTheLast) {
    // PRN.TXT is deliberately not removed between the two calls, and the result must be both
    // calendars in order with nothing between them.
    ASSERT_TRUE(print_calendar("02/98").printed());
    ASSERT_TRUE(print_calendar("12/89").printed());
    EXPECT_EQ(read_file("PRN.TXT"), golden("calendar_0298.txt") + golden("calendar_1289.txt"));
}

TEST_F(CalendarReportTest, APrinterThatCannotBeOpenedIsAFailureNamingIt) {
    // The directory "missing" is never made, so the printer file below it cannot be opened.
    const std::string path = (directory.path() / "missing" / "printer").string();
    ScopedEnvironment unwritable("PRN", path);
    ReportOutcome outcome = print_calendar("01/89");
    EXPECT_EQ(outcome.kind, ReportOutcome::Kind::printer_failed);
    EXPECT_NE(outcome.message.find(path), std::string::npos) << outcome.message;
}

TEST_F(CalendarReportTest, APrinterCommandThatFailsIsAFailure) {
    // A PRN that starts with a bar names a command that is fed the printout. This one takes all of
    // it and then fails, so the failure shows only in the exit status.
    ScopedEnvironment failing("PRN", "|cat > got; exit 1");
    ReportOutcome outcome = print_calendar("01/89");
    EXPECT_EQ(outcome.kind, ReportOutcome::Kind::printer_failed);
    EXPECT_NE(outcome.message.find("status 1"), std::string::npos) << outcome.message;
    EXPECT_EQ(read_file("got"), golden("calendar_0189.txt"));  // it was sent all the same
}

TEST_F(CalendarReportTest, StandardOutputOnlyOutsideTheFullScreenProgram) {
    ScopedEnvironment dash("PRN", "-");
    {
        // Each capture has a block of its own, so the first has ended before the second starts on
        // the same file.
        CapturedStandardOutput output(directory.path() / "stdout");
        ReportOutcome outcome = print_calendar("02/98", PrinterUse::full_screen);
        // A full-screen program must get a failure and leave standard output untouched, while the
        // batch call below prints there.
        EXPECT_EQ(outcome.kind, ReportOutcome::Kind::printer_failed);
        EXPECT_EQ(output.text(), "");
    }
    {
        CapturedStandardOutput output(directory.path() / "stdout");
        ReportOutcome outcome = print_calendar("02/98", PrinterUse::batch);
        EXPECT_TRUE(outcome.printed()) << outcome.message;
        EXPECT_EQ(output.text(), golden("calendar_0298.txt"));
    }
}

TEST_F(CalendarReportTest, AMonthThatIsNoMonthPrintsNothing) {
    // Month too high, month zero, a letter among the digits, and a wrong separator. Each text
    // still has the five characters that print_calendar copies.
    for (const char* month : {"13/89", "00/89", "1a/89", "01-89"}) {
        ReportOutcome outcome = print_calendar(month);
        EXPECT_FALSE(outcome.printed()) << month;
    }
    // Checked once after all the calls: even one that had opened the printer file would have left
    // it behind.
    EXPECT_FALSE(fs::exists("PRN.TXT"));
}

}  // namespace
}  // namespace orviks
