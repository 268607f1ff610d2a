// The same records in an SQLite data file and in a schedule on PostgreSQL
// give the same bytes from the real program: --daily-report for several
// dates, --calendar and --export. The records are imported by the program
// too, from one record file of varied activities (every frequency, reminder
// windows, appointment times, money, code page letters in the names).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/activity_test_support.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/postgres_test_support.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using daily_testing::Activity;

// Inside single quotes the shell takes every character as it is except the quote itself. That one
// is written as a closing quote, an escaped quote and an opening quote, so it's becomes 'it'\''s'.
// Empty text gives '', which still reaches the program as an argument.
std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// status stays -1 when no exit status could be had; a real one lies between 0 and 255, so the two
// cannot be confused.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs orviks with the arguments (each quoted) in the directory, PRN=-.
ProgramRun run_orviks(const test::ScratchDirectory& directory, const std::vector<std::string>& arguments) {
    // Setting PRN in front of the command changes it for this one run and leaves the test's own
    // environment alone.
    std::string command = "PRN=- " + shell_quoted(ORVIKS_BINARY);
    for (const std::string& argument : arguments) command += " " + shell_quoted(argument);
    // Both files are written anew by each run, so their content must be read before the next one
    // starts. Standard input is empty, so a command that tried to read it would meet its end and
    // not wait for a terminal.
    command += " > " + shell_quoted(directory.file("out")) + " 2> " + shell_quoted(directory.file("err")) +
               " < /dev/null";
    ProgramRun run;
    // std::system returns a wait status and not the exit status itself, so the number has to be
    // taken out with the macros below.
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = test::read_bytes(directory.file("out"));
    run.err = test::read_bytes(directory.file("err"));
    return run;
}

// The remainder keeps the text to two digits, which with the closing zero fill the buffer: 7 gives
// "07" and 123 gives "23". Callers pass no negative values.
std::string two_digits(int value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

// Activities of 12 people at 8 places, every kind of frequency.
std::vector<ActivityRecord> varied_activities(int count) {
    // The fixed seed makes every run of the same build draw the same records, so a difference
    // between the engines can be reproduced.
    std::mt19937 random(1989);
    const char* people[] = {"ANNA", "BO", "CL\x82O", "DAN", "\x8E" "SA", "FINN", "GUS", "H\x94L", "IDA",
                            "JO", "KIM", "LEA"};
    std::vector<ActivityRecord> records;
    for (int i = 0; i < count; ++i) {
        char key[9];
        // Keys are eight digits, distinct and rising with i: 01000000, 01000007, and 01004193 for
        // the last of 600. The export test relies on this order when it compares the output with
        // the input file.
        std::snprintf(key, sizeof key, "%08d", 1000000 + i * 7);
        const std::string person = people[random() % std::size(people)];
        const std::string place = "PLACE" + two_digits(static_cast<int>(random() % 8));
        const std::string name = (i % 5 == 0 ? std::string("M\x81SIK") : std::string("ACT")) + two_digits(i % 40);
        Activity activity(key, person, place, name);
        // Days of the month stop at 28 so that every month has them. The last case picks a weekday
        // first and then replaces the frequency with 'W'; the flags for that frequency are filled
        // in further down.
        switch (random() % 4) {
            case 0: activity.every_day(); break;
            case 1: activity.on_weekday(static_cast<int>(random() % 7) + 1); break;
            case 2: activity.monthly_on(two_digits(static_cast<int>(random() % 28) + 1)); break;
            default: activity.on_weekday(static_cast<int>(random() % 7) + 1).frequency('W'); break;
        }
        activity.remind(two_digits(static_cast<int>(random() % 8)))
            .money(two_digits(static_cast<int>(random() % 100)) + "0" + std::to_string(random() % 1000 + 100))
            .takes(two_digits(static_cast<int>(random() % 5)), two_digits(static_cast<int>(random() % 60)))
            .priority(two_digits(static_cast<int>(random() % 10)))
            .describe("Activity number " + std::to_string(i), i % 3 ? "" : "and its second line");
        if (random() % 2) activity.at(two_digits(static_cast<int>(random() % 12) + 1), "30", "PM");
        ActivityRecord record = activity;
        // The flags are set on the finished record, once its frequency is known. 0xAA sets every
        // other bit, so the field is neither empty nor full.
        if (record.frequency[0] == 'W') std::memset(record.week_of_year_flags, 0xAA, sizeof record.week_of_year_flags);
        records.push_back(record);
    }
    // The records are returned in the order they were made, which is also the order of their keys.
    return records;
}

// The order matters: both stores are filled from one record file before anything is compared, so a
// difference in the later output comes from how the program stores or reads the records and not
// from the input.
TEST(EnginesSameOutput, DailyReportsCalendarAndExportAreTheSameBytesFromBothEngines) {
    test::ScratchDirectory directory;
    const test::ScratchDatabase database;
    const std::string sqlite_file = directory.file("ORVIKS.DAT");
    const std::vector<ActivityRecord> records = varied_activities(600);
    test::write_bytes(directory.file("in.rec"), test::bytes_of(records));

    // An import that fails ends the test, since every later comparison needs both stores filled.
    for (const std::string& data_file : {sqlite_file, database.uri()}) {
        const ProgramRun imported = run_orviks(directory, {"--import", directory.file("in.rec"), data_file});
        ASSERT_EQ(imported.status, 0) << imported.err;
    }

    // 12/31/99 and 01/01/00 are neighbouring days across the turn of the century, where two-digit
    // years run backwards, and 02/29/88 is a leap day.
    for (const char* date : {"03/14/89", "12/31/99", "01/01/00", "02/29/88", "07/04/26"}) {
        SCOPED_TRACE(date);
        const ProgramRun from_sqlite = run_orviks(directory, {"--daily-report", date, sqlite_file});
        const ProgramRun from_postgres = run_orviks(directory, {"--daily-report", date, database.uri()});
        // Both statuses are checked before the outputs, because two failed runs could print
        // nothing and so compare equal.
        ASSERT_EQ(from_sqlite.status, 0) << from_sqlite.err;
        ASSERT_EQ(from_postgres.status, 0) << from_postgres.err;
        EXPECT_GT(from_sqlite.out.size(), 5000u) << "a report of many entries";
        // Comparing inside EXPECT_TRUE keeps a failure to one short message; EXPECT_EQ would print
        // both reports in full.
        EXPECT_TRUE(from_sqlite.out == from_postgres.out) << "the reports differ";
        EXPECT_EQ(from_postgres.err, "");
    }

    // The calendar reads no data file; it is the same whatever the engine.
    const ProgramRun calendar = run_orviks(directory, {"--calendar", "12/89"});
    ASSERT_EQ(calendar.status, 0) << calendar.err;
    EXPECT_FALSE(calendar.out.empty());

    const ProgramRun exported_sqlite = run_orviks(directory, {"--export", "-", sqlite_file});
    const ProgramRun exported_postgres = run_orviks(directory, {"--export", "-", database.uri()});
    ASSERT_EQ(exported_sqlite.status, 0) << exported_sqlite.err;
    ASSERT_EQ(exported_postgres.status, 0) << exported_postgres.err;
    // An export is the records one after another with nothing between them, so 600 records make
    // exactly 600 times kSize bytes.
    EXPECT_EQ(exported_postgres.out.size(), records.size() * ActivityRecord::kSize);
    EXPECT_TRUE(exported_sqlite.out == exported_postgres.out) << "the exports differ";
    // Together with the comparison above, this shows that import followed by export gives back the
    // input byte for byte from either engine.
    EXPECT_TRUE(exported_postgres.out == test::bytes_of(records)) << "written in record_key order already";
}

// The screen program checks its terminal before anything else (here there is
// none); tests/e2e/two_programs_postgres.sh runs it with a server down.
TEST(EnginesSameOutput, AServerThatIsDownFailsTheCommandsWithAMessageAndPrintsNothing) {
    test::ScratchDirectory directory;  // no server listens here
    // A host that begins with a slash is taken by the PostgreSQL client library as the directory
    // of a Unix socket, so the connection fails locally without any network.
    const std::string uri = "postgresql:///orviks?host=" + directory.file("");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"--daily-report", "03/14/89", uri}, {"--export", "-", uri},
          {"--import", "/dev/null", uri}}) {
        SCOPED_TRACE(command.front());
        const ProgramRun run = run_orviks(directory, command);
        // A failure while running gives status 1, unlike a refused command line, which gives 2.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("cannot connect to the server"), std::string::npos) << run.err;
        // The first line end has to be the last character. Empty text would satisfy this as well,
        // since npos equals zero minus one, so the check for the message above is needed beside
        // it.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

}  // namespace
}  // namespace orviks
