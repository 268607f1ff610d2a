// The calendar export from a data file: golden calendars of the small
// schedule (rules and date lists; VTIMEZONE and DTSTAMP kept out of the
// comparison), appointment times around twelve, the system's time zone in
// its forms, UIDs that stay the same from export to export, the assignee
// named in UTF-8, and the failures that leave nothing behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "activity/sqlite_store.h"
#include "reports/calendar_events.h"
#include "reports/calendar_export.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/calendar_fixture.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using calendar_testing::Activity;
using calendar_testing::kEveryMonth;
using print_testing::ScopedEnvironment;
using test::file_exists;
using test::read_bytes;
using test::ScratchDirectory;

// Stored by default through store(), so the UIDs, which begin with it, are the same in every run
// and can be held in a golden file.
constexpr const char* kIdentifier = "6f1c0a52-3d4e-4f60-8a71-92b3c4d5e6f7";

// Stops time at Monday 5 January 2026, 08:15:30, so the default start date and the DTSTAMP lines
// can be compared with fixed text.
class FixedClock : public Clock {
public:
    std::string today_yymmdd() const override { return "260105"; }
    // Two digits each for hour, minute, second and hundredths: 08 15 30 00.
    std::string time_of_day_hhmmsshh() const override { return "08153000"; }
};

// The time zone of the process for a scope.
class ScopedTimeZone {
public:
    // The member is set up before the body runs, so tzset() already sees the new TZ. Without that
    // call the C library could go on using the zone it read earlier.
    explicit ScopedTimeZone(std::optional<std::string> tz) : tz_("TZ", std::move(tz)) { tzset(); }
    ~ScopedTimeZone() { tzset(); }

private:
    ScopedEnvironment tz_;
};

// Cuts at CR LF only, so a bare LF stays visible inside a line. Text after the last CR LF becomes
// a marked line: "A\r\nB" gives "A" and "<no CR LF at the end>B", which matches no proper calendar
// line. Empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start != text.size()) lines.push_back("<no CR LF at the end>" + text.substr(start));
    return lines;
}

// The calendar without its VTIMEZONE and DTSTAMP lines (which follow the
// system's zone data and the clock), every line ended by CR LF.
std::string comparable(const std::string& calendar) {
    std::string kept;
    bool in_zone = false;
    for (const std::string& line : lines_of(calendar)) {
        // The flag is raised before the line is tested and lowered after it, so the BEGIN and END
        // lines of the zone are dropped together with what stands between them.
        if (line == "BEGIN:VTIMEZONE") in_zone = true;
        if (!in_zone && line.rfind("DTSTAMP:", 0) != 0) kept += line + "\r\n";
        if (line == "END:VTIMEZONE") in_zone = false;
    }
    return kept;
}

std::filesystem::path golden_path(const std::string& name) {
    return std::filesystem::path(ORVIKS_FIXTURES) / "reports" / "golden" / name;
}

// Compares line by line, so that a failure names the first line that differs.
// ORVIKS_UPDATE_GOLDEN=1 rewrites the golden file (to be read before it is
// committed).
void expect_golden(const std::string& name, const std::string& calendar) {
    const std::string actual = comparable(calendar);
    // The variable counts as set whatever its value, even 0. The comparison below then reads back
    // the file just written.
    if (std::getenv("ORVIKS_UPDATE_GOLDEN")) print_testing::write_file(golden_path(name), actual);
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
    // the call still run.
    ASSERT_TRUE(std::filesystem::exists(golden_path(name))) << golden_path(name);
    const std::vector<std::string> want = lines_of(print_testing::read_file(golden_path(name)));
    const std::vector<std::string> got = lines_of(actual);
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "<none>";
        const std::string g = i < got.size() ? got[i] : "<none>";
        if (w != g) {
            ADD_FAILURE() << name << ": line " << i + 1 << " differs\n  expected: [" << w << "]\n  written:  [" << g
                          << "]";
            // One added or lost line shifts all that follow, so only the first difference is worth
            // reporting.
            return;
        }
    }
}

// The lines of the calendar that begin with `prefix`, outside its VTIMEZONE
// (but its BEGIN line) or only inside it.
std::vector<std::string> lines_starting(const std::string& calendar, const std::string& prefix,
                                        bool inside_the_zone = false) {
    std::vector<std::string> found;
    bool in_zone = false;
    for (const std::string& line : lines_of(calendar)) {
        // The order is the reverse of that in comparable(): the flag falls before the END line is
        // tested and rises after the BEGIN line, so both count as outside. That lets a test count
        // zones by their BEGIN:VTIMEZONE line. A zone can have DTSTART and RRULE lines of its own,
        // which must not mix with those of the events.
        if (line == "END:VTIMEZONE") in_zone = false;
        if (in_zone == inside_the_zone && line.rfind(prefix, 0) == 0) found.push_back(line);
        if (line == "BEGIN:VTIMEZONE") in_zone = true;
    }
    return found;
}

// Lower-case hexadecimal 8-4-4-4-12, version 4, the variant of RFC 4122.
bool is_random_uuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        // Fails both ways: a dash missing from one of its four places, or a dash anywhere else.
        if (dash != (c == '-')) return false;
        if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    // Position 14 opens the third group and holds the version. Position 19 opens the fourth, where
    // the variant's leading bits 10 leave only 8, 9, a or b.
    return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

// Gives each test a scratch directory with a data file and a calendar target, under a Berlin time
// zone and a stopped clock. A test fills the data file with store(), exports with run() and then
// reads the target back. Each of these steps opens the data file through a SqliteStore of its own,
// so a test sees what was really kept in the file.
class CalendarExport : public testing::Test {
protected:
    // The data file holds the records and, unless none is given, the identifier.
    void store(const std::vector<ActivityRecord>& records, const char* identifier = kIdentifier) {
        SqliteStore data;
        ASSERT_TRUE(data.open(data_file, OpenMode::read_write).ok());
        size_t refused = 0;
        ASSERT_TRUE(write_all(data, records, refused).ok());
        // With nullptr the file stays without an identifier, and the first export has to make one.
        if (identifier) {
            std::string kept = identifier;
            ASSERT_TRUE(data.keep_schedule_identifier(kept).ok());
        }
        // Closed here so that the export that follows opens the file afresh.
        data.close();
    }

    // Fills in the fixture's paths where the request names none, so run({}) exports everything
    // from the clock's today. The request is taken by value: a test can change its own copy and
    // use it again, and the defaults do not stick to it.
    CalendarExportOutcome run(CalendarExportRequest request) {
        if (request.target.empty()) request.target = target;
        if (request.data_file.empty()) request.data_file = data_file;
        SqliteStore data;
        return export_calendar(request, data, clock);
    }

    std::string stored_identifier() {
        SqliteStore data;
        std::string identifier;
        // A text no identifier can equal, so a file that fails to open is not mistaken for one
        // that holds no identifier, which gives "".
        if (!data.open(data_file, OpenMode::read_only).ok()) return "(cannot open)";
        data.read_schedule_identifier(identifier);
        return identifier;
    }

    ScopedTimeZone zone{"Europe/Berlin"};
    // Must stay above data_file and target: members are initialised in the order they are
    // declared, and both paths are made from this directory.
    ScratchDirectory directory;
    const std::string data_file = directory.file("PLANS.DAT");
    const std::string target = directory.file("plans.ics");
    FixedClock clock;
};

TEST_F(CalendarExport, TheSmallScheduleAsRulesMatchesItsGolden) {
    store(calendar_testing::small_schedule());
    const CalendarExportOutcome outcome = run({});  // from today, 01/05/26
    ASSERT_TRUE(outcome.ok) << outcome.message;
    // The date is month, day and two-digit year, so this is 5 January 2026, taken from the clock
    // because the request gives no date.
    EXPECT_EQ(outcome.from, (CalendarDate{1, 5, 26}));
    EXPECT_EQ(outcome.count.exported, 7u);
    EXPECT_EQ(outcome.count.left_out, 2u);
    EXPECT_EQ(outcome.zone_note, "");
    const std::string calendar = read_bytes(target);
    expect_golden("calendar_rules.ics", calendar);
    // What the comparison leaves out: the zone's own VTIMEZONE under its
    // plain name, and the clock's moment in UTC (08:15:30 in Berlin).
    EXPECT_EQ(lines_starting(calendar, "TZID:", true), std::vector<std::string>{"TZID:Europe/Berlin"});
    // Berlin is one hour ahead of UTC in January, so 08:15:30 becomes 071530Z. Seven equal lines
    // mean one stamp for each exported activity.
    EXPECT_EQ(lines_starting(calendar, "DTSTAMP:"), std::vector<std::string>(7, "DTSTAMP:20260105T071530Z"));
}

TEST_F(CalendarExport, TheSmallScheduleAsDateListsMatchesItsGolden) {
    // 70 days from Monday 27 December 2027: weeks 53 and 1, 31 January and
    // 29 February 2028.
    store(calendar_testing::small_schedule());
    CalendarExportRequest request;
    request.from = CalendarDate{12, 27, 27};
    // Setting a number of days asks for listed dates; left unset, as in the test before, the
    // export writes recurrence rules.
    request.date_list_days = 70;
    const CalendarExportOutcome outcome = run(request);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.count.exported, 7u);
    EXPECT_EQ(outcome.count.left_out, 2u);
    const std::string calendar = read_bytes(target);
    expect_golden("calendar_dates.ics", calendar);
    // Looks outside the VTIMEZONE only, since the zone may describe its clock changes with RRULE
    // lines even in a calendar of date lists.
    EXPECT_TRUE(lines_starting(calendar, "RRULE").empty());
}

// The expected hour is the stored hour modulo 12, plus 12 for PM: 12:05 AM gives 000500, 00:15 PM
// gives 121500 and 11:59 PM gives 235900. Hour 13 and minute 60 are no time of day, so those
// activities become whole-day events, and their hour and a half to complete is then not written.
TEST_F(CalendarExport, AppointmentTimesAroundTwelveAndTheTimeToComplete) {
    struct Case {
        const char* hours;
        const char* minutes;
        const char* half;
        const char* start;     // the DTSTART line
        const char* duration;  // the DURATION line, or ""
    } cases[] = {
        {"12", "05", "AM", "DTSTART;TZID=Europe/Berlin:20260105T000500", "DURATION:PT1H30M"},
        {"00", "30", "AM", "DTSTART;TZID=Europe/Berlin:20260105T003000", "DURATION:PT1H30M"},
        {"12", "00", "PM", "DTSTART;TZID=Europe/Berlin:20260105T120000", "DURATION:PT1H30M"},
        {"00", "15", "PM", "DTSTART;TZID=Europe/Berlin:20260105T121500", "DURATION:PT1H30M"},
        {"01", "00", "PM", "DTSTART;TZID=Europe/Berlin:20260105T130000", "DURATION:PT1H30M"},
        {"11", "59", "PM", "DTSTART;TZID=Europe/Berlin:20260105T235900", "DURATION:PT1H30M"},
        {"11", "59", "AM", "DTSTART;TZID=Europe/Berlin:20260105T115900", "DURATION:PT1H30M"},
        // No appointment (00:00, whatever the half), or no time of day: a whole day.
        {"00", "00", "PM", "DTSTART;VALUE=DATE:20260105", ""},
        {"13", "00", "AM", "DTSTART;VALUE=DATE:20260105", ""},
        {"10", "60", "AM", "DTSTART;VALUE=DATE:20260105", ""},
    };
    // The calendar text is built directly here, with no data file and no clock, so the start date,
    // identifier and zone that an export finds for itself are set by hand.
    CalendarSettings settings;
    settings.from = {1, 5, 26};
    settings.identifier = kIdentifier;
    settings.zone = calendar_zone_named("Europe/Berlin");
    for (const Case& c : cases) {
        const ActivityRecord record = Activity("09000000", "CALL")
                                          .daily("XXXXXXX", "XXXXX", kEveryMonth)
                                          .at(c.hours, c.minutes, c.half)
                                          .takes("01", "30");
        const std::string calendar = build_calendar_text({record}, settings).text;
        const std::string shown = std::string(c.hours) + ":" + c.minutes + " " + c.half;
        EXPECT_EQ(lines_starting(calendar, "DTSTART"), std::vector<std::string>{c.start}) << shown;
        // An empty duration in the table means that no DURATION line may appear at all, not that
        // an empty one is expected.
        EXPECT_EQ(lines_starting(calendar, "DURATION"),
                  *c.duration ? std::vector<std::string>{c.duration} : std::vector<std::string>{})
            << shown;
    }
    // No time to complete: no DURATION.
    const ActivityRecord instant =
        Activity("09000001", "CALL").daily("XXXXXXX", "XXXXX", kEveryMonth).at("09", "00", "AM");
    EXPECT_TRUE(lines_starting(build_calendar_text({instant}, settings).text, "DURATION").empty());
}

// Each case exports the same 09:30 activity under another TZ. UNTIL names its last date, 31
// December 2087, in UTC when the zone is known: 08:30 for Berlin, 14:30 for New York, 00:30 for
// Tokyo. A leading colon or a zoneinfo path is reduced to the plain zone name, and an empty TZ
// means UTC. An unknown name or a rule such as CET-1CEST gives times without any zone, and a note
// in the outcome.
TEST_F(CalendarExport, AppointmentTimesAreInTheSystemsTimeZone) {
    store({Activity("09000000", "CALL").daily("XXXXXXX", "XXXXX", kEveryMonth).at("09", "30", "AM")});
    struct Case {
        std::optional<std::string> tz;
        const char* start;
        const char* until;  // the end of the RRULE line
        bool has_zone;
        bool noted;
    } cases[] = {
        {"Europe/Berlin", "DTSTART;TZID=Europe/Berlin:20260105T093000", "UNTIL=20871231T083000Z", true, false},
        {":America/New_York", "DTSTART;TZID=America/New_York:20260105T093000", "UNTIL=20871231T143000Z", true,
         false},
        {"/usr/share/zoneinfo/Asia/Tokyo", "DTSTART;TZID=Asia/Tokyo:20260105T093000", "UNTIL=20871231T003000Z",
         true, false},
        {"UTC", "DTSTART:20260105T093000Z", "UNTIL=20871231T093000Z", false, false},
        {"", "DTSTART:20260105T093000Z", "UNTIL=20871231T093000Z", false, false},
        {"Nowhere/Atlantis", "DTSTART:20260105T093000", "UNTIL=20871231T093000", false, true},
        {"CET-1CEST", "DTSTART:20260105T093000", "UNTIL=20871231T093000", false, true},
    };
    for (const Case& c : cases) {
        // Hides the fixture's Berlin zone of the same name, and must stand before run(), which
        // looks up the zone in force at that moment.
        const ScopedTimeZone zone(c.tz);
        const CalendarExportOutcome outcome = run({});
        const std::string shown = c.tz ? "TZ=" + *c.tz : "no TZ";
        ASSERT_TRUE(outcome.ok) << shown << ": " << outcome.message;
        const std::string calendar = read_bytes(target);
        EXPECT_EQ(lines_starting(calendar, "DTSTART"), std::vector<std::string>{c.start}) << shown;
        const std::vector<std::string> rule = lines_starting(calendar, "RRULE:");
        // An ASSERT, because rule[0] is read next and must exist.
        ASSERT_EQ(rule.size(), 1u) << shown;
        EXPECT_NE(rule[0].find(std::string(";") + c.until), std::string::npos) << shown << ": " << rule[0];
        EXPECT_EQ(lines_starting(calendar, "BEGIN:VTIMEZONE").size(), c.has_zone ? 1u : 0u) << shown;
        EXPECT_EQ(!outcome.zone_note.empty(), c.noted) << shown << ": " << outcome.zone_note;
    }
}

TEST_F(CalendarExport, UidsStayTheSameFromExportToExport) {
    store(calendar_testing::small_schedule(), nullptr);
    EXPECT_EQ(stored_identifier(), "");
    ASSERT_TRUE(run({}).ok);
    const std::string identifier = stored_identifier();
    EXPECT_TRUE(is_random_uuid(identifier)) << identifier;
    const std::vector<std::string> first = lines_starting(read_bytes(target), "UID:");
    // A UID is the data file's identifier, a dash and the activity's record_key, so it depends on
    // neither the period nor the day of the export.
    EXPECT_EQ(first.front(), "UID:" + identifier + "-08000001");

    // Another export, another period: the same UIDs.
    CalendarExportRequest request;
    request.from = CalendarDate{3, 1, 30};
    ASSERT_TRUE(run(request).ok);
    // Compares the whole list, so the number and the order of the events must also be the same for
    // a start in March 2030.
    EXPECT_EQ(lines_starting(read_bytes(target), "UID:"), first);
    EXPECT_EQ(stored_identifier(), identifier);

    // Another data file has another identifier.
    const std::string other = directory.file("OTHER.DAT");
    {
        // No identifier is stored with these records, so the export below has to make a new one.
        // The record keys are the same as before, and only the identifier can make the UIDs
        // differ.
        SqliteStore data;
        ASSERT_TRUE(data.open(other, OpenMode::read_write).ok());
        size_t refused = 0;
        ASSERT_TRUE(write_all(data, calendar_testing::small_schedule(), refused).ok());
    }
    request.data_file = other;
    ASSERT_TRUE(run(request).ok);
    EXPECT_NE(lines_starting(read_bytes(target), "UID:").front(), first.front());
}

TEST_F(CalendarExport, ADataFileThatCannotBeWrittenNeedsItsIdentifierAlready) {
    // Another user may read the data file but not write it; the calendar
    // goes into a directory that user may write.
    const std::string shared = directory.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    // mkdir() takes the umask off the mode it is given, so the full rights have to be set again.
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    // The other user needs to pass through the scratch directory to reach both files, but gets no
    // right to create anything in it.
    ASSERT_EQ(::chmod(directory.file("").c_str(), 0755), 0);
    const std::string calendar = shared + "/plans.ics";
    auto export_as_other_user = [&] {
        // The result comes back as a number: 0 for a calendar written, 10 for a refusal that names
        // both the data file and the identifier, 11 for a refusal with any other message.
        return test::run_as_other_user([&] {
            CalendarExportRequest request;
            request.target = calendar;
            const CalendarExportOutcome outcome = run(request);
            if (outcome.ok) return 0;
            return outcome.message.find(data_file) != std::string::npos &&
                           outcome.message.find("identifier") != std::string::npos
                       ? 10
                       : 11;
        });
    };
    store(calendar_testing::small_schedule(), nullptr);
    const std::string before = read_bytes(data_file);
    EXPECT_EQ(export_as_other_user(), 10);
    EXPECT_FALSE(file_exists(calendar));
    // Compared inside EXPECT_TRUE, so that a failure does not print two whole binary files.
    EXPECT_TRUE(read_bytes(data_file) == before);

    // Once an export that could write has kept one, any reader exports.
    ASSERT_TRUE(run({}).ok);
    EXPECT_EQ(export_as_other_user(), 0);
    EXPECT_TRUE(file_exists(calendar));
}

TEST_F(CalendarExport, TheAssigneeIsNamedInUtf8AndComparedWithoutTrailingBlanks) {
    store(calendar_testing::small_schedule());
    struct Case {
        const char* name;
        size_t exported;
        bool unknown;
    } cases[] = {
        {"J\xC3\xBCRGEN", 1, false},     // u with umlaut: byte 81, as in the record
        {"J\xC3\xBCRGEN  ", 1, false},   // trailing blanks are not compared
        {"J\xC3\x9CRGEN", 0, true},      // capital U with umlaut: byte 9A, another name
        {"ANNA", 3, false},
        {"anna", 0, true},
        {"NOBODY", 0, true},
        {"J\xE2\x82\xACRGEN", 0, true},  // a euro sign: no name in the code page holds it
        {"\xFF\xFE", 0, true},           // not UTF-8
    };
    for (const Case& c : cases) {
        CalendarExportRequest request;
        request.assignee = c.name;
        const CalendarExportOutcome outcome = run(request);
        // A name nobody has is no failure: the export succeeds, sets assignee_unknown and writes a
        // complete calendar without events. The checks below therefore expect an END:VCALENDAR
        // line in every case.
        ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.message;
        EXPECT_EQ(outcome.count.exported, c.exported) << c.name;
        EXPECT_EQ(outcome.assignee_unknown, c.unknown) << c.name;
        const std::string calendar = read_bytes(target);
        EXPECT_EQ(lines_starting(calendar, "BEGIN:VEVENT").size(), c.exported) << c.name;
        EXPECT_EQ(lines_starting(calendar, "END:VCALENDAR").size(), 1u) << c.name;
    }
}

// Covers a data file that cannot be used, a target that cannot be created, and targets that would
// overwrite the schedule itself: the data file, or the write-ahead log that SQLite keeps beside it
// under the same name with -wal added.
TEST_F(CalendarExport, FailuresNameTheFileAndLeaveNothingBehind) {
    store(calendar_testing::small_schedule());
    const std::string before = read_bytes(data_file);
    struct Case {
        const char* what;
        std::string target;
        std::string data_file;
        std::string named;  // in the message
    } cases[] = {
        {"a missing data file", target, directory.file("MISSING.DAT"), directory.file("MISSING.DAT")},
        {"a data file that is no data file", target, directory.file("notes.txt"), directory.file("notes.txt")},
        {"a target in no directory", directory.file("no/such/plans.ics"), data_file, directory.file("no/such/plans.ics")},
        {"the data file as target", data_file, data_file, data_file},
        {"its log as target", data_file + "-wal", data_file, data_file + "-wal"},
    };
    // Written before the first list of names is taken, so it does not count as something an export
    // left behind.
    print_testing::write_file(directory.file("notes.txt"), "not a data file\n");
    for (const Case& c : cases) {
        const std::vector<std::string> names_before = directory.names();
        CalendarExportRequest request;
        request.target = c.target;
        request.data_file = c.data_file;
        const CalendarExportOutcome outcome = run(request);
        EXPECT_FALSE(outcome.ok) << c.what;
        // The message has to begin with the path at fault, followed by a colon and a blank;
        // finding the path further on is not enough.
        EXPECT_EQ(outcome.message.rfind(c.named + ": ", 0), 0u) << c.what << ": " << outcome.message;
        EXPECT_EQ(outcome.message.find('\n'), std::string::npos) << c.what;
        // Equal lists also show that opening the missing data file did not create it.
        EXPECT_EQ(directory.names(), names_before) << c.what;
    }
    EXPECT_TRUE(read_bytes(data_file) == before);
}

// The files of this process may not grow past 200 000 bytes (SIGXFSZ
// ignored, as the export blocks it): the calendar of 400 long rules meets
// EFBIG part way.
TEST_F(CalendarExport, AWriteThatFailsPartWayLeavesTheEarlierCalendarAsItWas) {
    std::vector<ActivityRecord> many;
    for (int i = 0; i < 400; ++i) {
        // Keys run from 10000000 to 10000399, all eight digits wide and no two alike. With 400
        // events, the calendar passes the limit once they average more than 500 bytes each.
        const std::string key = std::to_string(10000000 + i);
        many.push_back(Activity(key, "WEEKDAYS").weekly(" XXXXX ", 1, 52));
    }
    // Stored before the limit is set, because the limit holds for every file the process writes,
    // the data file included.
    store(many);
    print_testing::write_file(target, "the calendar of last week\r\n");
    // Taken when the data file and the earlier calendar are both in place, so the check at the end
    // finds any unfinished file left beside them.
    const std::vector<std::string> names_before = directory.names();
    // By default this signal ends the process; when it is ignored, the write returns an error that
    // the export can report.
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit limit = old_limit;
    // Only the soft limit is lowered. An ordinary user could not raise a lowered hard limit again,
    // and the old value has to come back after the export.
    limit.rlim_cur = 200000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Nothing is checked until the old limit and handler are back, so a failure is reported under
    // normal conditions.
    const CalendarExportOutcome outcome = run({});
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, target + ": cannot be written: File too large");
    // The old text must survive whole, so the export may not write into the target before the new
    // calendar is complete.
    EXPECT_EQ(read_bytes(target), "the calendar of last week\r\n");
    EXPECT_EQ(directory.names(), names_before);
}

}  // namespace
}  // namespace orviks
