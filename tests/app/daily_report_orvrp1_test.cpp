// Tests of ORVRP1 over a real data file and printer: the printout of the
// basic fixture through the printer's bytes, a second call that starts from
// the beginning again, the correction of the report date in the caller's
// field, and the data file and printer failures it hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "activity/sqlite_store.h"
#include "app/report_programs.h"
#include "reports/daily_printout.h"
#include "reports/daily_selection.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace daily_testing;
using namespace print_testing;

// Each test writes its activities to an SQLite data file in the work directory, runs ORVRP1 on it
// by name and reads the result back from PRN.TXT.
class Orvrp1Test : public ::testing::Test {
protected:
    ScopedWorkDirectory directory;
    ScopedEnvironment prn{"PRN", std::nullopt};  // PRN.TXT in the work directory

    // A failing ASSERT leaves only this helper, not the test that called it. The file is closed
    // here so that the report can open it by name afterwards.
    void write_data_file(const std::string& name, const std::vector<ActivityRecord>& activities) {
        SqliteStore file;
        ASSERT_TRUE(file.open(name, OpenMode::read_write).ok());
        size_t refused = 0;
        ASSERT_TRUE(write_all(file, activities, refused).ok());
        ASSERT_TRUE(file.close().ok());
    }

    // Runs the report; date is updated with the caller's field afterwards.
    ReportOutcome run(std::string& date, const std::string& data_file, PrinterUse use = PrinterUse::batch,
                      const ReportProgress& progress = {}) {
        // The date field is eight characters without a terminating NUL, so date must hold at least
        // eight. ORVRP1 may correct the field in place, which is why it is copied back below,
        // after failures too.
        char report_date[8];
        std::memcpy(report_date, date.data(), sizeof report_date);
        ReportOutcome outcome = ORVRP1(report_date, data_file, use, progress);
        date.assign(report_date, sizeof report_date);
        return outcome;
    }

    // Gives the whole file, so after several runs it holds their printouts one after the other.
    std::string printed() { return read_file(directory.path() / "PRN.TXT"); }
};

TEST_F(Orvrp1Test, PrintsTheBasicFixtureAndEachCallStartsAfresh) {
    write_data_file("ORVIKS.DAT", basic_activities());
    std::string date = "03/14/89";
    const ReportOutcome first = run(date, "ORVIKS.DAT");
    ASSERT_TRUE(first.printed()) << first.message;
    const std::string once = printed();
    expect_golden("daily_basic.txt", once);

    // The printer appends; the second printout is the same as the first.
    ASSERT_TRUE(run(date, "ORVIKS.DAT").printed());
    // State left over from the first call, such as a page number or a read position, would make
    // the second half differ.
    EXPECT_EQ(printed(), once + once);
}

// A printout of several hundred kilobytes reaches the printer in many
// blocks; the bytes are those of the printing itself, page ejects included.
TEST_F(Orvrp1Test, ALongPrintoutArrivesByteForByte) {
    // The remainders by 7, 3, 5, 2 and 4 vary person, place, kind, money and second line
    // independently, while every_day keeps each activity in the report whatever the date.
    std::vector<ActivityRecord> activities;
    for (int i = 0; i < 600; ++i) {
        char key[9], person[11], text[41];
        std::snprintf(key, sizeof key, "%08d", i);
        std::snprintf(person, sizeof person, "PERSON%d", i % 7);
        std::snprintf(text, sizeof text, "Activity number %d", i);
        activities.push_back(Activity(key, person, i % 3 ? "OFFICE" : "HOME", i % 5 ? "WORK" : "REST")
                                 .every_day().remind("07").money(i % 2 ? "001000" : "000000")
                                 .takes("00", "20").describe(text, i % 4 ? "" : "and a second line"));
    }
    write_data_file("ORVIKS.DAT", activities);
    std::string date = "03/14/89";
    ASSERT_TRUE(run(date, "ORVIKS.DAT").printed());
    // The expected bytes are made from the same activities without data file or printer. This
    // holds only while the date text above names the same day as kBasicDate.
    const std::string expected = print_report(activities, kBasicDate);
    // Makes sure the printout is really long; a short one would pass without testing delivery in
    // many blocks.
    ASSERT_GT(expected.size(), 300'000u);
    // Compared inside EXPECT_TRUE so that a failure does not dump two texts of this size into the
    // test output.
    EXPECT_TRUE(printed() == expected) << "the printed bytes differ from the printout";
}

// Past one run of entries the report goes through the sort work file, and
// tells how far it is as it goes: from 0 to 100, never falling.
TEST_F(Orvrp1Test, AReportThroughTheSortWorkFilePrintsTheSameAndTellsHowFarItIs) {
    std::vector<ActivityRecord> activities;
    for (int i = 0; i < 12000; ++i) {
        char key[9], person[11], place[11];
        std::snprintf(key, sizeof key, "%08d", i);
        // The multipliers scatter the values, so the activities arrive out of order: persons run
        // P0, P7, P1, P8 and places L0, L5, L10, L4. The sort therefore has real work to do.
        std::snprintf(person, sizeof person, "P%d", (i * 7) % 13);
        std::snprintf(place, sizeof place, "L%d", (i * 5) % 11);
        activities.push_back(Activity(key, person, place, i % 3 ? "WORK" : "REST")
                                 .every_day().remind("05").describe(key));
    }
    write_data_file("ORVIKS.DAT", activities);
    std::vector<int> told;
    std::string date = "03/14/89";
    ASSERT_TRUE(run(date, "ORVIKS.DAT", PrinterUse::batch, [&told](int percent) { told.push_back(percent); })
                    .printed());
    // This selector only counts the entries. The check below proves that they are more than one
    // run holds, without which the work file would not come into play.
    DailySelector selector(kBasicDate);
    for (const ActivityRecord& activity : activities) selector.add(activity);
    EXPECT_GT(selector.entries(), kEntriesPerRun);
    // The same printout from a selection sorted in memory all at once.
    DailySelector in_memory(kBasicDate, selector.entries());
    for (const ActivityRecord& activity : activities) in_memory.add(activity);
    PrintoutRecorder recorder;
    ASSERT_TRUE(print_selection(in_memory.take_sorted(), kBasicDate, recorder));
    EXPECT_TRUE(printed() == recorder.bytes) << "the printed bytes differ from the printout";

    // Room for the first figure, the last and at least one between them; it also keeps front and
    // back valid on an empty list.
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), 0);
    EXPECT_EQ(told.back(), 100);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // is_sorted accepts equal neighbours, so this second check is needed to show that the figures
    // strictly rise.
    EXPECT_TRUE(std::adjacent_find(told.begin(), told.end()) == told.end()) << "a figure told twice";
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](int percent) { return percent > 0 && percent < 50; }))
        << "nothing told while reading";
}

TEST_F(Orvrp1Test, CorrectsADayPastTheMonthEndInTheCallersField) {
    // One activity that falls on every day is enough to give each of the dates below something to
    // print.
    write_data_file("ORVIKS.DAT", {Activity("01000000", "KIM", "HOME", "READ").every_day().describe("A book")});
    // Only days past the month end change. 02/29/88 stays, as 1988 is a leap year, and so does
    // 02/29/00, which shows that 00 is read as 2000: 1900 had no February 29. The weekdays are
    // padded to nine characters, the length of Wednesday.
    const struct {
        const char* given;
        const char* corrected;
        const char* weekday;
    } cases[] = {
        {"02/29/89", "02/28/89", "Tuesday  "},  {"02/30/89", "02/28/89", "Tuesday  "},
        {"04/31/90", "04/30/90", "Monday   "},  {"02/29/88", "02/29/88", "Monday   "},
        {"02/29/00", "02/29/00", "Tuesday  "},  {"02/31/01", "02/28/01", "Wednesday"},
        {"12/31/99", "12/31/99", "Friday   "},
    };
    for (const auto& c : cases) {
        // The heading is read from the start of the file, so an older printout left there would be
        // checked instead of the new one.
        std::filesystem::remove(directory.path() / "PRN.TXT");
        std::string date = c.given;
        ASSERT_TRUE(run(date, "ORVIKS.DAT").printed()) << c.given;
        EXPECT_EQ(date, c.corrected) << c.given;
        // The heading carries the corrected date and its weekday.
        const std::string heading = printed().substr(0, printed().find("\r\n"));
        // The 18 characters from offset 45 are the date (8), a space (1) and the padded weekday
        // (9).
        EXPECT_EQ(heading.substr(45, 18), std::string(c.corrected) + " " + c.weekday) << c.given;
    }
}

TEST_F(Orvrp1Test, ATextThatIsNoDateIsRefusedWithoutPrinting) {
    write_data_file("ORVIKS.DAT", basic_activities());
    // Unlike a day past the month end, these are refused, not corrected: month 13, month 0, day 0,
    // wrong separators and letters.
    for (const char* text : {"13/01/89", "00/10/89", "01/00/89", "01-01-89", "ab/cd/ef"}) {
        std::string date = text;
        const ReportOutcome outcome = run(date, "ORVIKS.DAT");
        EXPECT_FALSE(outcome.printed()) << text;
        EXPECT_NE(outcome.message.find(text), std::string::npos) << outcome.message;
        // A refused text must come back unchanged in the caller's field.
        EXPECT_EQ(date, text);
    }
    EXPECT_FALSE(fs::exists(directory.path() / "PRN.TXT"));
}

TEST_F(Orvrp1Test, AMissingDataFileIsAFailureAndIsNotCreated) {
    std::string date = "03/14/89";
    const ReportOutcome outcome = run(date, "MISSING.DAT");
    EXPECT_EQ(outcome.kind, ReportOutcome::Kind::data_file_failed);
    EXPECT_NE(outcome.message.find("MISSING.DAT"), std::string::npos) << outcome.message;
    // Opening an SQLite database can create the file, so a mistyped name could otherwise leave an
    // empty data file behind.
    EXPECT_FALSE(fs::exists(directory.path() / "MISSING.DAT"));
    EXPECT_FALSE(fs::exists(directory.path() / "PRN.TXT")) << "nothing is printed";
}

TEST_F(Orvrp1Test, AFileThatIsNoDataFileIsAFailure) {
    write_file(directory.path() / "NOTES.TXT", "These are not activities.\n");
    std::string date = "03/14/89";
    const ReportOutcome outcome = run(date, "NOTES.TXT");
    EXPECT_EQ(outcome.kind, ReportOutcome::Kind::data_file_failed);
    EXPECT_NE(outcome.message.find("NOTES.TXT"), std::string::npos) << outcome.message;
    // The foreign file must also keep its contents, since opening it as a database must not write
    // to it.
    EXPECT_EQ(read_file(directory.path() / "NOTES.TXT"), "These are not activities.\n");
    EXPECT_FALSE(fs::exists(directory.path() / "PRN.TXT"));
}

TEST_F(Orvrp1Test, APrinterThatCannotBeOpenedIsAFailure) {
    write_data_file("ORVIKS.DAT", basic_activities());
    // Replaces the fixture's PRN for this test. The data file is good, so the failure can come
    // only from the printer, whose directory does not exist.
    ScopedEnvironment unwritable{"PRN", (directory.path() / "no-such-dir" / "printer").string()};
    std::string date = "03/14/89";
    const ReportOutcome outcome = run(date, "ORVIKS.DAT");
    EXPECT_EQ(outcome.kind, ReportOutcome::Kind::printer_failed);
    EXPECT_FALSE(outcome.message.empty());
}

TEST_F(Orvrp1Test, APrinterCommandThatFailsIsAFailure) {
    write_data_file("ORVIKS.DAT", basic_activities());
    // The command reads the whole printout before it exits with 3, so every write succeeds and the
    // report must look at the exit status to notice the failure.
    ScopedEnvironment failing{"PRN", std::string("|cat >/dev/null; exit 3")};
    std::string date = "03/14/89";
    EXPECT_EQ(run(date, "ORVIKS.DAT").kind, ReportOutcome::Kind::printer_failed);
}

}  // namespace
}  // namespace orviks
