// The command orviks --export-ics FILE [--assignee NAME] [--from MM/DD/YY]
// [--ics-dates N] [DATAFILE]: its options in both forms, every refusal of
// the command line (status 2, one line, nothing written), file failures
// (status 1), the summary line and the notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activity/sqlite_store.h"
#include "cli/batch_commands.h"
#include "cli/command_line.h"
#include "tests/support/calendar_fixture.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace print_testing;

// Members are built before the constructor body runs, so the scratch directory and TZ are in place
// when ORVIKS.DAT is created by its relative name. Each test gets its own fixture object and so
// its own data file.
class ExportIcsCommand : public testing::Test {
protected:
    ExportIcsCommand() {
        SqliteStore data;
        EXPECT_TRUE(data.open("ORVIKS.DAT", OpenMode::read_write).ok());
        size_t refused = 0;
        EXPECT_TRUE(write_all(data, calendar_testing::small_schedule(), refused).ok());
    }

    // The command as the program runs it, through the parser.
    int run(std::vector<std::string> arguments) {
        // The parser takes the command as its first element, without a program name. The vector is
        // passed by value, so the insertion leaves the caller's list as it was and a test case can
        // still print it.
        arguments.insert(arguments.begin(), "--export-ics");
        const CommandLine command = parse_command_line(arguments);
        // Both captures must be ended before the next run starts, as googletest allows one capture
        // per stream at a time. Each run replaces out and err, so check them before running again.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = run_batch_command(command);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    // The DTSTART line of each event.
    std::vector<std::string> starts_of(const std::string& calendar) {
        std::vector<std::string> found;
        // Searching on from at + 1 steps past the match just handled; searching from at again
        // would find the same event for ever.
        for (size_t at = calendar.find("BEGIN:VEVENT"); at != std::string::npos;
             at = calendar.find("BEGIN:VEVENT", at + 1)) {
            // Including the CR LF ties the match to the start of a line, and + 2 then skips those
            // two bytes so that the result begins with DTSTART. The search does not stop at the
            // end of the event, so each event needs a DTSTART line of its own.
            const size_t start = calendar.find("\r\nDTSTART", at) + 2;
            found.push_back(calendar.substr(start, calendar.find("\r\n", start) - start));
        }
        return found;
    }

    ScopedWorkDirectory directory;
    ScopedEnvironment tz{"TZ", "Europe/Berlin"};
    std::string out, err;
};

bool is_one_line(const std::string& text) {
    // The first line feed must also be the last byte: "a\n" has it at 1 = 2 - 1 and passes,
    // "a\nb\n" has it at 1, not 3, and fails. The empty test comes first because back() on an
    // empty string is undefined.
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

TEST_F(ExportIcsCommand, RefusalsOfTheCommandLineAreStatus2AndWriteNothing) {
    // An empty FILE counts as a missing one. 0 and 36526 lie just outside the range of days,
    // 2088-01-01 is the day after the last date accepted, and an option given twice is refused
    // even when its two forms are mixed.
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{}, "orviks: --export-ics: missing FILE (see orviks --help)\n"},
        {{""}, "orviks: --export-ics: missing FILE (see orviks --help)\n"},
        {{"out.ics", "--from", "13/01/26"}, "orviks: 13/01/26: not a date (MM/DD/YY, or YYYY-MM-DD of 1988-2087)\n"},
        {{"out.ics", "--from=2088-01-01"},
         "orviks: 2088-01-01: not a date (MM/DD/YY, or YYYY-MM-DD of 1988-2087)\n"},
        {{"out.ics", "--from"}, "orviks: --from: missing DATE (see orviks --help)\n"},
        {{"out.ics", "--assignee"}, "orviks: --assignee: missing NAME (see orviks --help)\n"},
        {{"out.ics", "--ics-dates", "0"}, "orviks: --ics-dates 0: not a number of days from 1 to 36525\n"},
        {{"out.ics", "--ics-dates=36526"}, "orviks: --ics-dates 36526: not a number of days from 1 to 36525\n"},
        {{"out.ics", "--ics-dates", "7x"}, "orviks: --ics-dates 7x: not a number of days from 1 to 36525\n"},
        {{"out.ics", "--ics-dates"}, "orviks: --ics-dates: missing N (see orviks --help)\n"},
        {{"out.ics", "--zone", "UTC"}, "orviks: --zone: unknown option (see orviks --help)\n"},
        {{"out.ics", "--from", "01/05/26", "--from=01/06/26"}, "orviks: --from: given twice\n"},
        {{"out.ics", "A.DAT", "B.DAT"}, "orviks: B.DAT: unexpected argument (see orviks --help)\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets make an empty argument visible: {""} is shown as [], while {} shows nothing.
        for (const std::string& a : c.arguments) shown += "[" + a + "]";
        EXPECT_EQ(run(c.arguments), 2) << shown;
        EXPECT_EQ(err, c.message) << shown;
        EXPECT_EQ(out, "") << shown;
        EXPECT_FALSE(fs::exists("out.ics")) << shown;
    }
}

TEST_F(ExportIcsCommand, OptionsTakeTheirValueInEitherFormAndDashDashEndsThem) {
    // The starts from this run are the reference for the other spellings of the same date. ASSERT
    // stops the test here on failure, since the next line needs the file.
    ASSERT_EQ(run({"a.ics", "--from=02/29/28"}), 0) << err;
    const std::vector<std::string> from_leap_day = starts_of(read_file("a.ics"));
    ASSERT_EQ(run({"b.ics", "--from", "02/29/28", "ORVIKS.DAT"}), 0) << err;
    EXPECT_EQ(starts_of(read_file("b.ics")), from_leap_day);
    // The index relies on the order of events in the calendar: the third is the all-day one, whose
    // start has a date and no time. 2028 is a leap year, so 02/29 stands as given.
    EXPECT_EQ(from_leap_day[2], "DTSTART;VALUE=DATE:20280229") << "LEAP DAY";
    // The date in its ISO form and with one digit for the month.
    ASSERT_EQ(run({"iso.ics", "--from=2028-02-29"}), 0) << err;
    EXPECT_EQ(starts_of(read_file("iso.ics")), from_leap_day);
    ASSERT_EQ(run({"short.ics", "--from", "2/29/28"}), 0) << err;
    EXPECT_EQ(starts_of(read_file("short.ics")), from_leap_day);

    // A day past the end of its month is the month's last day: 02/30/27 is 02/28/27.
    ASSERT_EQ(run({"c.ics", "--from", "02/30/27", "--ics-dates", "2"}), 0) << err;
    // 2027 is no leap year, so two days from 02/28 are 02/28 and 03/01, and the one start found is
    // on the second of them. With the 8 left out that makes 9 activities, the same total as the 7
    // + 2 in SummariesAndNotes.
    EXPECT_EQ(starts_of(read_file("c.ics")),
              (std::vector<std::string>{"DTSTART;TZID=Europe/Berlin:20270301T093000"}));
    EXPECT_NE(out.find("(8 left out: due on no day in the 2 days from 02/28/27)"), std::string::npos) << out;
    EXPECT_EQ(err, "orviks: 02/30/27 taken as 02/28/27\n");

    // A data file whose name begins with dashes would be read as an option; after -- it is taken
    // as DATAFILE, while --assignee before it still applies.
    fs::copy_file("ORVIKS.DAT", "--odd.DAT");
    ASSERT_EQ(run({"d.ics", "--assignee=ANNA", "--", "--odd.DAT"}), 0) << err;
    EXPECT_NE(out.find("exported 3 activities from --odd.DAT to d.ics"), std::string::npos) << out;
}

TEST_F(ExportIcsCommand, SummariesAndNotes) {
    ASSERT_EQ(run({"plans.ics", "--from", "01/05/26"}), 0);
    // No DATAFILE was given, so ORVIKS.DAT is the default. The 87 in the closing date is 2087, the
    // last year that the date refusals above allow.
    EXPECT_EQ(out, "orviks: exported 7 activities from ORVIKS.DAT to plans.ics "
                   "(2 left out: due on no day from 01/05/26 to 12/31/87)\n");
    EXPECT_EQ(err, "");

    // On standard output the calendar stands alone; the summary goes to standard error.
    ASSERT_EQ(run({"-", "--assignee", "BEN", "--from", "01/05/26"}), 0);
    EXPECT_EQ(out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
    // "END:VCALENDAR" is 13 characters and CR LF 2 more, so the last 15 bytes must be exactly this
    // line. Together with the check of position 0, it shows that no summary text stands before or
    // after the calendar.
    EXPECT_EQ(out.substr(out.size() - 15), "END:VCALENDAR\r\n");
    EXPECT_EQ(err, "orviks: exported 3 activities from ORVIKS.DAT to standard output (1 left out: due on no day "
                   "from 01/05/26 to 12/31/87)\n");

    // An unknown assignee: an empty calendar, a note, status 0.
    ASSERT_EQ(run({"nobody.ics", "--assignee", "NOBODY"}), 0);
    // The note goes to standard error and the summary stays on standard output. Activities of
    // other assignees are not counted as left out, so the summary has no bracketed part.
    EXPECT_EQ(err, "orviks: note: no activity in ORVIKS.DAT is assigned to \"NOBODY\"; the calendar is empty\n");
    EXPECT_EQ(out, "orviks: exported 0 activities from ORVIKS.DAT to nobody.ics\n");
    EXPECT_EQ(read_file("nobody.ics").find("BEGIN:VEVENT"), std::string::npos);

    // A zone the calendar does not know: times of no zone, and a note.
    ScopedEnvironment unknown_zone("TZ", "Nowhere/Atlantis");
    ASSERT_EQ(run({"floating.ics"}), 0);
    EXPECT_EQ(err, "orviks: note: the time zone \"Nowhere/Atlantis\" is not one the calendar knows: appointment "
                   "times are written as local times of no zone\n");
    // This run has no --from, so the test fixes no start date and checks the shape of the summary,
    // not its counts.
    EXPECT_TRUE(is_one_line(out)) << out;
}

TEST_F(ExportIcsCommand, FileFailuresAreStatus1WithOneLine) {
    // In the last case FILE is ORVIKS.DAT and the data file defaults to the same name, so the
    // export would overwrite its own input.
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"out.ics", "MISSING.DAT"}, "orviks: MISSING.DAT: No such file or directory\n"},
        {{"no/such/out.ics"}, "orviks: no/such/out.ics: No such file or directory\n"},
        {{"ORVIKS.DAT"}, "orviks: ORVIKS.DAT: is the data file itself; nothing exported\n"},
    };
    const std::string before = read_file("ORVIKS.DAT");
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), 1) << c.arguments[0];
        EXPECT_EQ(err, c.message) << c.arguments[0];
        EXPECT_EQ(out, "") << c.arguments[0];
        EXPECT_FALSE(fs::exists("out.ics"));
        // Opening a missing data file for export must not create it.
        EXPECT_FALSE(fs::exists("MISSING.DAT"));
    }
    // Comparing inside EXPECT_TRUE keeps a failure from dumping the bytes of the data file into
    // the test log, as EXPECT_EQ would.
    EXPECT_TRUE(read_file("ORVIKS.DAT") == before);
}

}  // namespace
}  // namespace orviks
