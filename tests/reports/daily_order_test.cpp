// The order of the daily report's entries against a plain reference, over
// random activities and report dates: the reference makes every entry one by
// one in the order of release (the activities as read, each one's today's
// entry first, then its reminders by ascending date) and sorts them with
// std::stable_sort on the ten report keys, written out here one by one.
// The names come from small pools, so that many entries tie on the first
// keys and the later keys, and the order of release, decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "activity/activity_record.h"
#include "base/dates.h"
#include "reports/daily_selection.h"
#include "tests/support/schedule_reference.h"

namespace orviks {
namespace {

// One entry as the comparison sees it: which activity (its place in the
// input), the entry kind and the reminder offset (0 for today's entries).
struct EntryId {
    int activity = 0;
    char kind = 0;
    int offset = 0;
    friend bool operator==(const EntryId&, const EntryId&) = default;
};

std::string describe(const EntryId& entry) {
    return "activity " + std::to_string(entry.activity) + " kind " + entry.kind + " offset " +
           std::to_string(entry.offset);
}

template <size_t N>
std::string_view text(const char (&field)[N]) {
    return {field, N};
}

// Names that tie, that differ only in their last bytes (past the eighth),
// in blanks, or in bytes above 127, which sort after every ASCII letter.
const std::vector<std::string> kNamePool = {
    "A",          "A         ", "B",          "AB",         "PERSONNEL1", "PERSONNEL2",
    "PERSONNE 1", "PERSONNEL ", "\x80X",      "\xe9t\xe9",  "ZZZZZZZZZZ", "ZZZZZZZZZY",
};

class RandomActivities {
public:
    explicit RandomActivities(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // Names for one report: a few of the pool, so that groups are large in
    // some reports and small in others.
    std::vector<std::string> pick_names() {
        std::vector<std::string> names;
        const int count = 1 + below(4);
        for (int i = 0; i < count; ++i) names.push_back(kNamePool[below(static_cast<int>(kNamePool.size()))]);
        return names;
    }

    ActivityRecord activity(int number, const std::vector<std::string>& people,
                            const std::vector<std::string>& places, const std::vector<std::string>& names) {
        ActivityRecord record;
        clear_activity_record(record);
        char key[16];
        std::snprintf(key, sizeof key, "%08d", number % 100000000);
        std::memcpy(record.record_key, key, 8);
        put(record.assigned_to, people[below(static_cast<int>(people.size()))]);
        put(record.location, places[below(static_cast<int>(places.size()))]);
        put(record.activity_name, names[below(static_cast<int>(names.size()))]);
        put(record.priority, std::string(1, "019 \x85"[below(5)]) + "0");

        static const char kFrequencies[] = "DDDWWMM X";
        record.frequency[0] = kFrequencies[below(sizeof kFrequencies - 1)];
        // How many flags are set: from few (rarely due) to all (due every day).
        const double set = std::vector<double>{0.15, 0.5, 0.9, 1.0}[below(4)];
        for (char& flag : record.weekday_flags) flag = chance(set) ? 'X' : ' ';
        for (char& flag : record.week_of_month_flags) flag = chance(set) ? 'X' : ' ';
        for (char& flag : record.month_flags) flag = chance(set) ? 'X' : ' ';
        for (uint8_t& byte : record.week_of_year_flags)
            for (int bit = 0; bit < 8; ++bit)
                if (chance(set)) byte |= static_cast<uint8_t>(1 << bit);
        put_number(record.day_of_month, below(33));
        put_number(record.reminder_days, below(100));

        if (chance(0.6)) {
            put_number(record.appointment_hours, below(13));
            put_number(record.appointment_minutes, std::vector<int>{0, 0, 15, 30, 59}[below(5)]);
        }
        // Now and then a half of day that the form would refuse.
        put(record.appointment_half, chance(0.05) ? std::vector<std::string>{"\x90M", "A ", "AZ"}[below(3)]
                                                  : (chance(0.5) ? "AM" : "PM"));
        return record;
    }

    // A report date: a month end, a day at an end of the year window or of
    // the century, or any real day.
    CalendarDate report_date() {
        static const CalendarDate kEdges[] = {
            {12, 31, 99}, {12, 25, 99}, {12, 31, 87}, {12, 20, 87}, {11, 30, 87}, {10, 1, 87},
            {12, 31, 86}, {1, 1, 88},   {2, 28, 88},  {2, 29, 88},  {2, 28, 89},  {1, 31, 0},
            {2, 29, 0},   {4, 30, 90},  {12, 31, 88}, {9, 30, 99},
        };
        if (chance(0.5)) return kEdges[below(sizeof kEdges / sizeof kEdges[0])];
        CalendarDate date{1 + below(12), 1, below(100)};
        date.dd = chance(0.3) ? days_in_month(date.mm, date.yy) : 1 + below(days_in_month(date.mm, date.yy));
        return date;
    }

private:
    template <size_t N>
    static void put(char (&field)[N], const std::string& value) {
        std::memset(field, ' ', N);
        std::memcpy(field, value.data(), std::min(N, value.size()));
    }
    static void put_number(char (&field)[2], int value) {
        field[0] = static_cast<char>('0' + value / 10);
        field[1] = static_cast<char>('0' + value % 10);
    }

    std::mt19937 rng_;
};

// The entries of the activities for the report date, made one by one and
// sorted on the ten keys; equal ones keep the order of release.
struct ReferenceOrder {
    std::vector<EntryId> entries;
    size_t ties = 0;  // entries equal in all ten keys to the one before
};

ReferenceOrder reference_order(const std::vector<ActivityRecord>& activities, CalendarDate date) {
    struct Entry {
        EntryId id;
        int true_date = 0;  // YYYYMMDD of a reminder, 0 for today's entries
    };
    std::vector<Entry> entries;
    for (int i = 0; i < static_cast<int>(activities.size()); ++i) {
        const ActivityRecord& record = activities[i];
        const char frequency = record.frequency[0];
        if (frequency != 'D' && frequency != 'W' && frequency != 'M') continue;
        const bool timed = digit_field_value(record.appointment_hours, 2) != 0 ||
                           digit_field_value(record.appointment_minutes, 2) != 0;
        if (is_due_on(record, date.mm, date.dd, date.yy)) entries.push_back({{i, timed ? '1' : '2', 0}});
        for (const ReminderDay& day : reminder_look_ahead(record, date.mm, date.dd, date.yy)) {
            const char kind = day.offset >= 7 ? '5' : (timed ? '3' : '4');
            const int true_date = full_year(day.date.yy) * 10000 + day.date.mm * 100 + day.date.dd;
            entries.push_back({{i, kind, day.offset}, true_date});
        }
    }

    // The ten keys, major first. Text compares as std::string_view does, by
    // byte value; the hours count 12 as 0, so that 12:15PM comes before
    // 01:00PM; reminders go by their true date, 01/01/00 after 12/31/99.
    const auto keys = [&activities](const Entry& entry) {
        const ActivityRecord& record = activities[entry.id.activity];
        const int hours = digit_field_value(record.appointment_hours, 2);
        return std::tuple(text(record.assigned_to),                        // 1 the person
                          entry.id.kind <= '2' ? 1 : 2,                    // 2 section
                          text(record.location),                           // 3
                          text(record.activity_name),                      // 4
                          static_cast<unsigned char>(record.priority[0]),  // 5 priority digit
                          entry.id.kind,                                   // 6 entry kind
                          entry.true_date,                                 // 7 reminder date
                          text(record.appointment_half),                   // 8 half of day
                          hours == 12 ? 0 : hours,                         // 9 hours
                          digit_field_value(record.appointment_minutes, 2));  // 10 minutes
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&keys](const Entry& a, const Entry& b) { return keys(a) < keys(b); });

    ReferenceOrder order;
    for (size_t i = 0; i < entries.size(); ++i) {
        order.entries.push_back(entries[i].id);
        if (i > 0 && keys(entries[i - 1]) == keys(entries[i])) ++order.ties;
    }
    return order;
}

// The entries of the selection, each activity named by its place in the
// input (kept in its record key), sorted in runs of `entries_per_run`.
std::vector<EntryId> selection_order(const std::vector<ActivityRecord>& activities, CalendarDate date,
                                     size_t entries_per_run) {
    DailySelector selector(date, entries_per_run);
    for (const ActivityRecord& record : activities) selector.add(record);
    const DailySelection selection = selector.take_sorted();
    std::vector<EntryId> order;
    SortedEntries entries(selection);
    while (const ReportEntry* entry = entries.next())
        order.push_back({std::stoi(std::string(text(entry->record_key))), entry->entry_kind(),
                         entry->reminder_offset()});
    EXPECT_FALSE(entries.failed());
    return order;
}

// In memory (one run), and through the sort work file in runs that split
// groups of equal keys, a single entry a run included.
class DailyReportOrder : public testing::TestWithParam<size_t> {};

TEST_P(DailyReportOrder, RandomActivitiesAgainstAPlainStableSortOnTheTenKeys) {
    RandomActivities random(20260413);
    size_t entries_compared = 0, ties = 0;
    for (int report = 0; report < 60; ++report) {
        const CalendarDate date = random.report_date();
        const std::vector<std::string> people = random.pick_names(), places = random.pick_names(),
                                       names = random.pick_names();
        std::vector<ActivityRecord> activities;
        const int count = 50 + random.below(400);
        for (int i = 0; i < count; ++i) activities.push_back(random.activity(i, people, places, names));

        const ReferenceOrder reference = reference_order(activities, date);
        const std::vector<EntryId>& expected = reference.entries;
        const std::vector<EntryId> selected = selection_order(activities, date, GetParam());
        entries_compared += expected.size();
        ties += reference.ties;
        const std::string where = "report " + std::to_string(report) + " of " + date_text(date);
        ASSERT_EQ(selected.size(), expected.size()) << where;
        const auto differs = std::mismatch(expected.begin(), expected.end(), selected.begin());
        ASSERT_TRUE(differs.first == expected.end())
            << where << ": entry " << differs.first - expected.begin() << " is " << describe(*differs.second)
            << ", expected " << describe(*differs.first);
    }
    // The reports had much to order, and entries that only the order of
    // release can place.
    EXPECT_GT(entries_compared, 100000u);
    EXPECT_GT(ties, 1000u);
}

INSTANTIATE_TEST_SUITE_P(Runs, DailyReportOrder, testing::Values(kEntriesPerRun, 37, 1),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return info.param == kEntriesPerRun ? std::string("InMemory")
                                                                 : "RunsOf" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace orviks
