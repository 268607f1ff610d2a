// Tests of the command orviks --daily-report MM/DD/YY [DATAFILE]: the dates
// it refuses, its failures (a missing data file, which it never creates, and
// a printer it cannot write) and its silence on success.
#include <gtest/gtest.h>

#include <string>

#include "activity/sqlite_store.h"
#include "cli/batch_commands.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace print_testing;
using daily_testing::Activity;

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
        const int status = run_daily_report_command(date, data_file);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return status;
    }

    bool printed_anything() const { return fs::exists(directory.path() / "PRN.TXT"); }

    std::string out, err;
};

bool is_one_line(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

TEST_F(DailyReportCommandTest, RefusesWhatIsNoDateMMDDYY) {
    write_data_file();
    for (const char* date : {"", "3/14/89", "03/14/1989", "03-14-89", "03/14/89 ", " 3/14/89", "13/01/89",
                             "00/10/89", "01/32/89", "01/00/89", "ab/cd/ef", "03/1x/89", "03/14/8"}) {
        EXPECT_EQ(run(date), 2) << '"' << date << '"';
        EXPECT_TRUE(is_one_line(err)) << '"' << date << "\": " << err;
        EXPECT_TRUE(out.empty()) << date;
        EXPECT_FALSE(printed_anything()) << date;
    }
}

TEST_F(DailyReportCommandTest, AcceptsEveryDayOneToThirtyOneAndEveryYear) {
    write_data_file();
    // A day past the end of its month is moved to its last day by the report.
    for (const char* date : {"02/31/89", "04/31/90", "12/31/99", "01/01/00", "06/15/87"}) {
        EXPECT_EQ(run(date), 0) << date << ": " << err;
        EXPECT_TRUE(err.empty()) << date;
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

}  // namespace
}  // namespace orviks
