// The command line as a user meets it: the real program run with each new
// form and each refusal, its exit status, the exact words on standard error,
// and the files in its directory afterwards: a refused command and a refused
// start (no terminal, TERM unset, TERM=dumb) leave no data file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "activity/sqlite_store.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace print_testing;

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs the program in `directory` with the arguments and the environment
// changed as given (PRN and PRN_CHARSET unset unless given). Standard error
// goes to a file; standard input and output are /dev/null and a file, or
// both a new pseudo-terminal.
ProgramRun run_program(const fs::path& directory, const fs::path& captures, const std::vector<std::string>& arguments,
                       const Environment& environment, bool on_terminal) {
    const fs::path out = captures / "out", err = captures / "err";
    int master = -1, slave = -1;
    if (on_terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(120);
        unsetenv("PRN");
        unsetenv("PRN_CHARSET");
        for (const auto& [name, value] : environment) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        const int input = on_terminal ? slave : open("/dev/null", O_RDONLY);
        const int output = on_terminal ? slave : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || error < 0) _exit(121);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(error, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>("orviks")};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(ORVIKS_BINARY, argv.data());
        _exit(122);
    }
    if (on_terminal) close(slave);
    int status = 0;
    waitpid(child, &status, 0);
    if (on_terminal) close(master);
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = on_terminal ? std::string() : read_file(out);
    run.err = read_file(err);
    return run;
}

std::set<std::string> files_in(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

// Today as the report heading writes it (format "%m/%d/%y"), or this month
// as the calendar's title does ("%B %Y").
std::string now_as(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

struct ProgramCase {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    bool on_terminal;
    int status;
    std::string err;        // exactly
    std::string out_holds;  // a text standard output holds; empty: it is empty
    std::set<std::string> files_after;
};

constexpr const char* kNoTerminal =
    "orviks: the full-screen program needs a terminal on standard input and standard output\n";
constexpr const char* kDashHint = "; a data file name beginning with '-' needs -- or ./ before it\n";
const std::set<std::string> kOnlyPlans = {"PLANS.DAT"};
const std::set<std::string> kPlansAndPrinter = {"PLANS.DAT", "PRN.TXT"};
const Environment kToStandardOutput = {{"PRN", "-"}};

const ProgramCase kCases[] = {
    // The daily report: today's without a date, the data file recognised as
    // one, each form of a date, the note of a day past the month's end.
    {"daily report of today", {"--daily-report", "PLANS.DAT"}, kToStandardOutput, false, 0, "", now_as("%m/%d/%y"),
     kOnlyPlans},
    {"daily report, one digit month and day", {"--daily-report", "1/5/27", "PLANS.DAT"}, kToStandardOutput, false, 0,
     "", "01/05/27 Tuesday", kOnlyPlans},
    {"daily report, ISO date after =", {"--daily-report=2027-01-05", "PLANS.DAT"}, kToStandardOutput, false, 0, "",
     "01/05/27 Tuesday", kOnlyPlans},
    {"daily report past the month's end", {"--daily-report", "02/30/26", "PLANS.DAT"}, kToStandardOutput, false, 0,
     "orviks: 02/30/26 taken as 02/28/26\n", "02/28/26 Saturday", kOnlyPlans},
    {"daily report, ISO past the month's end", {"--daily-report", "2026-02-30", "PLANS.DAT"}, kToStandardOutput,
     false, 0, "orviks: 2026-02-30 taken as 2026-02-28\n", "02/28/26 Saturday", kOnlyPlans},
    {"daily report, no such date", {"--daily-report", "13/01/89", "PLANS.DAT"}, kToStandardOutput, false, 2,
     "orviks: 13/01/89: not a date (MM/DD/YY, or YYYY-MM-DD of 1988-2087)\n", "", kOnlyPlans},
    {"daily report, a year outside the window", {"--daily-report=2088-01-01", "PLANS.DAT"}, kToStandardOutput, false,
     2, "orviks: 2088-01-01: not a date (MM/DD/YY, or YYYY-MM-DD of 1988-2087)\n", "", kOnlyPlans},
    {"daily report, missing data file", {"--daily-report", "MISSING.DAT"}, kToStandardOutput, false, 1,
     "orviks: MISSING.DAT: No such file or directory\n", "", kOnlyPlans},
    {"daily report, date after the data file", {"--daily-report", "PLANS.DAT", "1/5/27"}, {}, false, 2,
     "orviks: 1/5/27: unexpected argument (the DATE comes before the data file)\n", "", kOnlyPlans},
    {"daily report, data file after --", {"--daily-report", "1/5/27", "--", "-PLANS.DAT"}, kToStandardOutput, false, 1,
     "orviks: -PLANS.DAT: No such file or directory\n", "", kOnlyPlans},
    // The calendar: this month's without a month, each form, no data file.
    {"calendar of this month", {"--calendar"}, kToStandardOutput, false, 0, "", now_as("%B %Y"), kOnlyPlans},
    {"calendar, one digit month", {"--calendar", "1/27"}, kToStandardOutput, false, 0, "", "January 2027", kOnlyPlans},
    {"calendar, ISO month", {"--calendar=2027-01"}, kToStandardOutput, false, 0, "", "January 2027", kOnlyPlans},
    {"calendar, no such month", {"--calendar", "13/27"}, kToStandardOutput, false, 2,
     "orviks: 13/27: not a month (MM/YY, or YYYY-MM of 1988-2087)\n", "", kOnlyPlans},
    {"calendar with a data file", {"--calendar", "PLANS.DAT"}, {}, false, 2,
     "orviks: PLANS.DAT: unexpected argument (--calendar takes no data file)\n", "", kOnlyPlans},
    // Help and version, long and short.
    {"-h", {"-h"}, {}, false, 0, "", "Usage:", kOnlyPlans},
    {"-V", {"-V"}, {}, false, 0, "", "orviks ", kOnlyPlans},
    {"--help=x", {"--help=x"}, {}, false, 2, "orviks: --help: takes no value (see orviks --help)\n", "", kOnlyPlans},
    // Unknown options are never data files.
    {"unknown long option", {"--frobnicate"}, {}, false, 2,
     "orviks: --frobnicate: unknown option (see orviks --help)\n", "", kOnlyPlans},
    {"a dash name without --", {"-PLANS.DAT"}, {}, false, 2, std::string("orviks: -PLANS.DAT: unknown option") + kDashHint,
     "", kOnlyPlans},
    {"a dash name after a name", {"PLANS.DAT", "-x"}, {}, false, 2, std::string("orviks: -x: unknown option") + kDashHint,
     "", kOnlyPlans},
    {"a command option not first", {"PLANS.DAT", "--calendar"}, {}, false, 2,
     "orviks: --calendar: must be the first argument (see orviks --help)\n", "", kOnlyPlans},
    {"missing record file", {"--import"}, {}, false, 2, "orviks: --import: missing RECORDFILE (see orviks --help)\n",
     "", kOnlyPlans},
    {"empty data file name", {""}, {}, false, 2, "orviks: DATAFILE: the name is empty\n", "", kOnlyPlans},
    // Import and export: the file and the system's reason.
    {"import of a missing record file", {"--import", "none.rec", "PLANS.DAT"}, {}, false, 1,
     "orviks: none.rec: No such file or directory\n", "", kOnlyPlans},
    {"export of a missing data file", {"--export", "out.rec", "MISSING.DAT"}, {}, false, 1,
     "orviks: MISSING.DAT: No such file or directory\n", "", kOnlyPlans},
    {"export into a missing directory", {"--export", "none/out.rec", "PLANS.DAT"}, {}, false, 1,
     "orviks: none/out.rec: No such file or directory\n", "", kOnlyPlans},
    // Printers: a blank PRN is PRN.TXT; each failure names the printer.
    {"blank PRN", {"--calendar", "1/27"}, {{"PRN", "   "}}, false, 0, "", "", kPlansAndPrinter},
    {"printer in a missing directory", {"--calendar", "1/27"}, {{"PRN", "none/PRN.TXT"}}, false, 1,
     "orviks: none/PRN.TXT: No such file or directory\n", "", kOnlyPlans},
    {"printer command that fails", {"--calendar", "1/27"}, {{"PRN", "|cat > /dev/null; exit 1"}}, false, 1,
     "orviks: |cat > /dev/null; exit 1: the command exited with status 1\n", "", kOnlyPlans},
    {"printer command not found", {"--calendar", "1/27"}, {{"PRN", "|no-such-lp 2>/dev/null"}}, false, 1,
     "orviks: |no-such-lp 2>/dev/null: no-such-lp: not found\n", "", kOnlyPlans},
    {"unknown PRN_CHARSET", {"--calendar", "1/27"}, {{"PRN_CHARSET", "latin1"}}, false, 1,
     "orviks: PRN_CHARSET=latin1: not a character set of the printer (utf-8 or cp437)\n", "", kOnlyPlans},
    // Refused starts of the full-screen program create nothing.
    {"no terminal", {}, {}, false, 1, kNoTerminal, "", kOnlyPlans},
    {"no terminal, a new data file named", {"NEW.DAT"}, {}, false, 1, kNoTerminal, "", kOnlyPlans},
    {"no terminal, a dash name after --", {"--", "-NEW.DAT"}, {}, false, 1, kNoTerminal, "", kOnlyPlans},
    {"TERM unset", {}, {{"TERM", std::nullopt}}, true, 1,
     "orviks: the terminal type is unknown or unusable (TERM=)\n", "", kOnlyPlans},
    {"TERM=dumb", {"NEW.DAT"}, {{"TERM", "dumb"}}, true, 1,
     "orviks: the terminal type is unknown or unusable (TERM=dumb)\n", "", kOnlyPlans},
};

TEST(CommandLineProgram, EachFormAndRefusalWithItsStatusWordsAndFiles) {
    ScopedWorkDirectory work;
    const fs::path captures = work.path() / "captures";
    fs::create_directory(captures);
    int number = 0;
    for (const ProgramCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path directory = work.path() / ("case" + std::to_string(++number));
        fs::create_directory(directory);
        {
            SqliteStore plans;
            ASSERT_TRUE(plans.open((directory / "PLANS.DAT").string(), OpenMode::read_write).ok());
            ASSERT_TRUE(
                plans.write(daily_testing::Activity("01000000", "KIM", "HOME", "READ").every_day().describe("A book"))
                    .ok());
            ASSERT_TRUE(plans.close().ok());
        }
        const ProgramRun run = run_program(directory, captures, c.arguments, c.environment, c.on_terminal);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        if (c.out_holds.empty()) EXPECT_EQ(run.out, "");
        else EXPECT_NE(run.out.find(c.out_holds), std::string::npos) << run.out;
        EXPECT_EQ(files_in(directory), c.files_after);
    }
}

}  // namespace
}  // namespace orviks
