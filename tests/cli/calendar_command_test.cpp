// Tests of `orviks --calendar MM/YY` run as a program: the month checks with
// exit status 2, the printout on the printer of PRN, silence on success, and
// exit status 1 with a message for a printer failure.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace print_testing;

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

class CalendarCommandTest : public ::testing::Test {
protected:
    // Runs orviks --calendar MONTH in the work directory, PRN set to prn (or
    // unset), and gathers its exit status and output.
    CommandRun run(const std::string& month, const char* prn = nullptr) {
        return run_with(" --calendar " + shell_quoted(month), prn);
    }
    // The same with the arguments as shell text.
    CommandRun run_with(const std::string& arguments, const char* prn) {
        std::string command = "cd " + shell_quoted(directory.path().string()) + " && ";
        command += prn ? "PRN=" + shell_quoted(prn) + " " : std::string("unset PRN; ");
        command += shell_quoted(ORVIKS_BINARY) + arguments + " > out.txt 2> err.txt < /dev/null";
        CommandRun result;
        const int status = std::system(command.c_str());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = read_file(directory.path() / "out.txt");
        result.err = read_file(directory.path() / "err.txt");
        return result;
    }
    std::string golden(const std::string& name) {
        return read_file(fs::path(ORVIKS_FIXTURES) / "reports" / "golden" / name);
    }
    ScopedWorkDirectory directory;
};

TEST_F(CalendarCommandTest, PrintsToTheDefaultPrinterFileSilently) {
    CommandRun result = run("12/89");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(directory.path() / "PRN.TXT"), golden("calendar_1289.txt"));
}

TEST_F(CalendarCommandTest, DashPutsThePrintoutAloneOnStandardOutput) {
    CommandRun result = run("12/26", "-");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, golden("calendar_1226.txt"));
    EXPECT_EQ(result.err, "");
}

TEST_F(CalendarCommandTest, AMonthThatIsNotAMonthIsRefusedWithStatusTwo) {
    for (const char* month : {"13/89", "00/89", "01/8", "01-89", "0a/89", "01/89x", " 1/89", "01/ 9", "", "001/89",
                              "1987-12", "2088-01", "2026-13", "2026-0", "26-01", "2026/01", "2026-01-05"}) {
        CommandRun result = run(month);
        EXPECT_EQ(result.status, 2) << "\"" << month << "\"";
        EXPECT_EQ(result.out, "") << month;
        // One line on standard error.
        EXPECT_FALSE(result.err.empty()) << month;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_FALSE(fs::exists(directory.path() / "PRN.TXT")) << month;
    }
}

TEST_F(CalendarCommandTest, EveryYearOfTheWindowIsAcceptedInEachForm) {
    for (const char* month : {"01/00", "12/87", "01/88", "12/99", "1/89", "1988-01", "2087-12", "2026-2"}) {
        CommandRun result = run(month, "/dev/null");
        EXPECT_EQ(result.status, 0) << month << ": " << result.err;
    }
}

// The month in each form prints its calendar; without one, this month's.
TEST_F(CalendarCommandTest, EachFormOfAMonthPrintsItsCalendar) {
    for (const char* month : {"12/89", "2026-12", "1989-12", "2026-1"}) {
        CommandRun result = run(month, "-");
        EXPECT_EQ(result.status, 0) << month << ": " << result.err;
    }
    EXPECT_EQ(run("1989-12", "-").out, golden("calendar_1289.txt"));
    EXPECT_EQ(run("2026-12", "-").out, golden("calendar_1226.txt"));
    EXPECT_EQ(run("1/89", "-").out, golden("calendar_0189.txt"));

    // Without a month: this month's, the month the date command names.
    const std::string this_month = run_with(" --calendar $(date +%Y-%m)", "-").out;
    CommandRun result = run_with(" --calendar", "-");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, this_month);
    EXPECT_NE(this_month, "");
}

TEST_F(CalendarCommandTest, APrinterFailureIsStatusOneWithAMessage) {
    const std::string missing = (directory.path() / "missing" / "printer").string();
    for (const std::string& prn : {missing, std::string("|exit 4")}) {
        CommandRun result = run("01/89", prn.c_str());
        EXPECT_EQ(result.status, 1) << prn;
        EXPECT_NE(result.err.find(prn), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace orviks
