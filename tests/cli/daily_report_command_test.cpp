// Tests of the command orviks --daily-report [DATE] [DATAFILE]: the dates it
// takes and those it refuses, today's report when none is given, the note of
// a day moved to its month's end, its failures (a missing data file, which it
// never creates, and a printer it cannot write) and its silence on success.
#include <gtest/gtest.h>

#include <string>

#include "activity/sqlite_store.h"
#include "base/cp437.h"
#include "cli/batch_commands.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace print_testing;
using daily_testing::Activity;

// A clock that stands still on one day.
class FixedClock : public Clock {
public:
    explicit FixedClock(std::string yymmdd) : today_(std::move(yymmdd)) {}
    std::string today_yymmdd() const override { return today_; }
    std::string time_of_day_hhmmsshh() const override { return "12000000"; }

private:
    std::string today_;
};

class DailyReportCommandTest : public ::testing::Test {
protected:
    ScopedWorkDirectory directory;
    ScopedEnvironment prn{"PRN", std::nullopt};  // PRN.TXT in the work directory

    void write_data_file() {
        SqliteStore file;
        ASSERT_TRUE(file.open("ORVIKS.DAT", OpenMode::read_write).ok());
        ASSERT_TRUE(file.write(Activity("01000000", "KIM", "HOME", "READ").every_day().describe("A book")).ok());
        ASSERT_TRUE(file.close().ok());
    }

    // Runs the command; its standard output and error are kept.
    int run(const std::string& date, const std::string& data_file = "ORVIKS.DAT") {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = run_daily_report_command(date, data_file, clock);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return status;
    }

    bool printed_anything() const { return fs::exists(directory.path() / "PRN.TXT"); }

    std::string out, err;
    FixedClock clock{"890314"};
};

bool is_one_line(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

TEST_F(DailyReportCommandTest, RefusesWhatIsNoDate) {
    write_data_file();
    for (const char* date : {"03/14/1989", "03-14-89", "03/14/89 ", " 3/14/89", "13/01/89", "00/10/89", "01/32/89",
                             "01/00/89", "ab/cd/ef", "03/1x/89", "03/14/8", "003/14/89", "3//89", "1987-12-31",
                             "2088-01-01", "89-03-14", "2026-13-01", "2026-03-32", "2026-3", "2026/03/14",
                             "03/14-89", "2026-03-14-"}) {
        EXPECT_EQ(run(date), 2) << '"' << date << '"';
        EXPECT_EQ(err, "orviks: " + std::string(date) + ": not a date (MM/DD/YY, or YYYY-MM-DD of 1988-2087)\n");
        EXPECT_TRUE(out.empty()) << date;
        EXPECT_FALSE(printed_anything()) << date;
    }
}

// Each form prints the report of its date: the heading carries it.
TEST_F(DailyReportCommandTest, TakesEveryFormOfADate) {
    write_data_file();
    const struct {
        const char* given;
        const char* heading_date;
    } cases[] = {
        {"03/14/89", "03/14/89"}, {"3/14/89", "03/14/89"},     {"1/5/27", "01/05/27"},
        {"01/5/27", "01/05/27"},  {"2027-01-05", "01/05/27"},  {"2027-1-5", "01/05/27"},
        {"1988-01-01", "01/01/88"}, {"2087-12-31", "12/31/87"}, {"12/31/99", "12/31/99"},
        {"01/01/00", "01/01/00"},
    };
    for (const auto& c : cases) {
        fs::remove(directory.path() / "PRN.TXT");
        EXPECT_EQ(run(c.given), 0) << c.given << ": " << err;
        EXPECT_TRUE(err.empty()) << c.given << ": " << err;
        const std::string printout = read_file(directory.path() / "PRN.TXT");
        EXPECT_EQ(printout.substr(45, 8), c.heading_date) << c.given << ": " << printout;
    }
}

TEST_F(DailyReportCommandTest, WithoutADateItPrintsTodaysReport) {
    write_data_file();
    clock = FixedClock("270105");
    EXPECT_EQ(run(""), 0) << err;
    EXPECT_TRUE(err.empty()) << err;
    const std::string today = read_file(directory.path() / "PRN.TXT");
    fs::remove(directory.path() / "PRN.TXT");
    EXPECT_EQ(run("01/05/27"), 0) << err;
    EXPECT_EQ(read_file(directory.path() / "PRN.TXT"), today);
}

// A day past the end of its month is its last day, as on the screen, and the
// command says so, in the form the date was given in.
TEST_F(DailyReportCommandTest, ADayPastTheMonthsEndIsItsLastDayAndSaysSo) {
    write_data_file();
    const struct {
        const char* given;
        const char* note;
        const char* heading_date;
    } cases[] = {
        {"02/30/26", "orviks: 02/30/26 taken as 02/28/26\n", "02/28/26"},
        {"2/31/88", "orviks: 2/31/88 taken as 02/29/88\n", "02/29/88"},
        {"04/31/90", "orviks: 04/31/90 taken as 04/30/90\n", "04/30/90"},
        {"2026-02-30", "orviks: 2026-02-30 taken as 2026-02-28\n", "02/28/26"},
        {"2000-2-31", "orviks: 2000-2-31 taken as 2000-02-29\n", "02/29/00"},
    };
    for (const auto& c : cases) {
        fs::remove(directory.path() / "PRN.TXT");
        EXPECT_EQ(run(c.given), 0) << c.given << ": " << err;
        EXPECT_EQ(err, c.note);
        EXPECT_TRUE(out.empty());
        const std::string printout = read_file(directory.path() / "PRN.TXT");
        EXPECT_EQ(printout.substr(45, 8), c.heading_date) << c.given << ": " << printout;
    }
}

TEST_F(DailyReportCommandTest, AMissingDataFileFailsAndIsNotCreated) {
    EXPECT_EQ(run("03/14/89", "MISSING.DAT"), 1);
    EXPECT_TRUE(is_one_line(err)) << err;
    EXPECT_NE(err.find("MISSING.DAT"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(directory.path() / "MISSING.DAT"));
    EXPECT_FALSE(printed_anything());
}

TEST_F(DailyReportCommandTest, AnUnwritablePrinterFails) {
    write_data_file();
    fs::create_directory(directory.path() / "printer-dir");
    ScopedEnvironment unwritable{"PRN", (directory.path() / "printer-dir").string()};  // a directory
    EXPECT_EQ(run("03/14/89"), 1);
    EXPECT_TRUE(is_one_line(err)) << err;
    EXPECT_NE(err.find("printer-dir"), std::string::npos) << err;
}

TEST_F(DailyReportCommandTest, IsSilentOnSuccess) {
    write_data_file();
    EXPECT_EQ(run("03/14/89"), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(err.empty());
    const std::string printout = read_file(directory.path() / "PRN.TXT");
    EXPECT_EQ(printout.rfind("   Activities for KIM", 0), 0u) << printout;

    // With PRN=- standard output carries the printed bytes alone.
    ScopedEnvironment to_standard_output{"PRN", std::string("-")};
    EXPECT_EQ(run("03/14/89"), 0);
    EXPECT_EQ(out, printout);
    EXPECT_TRUE(err.empty());
}

// The record's code page letters reach the printer in UTF-8, or as the code
// page bytes with PRN_CHARSET=cp437; nothing else of the printout differs.
TEST_F(DailyReportCommandTest, PrintsAccentedTextInUtf8OrInTheCodePage) {
    {
        SqliteStore file;
        ASSERT_TRUE(file.open("ORVIKS.DAT", OpenMode::read_write).ok());
        ASSERT_TRUE(file.write(Activity("01000000", "M\x9ALLER", "ESPA\xA5" "A", "CAF\x90")
                                   .every_day()
                                   .describe("Caf\x82 M\x81ller Espa\xA4" "a \x9C" "5", "Stra\xE1" "e \xEA\xE0"))
                        .ok());
        ASSERT_TRUE(file.close().ok());
    }
    EXPECT_EQ(run("03/14/89"), 0) << err;
    const std::string utf8 = read_file(directory.path() / "PRN.TXT");
    fs::remove(directory.path() / "PRN.TXT");
    {
        ScopedEnvironment charset{"PRN_CHARSET", std::string("cp437")};
        EXPECT_EQ(run("03/14/89"), 0) << err;
    }
    const std::string cp437 = read_file(directory.path() / "PRN.TXT");

    for (const char* text : {"Activities for MÜLLER", "ESPAÑA", "CAFÉ", "Café Müller España £5", "Straße Ωα"})
        EXPECT_NE(utf8.find(text), std::string::npos) << text << " in\n" << utf8;
    for (const char* bytes : {"Activities for M\x9ALLER", "Caf\x82 M\x81ller Espa\xA4" "a \x9C" "5"})
        EXPECT_NE(cp437.find(bytes), std::string::npos) << bytes;
    EXPECT_EQ(cp437_to_utf8(cp437), utf8);
    EXPECT_NE(cp437, utf8);
}

}  // namespace
}  // namespace orviks
