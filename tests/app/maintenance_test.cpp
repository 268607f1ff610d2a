// Add, Display, Change and Delete modes on an in-memory screen with a
// scripted keyboard and a data file in a temporary directory: what is stored
// after F10, F9 and Esc, the tidying by frequency, the refused write, paging
// through the file with its end messages, and changing and deleting.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "app/maintenance.h"
#include "screen/keys.h"
#include "tests/support/app_fixture.h"

namespace orviks {
namespace {

using testing_support::AppFixture;
using testing_support::ends_within;
using testing_support::field_text;
using testing_support::KeyMoment;
using testing_support::make_activity;

// The screen attributes expected at row 24, column 2. The tests look for the reverse one under a
// message such as " Record has been added " and for the blinking one under the write error, so a
// message drawn with the wrong attribute fails even when its text is right.
constexpr uint8_t kReverse = 0x70;
constexpr uint8_t kBlink = 0x87;

const std::string kAddHelp = "F10-Enter  F9-Enter with keep  Esc-Exit";
const std::string kChangeHelp = "F10-Enter  Esc-Exit";
// This text is 36 characters long with its two outer blanks, which is why the tests compare
// text(24, 2, 36) with it. Where they read 40 characters they expect four more blanks, so that
// nothing of the old line is left behind it.
const std::string kWriteError = " Write Error on disk - Press return ";
const std::string kDisplayHelp = "F1-next  F2-previous  F3-delete  F4-change  Esc-exit";

// Row 24, columns 2 to 79, with a text at column 2 and one at column 25.
std::string row24_of(const std::string& at_2, const std::string& at_25) {
    // The row is 78 characters wide and index 0 is screen column 2, so column 25 is index 25 - 2 =
    // 23. A text at column 2 may have 23 characters before it meets the one at column 25: " Record
    // has been added " is exactly that long and ends at column 24. Both replacements keep the
    // length at 78 as long as the texts fit.
    std::string row(78, ' ');
    row.replace(0, at_2.size(), at_2);
    if (!at_25.empty()) row.replace(23, at_25.size(), at_25);
    return row;
}

// The tests first queue the whole key script, then call the mode, which runs until it returns, and
// then look back. A KeyMoment holds the screen as it stood when a key was read, so it shows the
// effect of the keys before it and not of that key. To see what a key did, look at the moment
// after it, which is why many scripts end with one more Esc.
class MaintenanceTest : public AppFixture {
protected:
    // Types the four fields that must not be blank and leaves field 4.
    void type_required_fields(const std::string& name = "Walk") {
        // The four Enters leave the cursor on field 5, the second description line. Callers that
        // press F10 next do so from there, and callers that go on typing start with that line.
        console.type(name).key(keys::kEnter);
        console.type("Anna").key(keys::kEnter);
        console.type("Park").key(keys::kEnter);
        console.type("Around the lake").key(keys::kEnter);
    }

    // Three activities in record_key order, the file positioned before the first.
    void store_three() {
        store(make_activity("10000000", "Alpha"));
        store(make_activity("11000000", "Bravo"));
        store(make_activity("12000000", "Charlie"));
        reopen_data_file();
    }

    // The activity name the form showed at each key (extended keys once).
    std::vector<std::string> names_at_keys() const {
        std::vector<std::string> names;
        for (const KeyMoment& moment : key_moments()) {
            std::string name = moment.text(5, 15, 10);
            // Cuts the padding of the ten-character field: in "Alpha     " the last non-blank is
            // at index 4, so five characters stay. For a blank field find_last_not_of gives npos,
            // and npos + 1 wraps to 0, so the result is an empty string.
            names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
        }
        return names;
    }
    // The lookup with at() throws when fewer keys were read than the test expects, so a mode that
    // ended too early fails the test instead of reading past the end.
    std::string row24_at_key(size_t index) const { return key_moments().at(index).text(24, 2, 78); }

    // The record Add mode writes for Walk/Anna/Park, before the tidy rules.
    ActivityRecord typed_activity(const std::string& key) const {
        ActivityRecord record = make_activity(key, "Walk", "Anna", "Park");
        // The description is a fixed-width field without a terminating zero. It is filled with
        // blanks first and then gets the 15 characters of the text, so that a comparison of the
        // whole record also covers the padding.
        std::memset(record.description, ' ', sizeof record.description);
        std::memcpy(record.description, "Around the lake", 15);
        return record;
    }
};

// ---- Add mode -------------------------------------------------------------

TEST_F(MaintenanceTest, AddWithF10StoresTheActivityAndStartsAgainFromTheInitialValues) {
    type_required_fields();
    console.extended(keys::kF10).key(keys::kEsc);
    add_activities(app);

    std::vector<ActivityRecord> stored = stored_records();
    ASSERT_EQ(stored.size(), 1u);
    // The record_key comes from the fixture's fixed clock, which stands at this time of day. The
    // comparison that follows takes in all kSize bytes, so fields that were not typed must hold
    // the same initial values as make_activity gives.
    ActivityRecord expected = typed_activity("12000000");
    EXPECT_EQ(std::memcmp(stored[0].bytes(), expected.bytes(), ActivityRecord::kSize), 0);

    // The last key read is the Esc, so its moment shows the new form that F10 opened: the name is
    // blank again and the frequency is back at its initial D.
    const KeyMoment at_esc = key_moments().back();
    EXPECT_EQ(at_esc.text(5, 15, 10), std::string(10, ' '));
    EXPECT_EQ(at_esc.text(10, 16, 1), "D");
    EXPECT_EQ(at_esc.text(24, 2, 78), row24_of(" Add Mode ", kAddHelp));
    // F10 stores without a message and so without a bell, unlike F9, which rings for its message.
    EXPECT_EQ(console.bells(), 0);
}

TEST_F(MaintenanceTest, AddWithF9KeepsTheValuesAndTheMessageStandsUntilTheNextKey) {
    clock_ticks = true;
    type_required_fields();
    // The second F9 is pressed on the kept form without any typing, so it stores the same values
    // once more. The two records can both stay in the file because their keys differ, which is
    // checked below without fixing what the keys are.
    console.extended(keys::kF9).extended(keys::kF9).key(keys::kEsc);
    add_activities(app);

    std::vector<ActivityRecord> stored = stored_records();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0].key_text(), stored[1].key_text());
    for (const ActivityRecord& record : stored) EXPECT_EQ(field_text(record.activity_name, 10), "Walk      ");

    // At the second F9 and at the Esc the new form shows the kept values with
    // the message over the mode name, the key help kept.
    std::vector<KeyMoment> at_keys = key_moments();
    // Counted from the end, 1 is the Esc and 2 is the second F9. Both were read after an add, so
    // both must show the message and the kept name.
    for (size_t back : {1u, 2u}) {
        const KeyMoment& moment = at_keys[at_keys.size() - back];
        EXPECT_EQ(moment.text(5, 15, 10), "Walk      ");
        EXPECT_EQ(moment.text(24, 2, 78), row24_of(" Record has been added ", kAddHelp));
        EXPECT_EQ(moment.screen.at(24, 2).attribute, kReverse);
    }
    EXPECT_EQ(console.bells(), 2);
}

TEST_F(MaintenanceTest, EscStoresNothingEvenWithEveryFieldFilled) {
    type_required_fields();
    console.type("Second line").key(keys::kEnter).type("07").key(keys::kEnter);
    // Esc is pressed while the cursor is still in the day of month, with the required fields
    // filled. Nothing would stop a store at this point except the rule that Esc gives the form up.
    console.type("M").key(keys::kEnter).type("15").key(keys::kEsc);
    add_activities(app);
    EXPECT_TRUE(stored_records().empty());
}

// The last four members are the texts expected in the stored record at full width: 2, 7, 5 and 12
// characters, blanks included. A cleared day of month is "00", while cleared marks are blanks.
struct TidyCase {
    const char* name;
    std::string keys_typed;  // after description line 2 and the priority
    char frequency;
    std::string day_of_month, weekdays, weeks_of_month, months;
};

// Joins the fixture with gtest's parameter interface, so that the same test body runs once for
// each TidyCase with a new fixture.
class AddTidyTest : public MaintenanceTest, public ::testing::WithParamInterface<TidyCase> {};

// Keys as a script: a string where '\r' is Enter, '^' Up arrow and '!' F10.
void play(MemoryConsole& console, const std::string& keys) {
    // Characters other than the three special ones are typed as they are, among them '*' and 'x',
    // which both set a mark. A script can therefore not type '^' or '!' as text.
    for (char c : keys) {
        if (c == '\r') console.key(keys::kEnter);
        else if (c == '^') console.extended(keys::kUp);
        else if (c == '!') console.extended(keys::kF10);
        else console.type(std::string(1, c));
    }
}

TEST_P(AddTidyTest, StoresOnlyTheFieldsOfTheFrequency) {
    const TidyCase& c = GetParam();
    type_required_fields();
    console.key(keys::kEnter).key(keys::kEnter);  // description line 2, priority
    play(console, c.keys_typed);
    // The script already stores with its '!', so this Esc meets the next, empty form and leaves
    // Add mode. That is why one record is expected and not two.
    console.key(keys::kEsc);
    add_activities(app);

    std::vector<ActivityRecord> stored = stored_records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].frequency[0], c.frequency);
    EXPECT_EQ(field_text(stored[0].day_of_month, 2), c.day_of_month);
    EXPECT_EQ(field_text(stored[0].weekday_flags, 7), c.weekdays);
    EXPECT_EQ(field_text(stored[0].week_of_month_flags, 5), c.weeks_of_month);
    EXPECT_EQ(field_text(stored[0].month_flags, 12), c.months);
}

// In the Weekly script "m", Enter, "15", Enter leads past the day of month, two Ups go back to the
// frequency, "w" and Enter lead to the weekdays and '*' marks the first one. The 15 typed on the
// way must not reach the file. The lambda names the cases; gtest wants such names unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, AddTidyTest,
    ::testing::Values(
        // A day of month typed under M, then the frequency made D: stored "00".
        TidyCase{"Daily", "m\r15\r^^d\r**x!", 'D', "00", "XXX    ", "     ", "            "},
        // The same made W: day "00", no week-of-month or month marks.
        TidyCase{"Weekly", "m\r15\r^^w\r*!", 'W', "00", "X      ", "     ", "            "},
        // Sunday marked under D, then the frequency made M: no weekday marks.
        TidyCase{"Monthly", "\r*^^m\r15\r*!", 'M', "15", "       ", "     ", "X           "}),
    [](const auto& info) { return std::string(info.param.name); });

// Every write fails as on a full disk from the first F10 of Add mode on.
class AddWriteFailureTest : public MaintenanceTest {
protected:
    // The form and its F10 are queued before the test body runs, so a test adds only the keys from
    // the answer to the write error on. The failure starts at that F10 and lasts until
    // failing_writes is reset.
    void SetUp() override {
        MaintenanceTest::SetUp();
        type_required_fields();
        console.extended(keys::kF10);
        before_f10(1, [this] { failing_writes.emplace(); });
    }
    // The moment the key after the write error was read.
    KeyMoment at_key_after_error() const { return key_moments().at(key_after_error_index); }
    // Set by find_key_after_error, which must run first. The index is kept in a member because
    // FAIL() can only be used in a function returning void, so the search cannot return it.
    size_t key_after_error_index = 0;
    void find_key_after_error() {
        // Takes the first key read while row 24 showed the error. If there is none, FAIL() leaves
        // just this helper: the test is marked as failed but its body goes on with the index as it
        // was.
        std::vector<KeyMoment> at_keys = key_moments();
        for (size_t i = 0; i < at_keys.size(); ++i) {
            if (at_keys[i].text(24, 2, 36) == kWriteError) {
                key_after_error_index = i;
                return;
            }
        }
        FAIL() << "the write error was never shown at a key";
    }
    std::vector<ActivityRecord> stored_once_writes_work() {
        // Ends the failure before the file is read. Call it as the last step of a test, since from
        // here on writes succeed again.
        failing_writes.reset();
        return stored_records();
    }
};

TEST_F(AddWriteFailureTest, ShowsTheWriteErrorAndEscLeavesAddMode) {
    console.key(keys::kEsc);
    add_activities(app);
    find_key_after_error();
    const KeyMoment moment = at_key_after_error();
    EXPECT_EQ(moment.text(24, 2, 40), kWriteError + std::string(4, ' '));
    EXPECT_EQ(moment.screen.at(24, 2).attribute, kBlink);
    EXPECT_EQ(moment.screen.cursor_row(), 24);
    EXPECT_EQ(moment.screen.cursor_column(), 40);
    // The Esc that answers the error is also the last key read, so no further form was opened
    // after it.
    EXPECT_EQ(key_after_error_index + 1, key_moments().size());  // Esc left Add mode
    EXPECT_TRUE(stored_once_writes_work().empty());
}

TEST_F(AddWriteFailureTest, F10ClearsTheFormAndAnotherKeyKeepsIt) {
    struct Case {
        int key;
        bool extended;
        std::string name_shown_next;
    };
    // The first round uses the form and F10 queued by SetUp, the second those queued at the end of
    // the loop body. The failure that began at the very first F10 is not reset in between, so the
    // second round is refused as well. The form queued after the second round is left unread.
    for (const Case& c : {Case{keys::kF10, true, std::string(10, ' ')}, Case{keys::kEnter, false, "Walk      "}}) {
        SCOPED_TRACE(c.key);
        // Without this the search for the write error would find the one of the round before.
        moments.clear();
        if (c.extended) console.extended(c.key); else console.key(c.key);
        console.key(keys::kEsc);
        add_activities(app);
        find_key_after_error();
        // One key after the answer comes the Esc, read at the form that the answer led to: blank
        // after F10, still holding Walk after Enter.
        const KeyMoment next_form = key_moments().at(key_after_error_index + 1);
        EXPECT_EQ(next_form.text(5, 15, 10), c.name_shown_next);
        EXPECT_EQ(next_form.text(24, 2, 78), row24_of(" Add Mode ", kAddHelp));
        // Prepare the next round.
        type_required_fields();
        console.extended(keys::kF10);
    }
    EXPECT_TRUE(stored_once_writes_work().empty());
}

TEST_F(AddWriteFailureTest, TheKeptFormIsStoredOnceWritesWorkAgain) {
    // Writes work again as soon as the error is on the screen, before its answer is read. Enter
    // then goes back to the kept form and the next F10 stores it.
    when_row24_shows(kWriteError, 1, [this] { failing_writes.reset(); });
    console.key(keys::kEnter).extended(keys::kF10).key(keys::kEsc);
    add_activities(app);
    std::vector<ActivityRecord> stored = stored_records();
    ASSERT_EQ(stored.size(), 1u);
    // The key is still the fixed clock's 12000000 and not 12000001, because the refused write left
    // no record under it.
    EXPECT_EQ(stored[0].key_text(), "12000000");
    EXPECT_EQ(field_text(stored[0].activity_name, 10), "Walk      ");
}

TEST_F(MaintenanceTest, AnAddAtTheTimeOfAStoredActivityTakesTheNextHundredth) {
    store(make_activity("12000000", "Old"));  // at the fixed clock's time of day
    type_required_fields();
    console.extended(keys::kF9).key(keys::kEsc);
    add_activities(app);

    std::vector<ActivityRecord> stored = stored_records();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].key_text(), "12000000");
    EXPECT_EQ(field_text(stored[0].activity_name, 10), "Old       ");
    // The clock's key is taken by Old, so the new activity gets 12000000 + 1. The stored one must
    // come through untouched, and the user sees the usual message without any hint of the moved
    // key.
    EXPECT_EQ(stored[1].key_text(), "12000001");
    EXPECT_EQ(field_text(stored[1].activity_name, 10), "Walk      ");
    EXPECT_EQ(row24_at_key(key_moments().size() - 1), row24_of(" Record has been added ", kAddHelp));
}

TEST_F(MaintenanceTest, AWriteThatFailsShowsTheWriteErrorInsteadOfEndingTheProgram) {
    type_required_fields();
    console.extended(keys::kF10).key(keys::kEsc);
    app.data_file.close();  // every write now fails
    EXPECT_NO_THROW(add_activities(app));
    // The Esc queued above answers the error and leaves Add mode, and the error text is still in
    // row 24 afterwards. The file is opened again below because the records can't be read from a
    // closed one.
    EXPECT_EQ(text(24, 2, 36), " Write Error on disk - Press return ");
    open_data_file(app);
    EXPECT_TRUE(stored_records().empty());
}

// ---- Display mode ---------------------------------------------------------

TEST_F(MaintenanceTest, DisplayOnAnEmptyFileReturnsAfterBothMessages) {
    // Reading forward finds no record and gives the first message, then reading backward finds
    // none either and gives the second, which is the one left on the screen. With nothing to show,
    // the mode returns before it reads a key, so there are no moments.
    browse_activities(app, Direction::forward);
    EXPECT_EQ(console.bells(), 2);
    EXPECT_EQ(text(24, 2, 78), row24_of(" No Previous Records ", ""));
    EXPECT_EQ(text(10, 16, 1), "D");  // the initial values
    EXPECT_TRUE(moments.empty());
}

TEST_F(MaintenanceTest, PagingMeetsBothEndsAndLeaves) {
    store_three();
    console.extended(keys::kF1).extended(keys::kF1).extended(keys::kF1);
    console.extended(keys::kF2).extended(keys::kF2).extended(keys::kF2);
    browse_activities(app, Direction::forward);

    // One name for each of the six keys. The third F1 finds no record after Charlie, so Charlie
    // stands there again at the fourth key with the message. The F2 read there goes to Bravo at
    // once and does not show Charlie a third time.
    EXPECT_EQ(names_at_keys(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Charlie", "Bravo", "Alpha"}));
    EXPECT_EQ(row24_at_key(0), row24_of(" Display Mode ", kDisplayHelp));
    // The last record again, the message over the mode name, the help kept.
    EXPECT_EQ(row24_at_key(3), row24_of(" No Further Records ", kDisplayHelp));
    EXPECT_EQ(key_moments()[3].screen.at(24, 2).attribute, kReverse);
    EXPECT_EQ(row24_at_key(4), row24_of(" Display Mode ", kDisplayHelp));
    EXPECT_EQ(console.bells(), 2);  // one per message
    // The script holds no Esc: the mode returns once the six keys are used up.
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(MaintenanceTest, AtTheFirstRecordThePreviousMessageStandsWithIt) {
    store_three();
    console.extended(keys::kF2).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    EXPECT_EQ(names_at_keys(), (std::vector<std::string>{"Alpha", "Alpha"}));
    EXPECT_EQ(row24_at_key(1), row24_of(" No Previous Records ", kDisplayHelp));
}

struct PagingKeyCase {
    const char* name;
    int key;
    std::string shown_next;
};

class PagingKeyTest : public MaintenanceTest, public ::testing::WithParamInterface<PagingKeyCase> {};

// After F2 the direction is backward: Enter, Tab and '-' read once more
// backward; a letter does nothing.
TEST_P(PagingKeyTest, ReadsInTheCurrentDirection) {
    store_three();
    console.extended(keys::kF1).extended(keys::kF1).extended(keys::kF2);
    console.key(GetParam().key).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    std::vector<std::string> names = names_at_keys();
    // The key under test is the fourth and is read at the second Bravo. Its effect shows at the
    // Esc: Alpha if it read on backward, Bravo if it did nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Bravo", GetParam().shown_next}));
}

INSTANTIATE_TEST_SUITE_P(Keys, PagingKeyTest,
                         ::testing::Values(PagingKeyCase{"Enter", keys::kEnter, "Alpha"},
                                           PagingKeyCase{"Tab", keys::kTab, "Alpha"},
                                           PagingKeyCase{"Minus", '-', "Alpha"},
                                           PagingKeyCase{"Letter", 'x', "Bravo"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceTest, AnActivityPickedElsewhereIsShownFirstAndPagingGoesOnFromIt) {
    store_three();
    // Only the 8 bytes of the key are set, without a terminating zero; read_by_key then fills in
    // the rest of the record. With Direction::stay the mode shows this record first instead of
    // reading another, and the F2 that follows must find Alpha, the one before it.
    std::memcpy(app.record.record_key, "11000000", 8);
    ASSERT_TRUE(app.data_file.read_by_key(app.record.key_text(), app.record).ok());
    console.extended(keys::kF2).key(keys::kEsc);
    browse_activities(app, Direction::stay);
    EXPECT_EQ(names_at_keys(), (std::vector<std::string>{"Bravo", "Alpha"}));
}

// ---- Change mode ----------------------------------------------------------

TEST_F(MaintenanceTest, ChangeWithF10RewritesAndShowsTheRecordAgainThenF1ItsFollower) {
    store_three();
    // Two Enters pass the name and the assignee, so "Lake" is typed into the location, the third
    // field.
    console.extended(keys::kF4).key(keys::kEnter).key(keys::kEnter).type("Lake").extended(keys::kF10);
    console.extended(keys::kF1).key(keys::kEsc);
    browse_activities(app, Direction::forward);

    std::vector<KeyMoment> at_keys = key_moments();
    // The second moment from the end is the F1, read right after the change was stored. It shows
    // Alpha with its new location, so F10 stays on the record, whereas Esc from Change mode goes
    // on to the next one.
    const KeyMoment& after_change = at_keys[at_keys.size() - 2];
    EXPECT_EQ(after_change.text(5, 15, 10), "Alpha     ");
    EXPECT_EQ(after_change.text(5, 66, 10), "Lake      ");
    EXPECT_EQ(after_change.text(24, 2, 78), row24_of(" Display Mode ", kDisplayHelp));
    EXPECT_EQ(names_at_keys().back(), "Bravo");

    std::vector<ActivityRecord> stored = stored_records();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(field_text(stored[0].location, 10), "Lake      ");
    EXPECT_EQ(field_text(stored[1].location, 10), "Home      ");
}

TEST_F(MaintenanceTest, ChangeModeLineIsShownWhileEditing) {
    store_three();
    console.extended(keys::kF4).key(keys::kEsc).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    // Moment 0 is the F4, read in Display mode; moment 1 is the first key read in Change mode.
    EXPECT_EQ(row24_at_key(1), row24_of(" Change Mode ", "F10-Enter  Esc-Exit"));
}

TEST_F(MaintenanceTest, EscFromChangeAfterPagingShowsTheNextRecordAndRewritesNothing) {
    store_three();
    console.extended(keys::kF1).extended(keys::kF4).type("Zulu").key(keys::kEsc).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    // Giving up the change of Bravo makes Display mode read on in its current direction, here
    // forward to Charlie.
    EXPECT_EQ(names_at_keys().back(), "Charlie");
    EXPECT_EQ(field_text(stored_records()[1].activity_name, 10), "Bravo     ");
}

TEST_F(MaintenanceTest, LeavingChangeWithoutF10ShowsTheStoredValuesOfAPickedActivity) {
    store_three();
    std::memcpy(app.record.record_key, "11000000", 8);
    ASSERT_TRUE(app.data_file.read_by_key(app.record.key_text(), app.record).ok());
    // F9 stores only in Add mode; here it leaves the form just as Esc does. As the activity was
    // picked and the direction is stay, the same record is shown again instead of the next.
    for (int leaving_key : {keys::kEsc, keys::kF9}) {
        SCOPED_TRACE(leaving_key);
        moments.clear();
        console.extended(keys::kF4).type("Zulu");
        if (leaving_key == keys::kEsc) console.key(leaving_key); else console.extended(leaving_key);
        console.key(keys::kEsc);
        browse_activities(app, Direction::stay);
        EXPECT_EQ(names_at_keys().back(), "Bravo");
        // The typed Zulu must be gone from app.record too, not just from the screen. The second
        // round depends on this, as it starts from the record the first one left there.
        EXPECT_EQ(field_text(app.record.activity_name, 10), "Bravo     ");
    }
    EXPECT_EQ(field_text(stored_records()[1].activity_name, 10), "Bravo     ");
}

TEST_F(MaintenanceTest, ChangeTidiesLessThanAdd) {
    struct Case {
        const char* typed_frequency;
        const char* day_of_month;
    };
    // A change to weekly clears the day of month to "00", but a change to daily leaves the 15 in
    // the record. Add mode stores "00" in both cases.
    for (const Case& c : {Case{"d", "15"}, Case{"w", "00"}}) {
        SCOPED_TRACE(c.typed_frequency);
        ActivityRecord monthly = make_activity("10000000", "Alpha");
        monthly.frequency[0] = 'M';
        std::memcpy(monthly.day_of_month, "15", 2);
        // Removes the record of the round before, so that it can be stored again under the same
        // key. In the first round there is nothing to delete, and the result is ignored on purpose
        // of having one loop body for both.
        app.data_file.delete_record(monthly);
        store(monthly);
        reopen_data_file();
        console.extended(keys::kF4);
        // The six Enters pass name, assignee, location, both description lines and the priority,
        // which puts the cursor on the frequency.
        for (int i = 0; i < 6; ++i) console.key(keys::kEnter);
        console.type(c.typed_frequency).extended(keys::kF10).key(keys::kEsc);
        browse_activities(app, Direction::forward);
        EXPECT_EQ(field_text(stored_records()[0].day_of_month, 2), c.day_of_month);
    }
}

TEST_F(MaintenanceTest, AChangeOfAnActivityWhoseFrequencyIsNoneOfDWMOpensOnTheFrequency) {
    ActivityRecord odd = make_activity("10000000", "Alpha");
    odd.frequency[0] = '\x07';  // an import can store any byte
    store(odd);
    reopen_data_file();
    console.extended(keys::kF4).type("m");
    // Up to the typed 'm' only, so that nothing is written by the child.
    ASSERT_TRUE(ends_within(std::chrono::seconds(10), [this] { browse_activities(app, Direction::forward); }))
        << "Change mode never ends";

    // The child used up its own copy of the script, so F4 and the 'm' are still queued here and
    // these two keys follow them. That makes moment 1 below the 'm', read at the form as it was
    // opened.
    console.extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    const KeyMoment in_change = key_moments().at(1);
    // Row 10, column 16 is the frequency, not the name in row 5 where Change mode otherwise
    // starts.
    EXPECT_EQ(in_change.screen.cursor_row(), 10);
    EXPECT_EQ(in_change.screen.cursor_column(), 16);
    EXPECT_EQ(in_change.text(24, 2, 78), row24_of(" Change Mode ", kChangeHelp));
    EXPECT_EQ(stored_records()[0].frequency[0], 'M');
}

TEST_F(MaintenanceTest, AChangeThatFailsToBeWrittenIsKeptAndF10TriesAgain) {
    store_three();
    // Writes fail from the first F10 until the second write error is seen.
    before_f10(1, [this] { failing_writes.emplace(); });
    when_row24_shows(kWriteError, 2, [this] { failing_writes.reset(); });
    console.extended(keys::kF4).key(keys::kEnter).key(keys::kEnter).type("Lake").extended(keys::kF10);
    console.key(keys::kEnter);     // back into the form, as typed
    console.extended(keys::kF10);  // fails again
    console.extended(keys::kF10);  // tries again: stored
    console.key(keys::kEsc);
    EXPECT_NO_THROW(browse_activities(app, Direction::forward));

    std::vector<KeyMoment> at_keys = key_moments();
    // Each typed letter is a key of its own: F4 is 0, the Enters 1 and 2, "Lake" 3 to 6 and F10 7.
    // The first error is met at 8 by Enter, the form again at 9 by F10, the second error at 10 by
    // F10, and Display mode at 11 by Esc.
    ASSERT_EQ(at_keys.size(), 12u);
    for (size_t error : {8u, 10u}) {
        EXPECT_EQ(at_keys[error].text(24, 2, 36), kWriteError) << error;
        EXPECT_EQ(at_keys[error].screen.at(24, 2).attribute, kBlink) << error;
        EXPECT_EQ(at_keys[error].text(5, 66, 10), "Lake      ") << error;
    }
    const KeyMoment& editing_again = at_keys[9];
    EXPECT_EQ(editing_again.text(24, 2, 78), row24_of(" Change Mode ", kChangeHelp));
    EXPECT_EQ(editing_again.text(5, 66, 10), "Lake      ");
    EXPECT_EQ(editing_again.screen.cursor_row(), 5);
    EXPECT_EQ(editing_again.screen.cursor_column(), 15);
    // F10 given as the answer to the error writes again directly, without another stop in the
    // form, so the next key is already read in Display mode.
    EXPECT_EQ(at_keys[11].text(24, 2, 78), row24_of(" Display Mode ", kDisplayHelp));
    EXPECT_EQ(at_keys[11].text(5, 66, 10), "Lake      ");
    EXPECT_EQ(field_text(stored_records()[0].location, 10), "Lake      ");
}

TEST_F(MaintenanceTest, EscAfterAFailedChangeWritesNothingAndShowsThePickedRecordAsStored) {
    store_three();
    std::memcpy(app.record.record_key, "11000000", 8);
    ASSERT_TRUE(app.data_file.read_by_key(app.record.key_text(), app.record).ok());
    before_f10(1, [this] { failing_writes.emplace(); });
    console.extended(keys::kF4).type("Zulu").extended(keys::kF10);
    console.key(keys::kEsc);  // at the write error: the change is given up
    console.key(keys::kEsc);
    browse_activities(app, Direction::stay);
    // F4 is key 0, "Zulu" 1 to 4 and F10 5, so key 6 is the Esc read at the write error.
    EXPECT_EQ(key_moments().at(6).text(24, 2, 40), kWriteError + std::string(4, ' '));
    EXPECT_EQ(names_at_keys().back(), "Bravo");
    failing_writes.reset();
    EXPECT_EQ(field_text(stored_records()[1].activity_name, 10), "Bravo     ");
}

// ---- Delete mode ----------------------------------------------------------

TEST_F(MaintenanceTest, DeleteWithF10RemovesTheRecordAndShowsItsFollower) {
    store_three();
    console.extended(keys::kF1).extended(keys::kF3).key(keys::kEnter).extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    // The keys are read at Alpha (F1), Bravo (F3, Enter and F10) and Charlie (Esc). After the
    // delete the mode goes on to the record that followed the deleted one.
    EXPECT_EQ(names_at_keys(), (std::vector<std::string>{"Alpha", "Bravo", "Bravo", "Bravo", "Charlie"}));
    // Enter does nothing in Delete mode.
    EXPECT_EQ(row24_at_key(3), row24_of(" Delete Mode ", "F10-Enter  Esc-Exit"));
    EXPECT_EQ(console.bells(), 1);  // the Delete mode line rings
    EXPECT_EQ(stored_keys(), (std::vector<std::string>{"10000000", "12000000"}));
}

TEST_F(MaintenanceTest, EscFromDeleteRemovesNothingAndShowsTheNextRecord) {
    store_three();
    console.extended(keys::kF1).extended(keys::kF3).key(keys::kEsc).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    EXPECT_EQ(names_at_keys().back(), "Charlie");
    EXPECT_EQ(stored_keys().size(), 3u);
}

TEST_F(MaintenanceTest, DeletingTheLastRecordShowsTheOneNowLast) {
    store_three();
    console.extended(keys::kF1).extended(keys::kF1).extended(keys::kF3).extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    EXPECT_EQ(names_at_keys().back(), "Bravo");
    // After Charlie is gone, reading forward meets the end of the file, so the new last record is
    // shown with the same message as when paging past the end.
    EXPECT_EQ(row24_at_key(key_moments().size() - 1), row24_of(" No Further Records ", kDisplayHelp));
    EXPECT_EQ(stored_keys(), (std::vector<std::string>{"10000000", "11000000"}));
}

TEST_F(MaintenanceTest, ADeleteThatFailsDeletesNothingAndPagingGoesOn) {
    store_three();
    failing_writes.emplace();  // reads still work
    console.extended(keys::kF1).extended(keys::kF3).extended(keys::kF10);
    console.key(keys::kEnter);     // back into Delete mode
    console.extended(keys::kF10);  // fails again
    console.key(keys::kEsc);       // gives the delete up
    console.key(keys::kEsc);
    EXPECT_NO_THROW(browse_activities(app, Direction::forward));
    EXPECT_EQ(names_at_keys(),
              (std::vector<std::string>{"Alpha", "Bravo", "Bravo", "Bravo", "Bravo", "Bravo", "Charlie"}));
    // Key 3 is the Enter at the first error, key 4 the second F10 in Delete mode again, and key 5
    // the Esc at the second error. Giving up goes on to Charlie, as Esc from Delete mode itself
    // does.
    EXPECT_EQ(row24_at_key(3).substr(0, 36), kWriteError);
    EXPECT_EQ(row24_at_key(4), row24_of(" Delete Mode ", "F10-Enter  Esc-Exit"));
    EXPECT_EQ(row24_at_key(5).substr(0, 36), kWriteError);
    failing_writes.reset();
    EXPECT_EQ(stored_keys().size(), 3u);
}

TEST_F(MaintenanceTest, F10AfterAFailedDeleteTriesAgain) {
    store_three();
    before_f10(1, [this] { failing_writes.emplace(); });
    // The failure ends when the error appears, so the second F10, read at the error, deletes Alpha
    // without going back through Delete mode.
    when_row24_shows(kWriteError, 1, [this] { failing_writes.reset(); });
    console.extended(keys::kF3).extended(keys::kF10).extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    EXPECT_EQ(names_at_keys(), (std::vector<std::string>{"Alpha", "Alpha", "Alpha", "Bravo"}));
    EXPECT_EQ(stored_keys(), (std::vector<std::string>{"11000000", "12000000"}));
}

// ---- Another program on the same data file -------------------------------

// Row 24 with a message standing over a mode line.
std::string standing_over(const std::string& message, const std::string& mode_name, const std::string& help) {
    // The message covers just its own length and the rest of the mode line stays. " Already
    // deleted elsewhere " has 27 characters and so also hides the first four of the help text at
    // column 25, which row24_of could not express.
    std::string row = row24_of(mode_name, help);
    row.replace(0, message.size(), message);
    return row;
}

// The first two messages ask for F10 or Esc while the form is still open, and they have row 24 to
// themselves. The last two only tell what happened and stand over the Display mode line.
const std::string kChangedElsewhere = " Changed elsewhere - F10 stores yours, Esc shows theirs ";
const std::string kDeletedElsewhere = " Deleted elsewhere - F10 adds it again, Esc drops it ";
const std::string kChangedNotDeleted = " Changed elsewhere - not deleted ";
const std::string kAlreadyDeleted = " Already deleted elsewhere ";

// Three activities; a second program changes or deletes one of them while
// this one shows it.
class TwoProgramsTest : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        store_three();
    }
    void change_elsewhere(const char* key, const char* name, const char* assignee) {
        // The record is built anew by make_activity, so besides the name and assignee given here
        // its location is the default Home. The tests use this to tell their version from the one
        // typed here.
        ASSERT_TRUE(other().rewrite(make_activity(key, name, assignee)).ok());
    }
    // The record passed has a blank name, as the delete goes by the record_key.
    void delete_elsewhere(const char* key) { ASSERT_TRUE(other().delete_record(make_activity(key, "")).ok()); }
    // F4 on the activity shown, its location typed as Lake, F10.
    void change_location_to_lake() {
        console.extended(keys::kF4).key(keys::kEnter).key(keys::kEnter).type("Lake").extended(keys::kF10);
    }
    ActivityRecord stored_with_key(const std::string& key) {
        for (const ActivityRecord& record : stored_records())
            if (record.key_text() == key) return record;
        // ADD_FAILURE is used because a fatal assertion can't be placed in a function that returns
        // a value. The caller goes on with an empty record.
        ADD_FAILURE() << "no stored record " << key;
        return {};
    }
};

TEST_F(TwoProgramsTest, AChangeOfARecordChangedElsewhereKeepsTheFormAndF10StoresOverIt) {
    // The hooks count the F10 keys and run just before the given one takes effect. So the other
    // program's change falls between this program's reading of the record and its write, the
    // moment at which a conflict has to be noticed.
    before_f10(1, [this] { change_elsewhere("10000000", "Alpha", "Bert"); });
    // A third program changes it again after this one was told: caught again.
    before_f10(2, [this] { change_elsewhere("10000000", "Alpha", "Cleo"); });
    change_location_to_lake();
    console.extended(keys::kF10).extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);

    std::vector<KeyMoment> at_keys = key_moments();
    // The change takes keys 0 to 7. Keys 8 and 9 are the F10s read at the two messages, and key 10
    // is the Esc in Display mode. The F10 at key 8 agrees to overwrite Bert's version only, so the
    // one by Cleo is reported as well.
    ASSERT_EQ(at_keys.size(), 11u);
    for (size_t told : {8u, 9u}) {
        const KeyMoment& moment = at_keys[told];
        EXPECT_EQ(moment.text(24, 2, 78), row24_of(kChangedElsewhere, "")) << told;
        EXPECT_EQ(moment.screen.at(24, 2).attribute, kReverse) << told;
        EXPECT_EQ(moment.text(5, 42, 10), "Anna      ") << told;  // the form keeps ours
        EXPECT_EQ(moment.text(5, 66, 10), "Lake      ") << told;
        EXPECT_EQ(moment.screen.cursor_row(), 5) << told;
    }
    EXPECT_EQ(at_keys[10].text(24, 2, 78), row24_of(" Display Mode ", kDisplayHelp));
    EXPECT_EQ(console.bells(), 2);
    ActivityRecord stored = stored_with_key("10000000");
    // The whole form is stored, not just the typed field, so Cleo is replaced by the Anna that
    // this form still held.
    EXPECT_EQ(field_text(stored.assigned_to, 10), "Anna      ");
    EXPECT_EQ(field_text(stored.location, 10), "Lake      ");
}

TEST_F(TwoProgramsTest, EscAfterAChangedElsewhereShowsTheirsAndPagingGoesOnFromIt) {
    before_f10(1, [this] { change_elsewhere("10000000", "Alpha", "Bert"); });
    change_location_to_lake();
    console.key(keys::kEsc).extended(keys::kF1).key(keys::kEsc);
    browse_activities(app, Direction::forward);

    // Key 8 is the Esc at the message, key 9 the F1 read at the record as the other program stored
    // it. Lake is dropped and does not get mixed into their version.
    const KeyMoment theirs = key_moments().at(9);
    EXPECT_EQ(theirs.text(5, 42, 10), "Bert      ");
    EXPECT_EQ(theirs.text(5, 66, 10), "Home      ");
    EXPECT_EQ(theirs.text(24, 2, 78), row24_of(" Display Mode ", kDisplayHelp));
    EXPECT_EQ(names_at_keys().back(), "Bravo");
    ActivityRecord stored = stored_with_key("10000000");
    EXPECT_EQ(field_text(stored.assigned_to, 10), "Bert      ");
    EXPECT_EQ(field_text(stored.location, 10), "Home      ");
}

class DeletedElsewhereTest : public TwoProgramsTest, public ::testing::WithParamInterface<bool> {};

// F10 adds the activity again, under its old record_key when that is free
// and under the next free one when another activity took it meanwhile.
TEST_P(DeletedElsewhereTest, F10AddsTheChangedActivityAgain) {
    const bool key_taken = GetParam();
    before_f10(1, [this] { delete_elsewhere("10000000"); });
    // The other program takes the freed key after this one was told of the deletion and before its
    // F10 writes, so the old key can no longer be used.
    if (key_taken) before_f10(2, [this] { ASSERT_TRUE(other().write(make_activity("10000000", "Zed")).ok()); });
    change_location_to_lake();
    console.extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);

    std::vector<KeyMoment> at_keys = key_moments();
    ASSERT_EQ(at_keys.size(), 10u);
    EXPECT_EQ(at_keys[8].text(24, 2, 78), row24_of(kDeletedElsewhere, ""));
    EXPECT_EQ(at_keys[8].text(5, 66, 10), "Lake      ");
    EXPECT_EQ(at_keys[9].text(5, 15, 10), "Alpha     ");
    EXPECT_EQ(at_keys[9].text(5, 66, 10), "Lake      ");
    // With Zed under 10000000 the activity goes to the next free key, 10000001. The file then
    // holds the two untouched records, Zed and this one, four in all; with the old key free it is
    // back to three.
    const std::string key = key_taken ? "10000001" : "10000000";
    ActivityRecord stored = stored_with_key(key);
    EXPECT_EQ(field_text(stored.activity_name, 10), "Alpha     ");
    EXPECT_EQ(field_text(stored.location, 10), "Lake      ");
    EXPECT_EQ(stored_records().size(), key_taken ? 4u : 3u);
}

INSTANTIATE_TEST_SUITE_P(OldKey, DeletedElsewhereTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Taken" : "Free"); });

TEST_F(TwoProgramsTest, EscAfterADeletedElsewhereDropsTheChangeAndShowsTheRecordThatFollowed) {
    before_f10(1, [this] { delete_elsewhere("10000000"); });
    change_location_to_lake();
    console.key(keys::kEsc).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    EXPECT_EQ(names_at_keys().back(), "Bravo");
    EXPECT_EQ(row24_at_key(9), row24_of(" Display Mode ", kDisplayHelp));
    EXPECT_EQ(stored_keys(), (std::vector<std::string>{"11000000", "12000000"}));
}

TEST_F(TwoProgramsTest, LeavingAChangeOfAPickedRecordDeletedElsewhereSaysSoAndShowsTheNext) {
    std::memcpy(app.record.record_key, "11000000", 8);
    ASSERT_TRUE(app.data_file.read_by_key(app.record.key_text(), app.record).ok());
    // The record is deleted before the mode starts, while app.record still holds the copy read
    // above. The loss is noticed only when Esc wants to bring back the stored values; the mode
    // then reports it and goes on to Charlie, the next key after 11000000.
    delete_elsewhere("11000000");
    console.extended(keys::kF4).type("Zulu").key(keys::kEsc).key(keys::kEsc);
    EXPECT_NO_THROW(browse_activities(app, Direction::stay));
    EXPECT_EQ(names_at_keys().back(), "Charlie");
    EXPECT_EQ(row24_at_key(key_moments().size() - 1), standing_over(kAlreadyDeleted, " Display Mode ", kDisplayHelp));
    EXPECT_EQ(stored_keys(), (std::vector<std::string>{"10000000", "12000000"}));
}

TEST_F(TwoProgramsTest, TwoChangesInARowAreNoConflict) {
    change_location_to_lake();
    console.extended(keys::kF4).key(keys::kEnter).type("Bert").extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    // After its own rewrite the program must compare with what it has just written. If it still
    // held the record as first read, the second F10 would take the first change for somebody
    // else's. The text compared is the 18 characters both conflict messages begin with.
    for (const KeyMoment& moment : key_moments()) EXPECT_NE(moment.text(24, 2, 18), " Changed elsewhere");
    ActivityRecord stored = stored_with_key("10000000");
    EXPECT_EQ(field_text(stored.assigned_to, 10), "Bert      ");
    EXPECT_EQ(field_text(stored.location, 10), "Lake      ");
}

TEST_F(TwoProgramsTest, ADeleteOfARecordChangedElsewhereIsRefusedAndShowsItAsItNowStands) {
    before_f10(1, [this] { change_elsewhere("10000000", "Alpha", "Bert"); });
    console.extended(keys::kF3).extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    // Key 0 is F3, key 1 the F10 and key 2 the Esc. A refused delete asks nothing: it returns to
    // Display mode with the record read anew, so the user sees Bert's version before deciding to
    // delete again.
    const KeyMoment shown = key_moments().at(2);
    EXPECT_EQ(shown.text(24, 2, 78), standing_over(kChangedNotDeleted, " Display Mode ", kDisplayHelp));
    EXPECT_EQ(shown.text(5, 15, 10), "Alpha     ");
    EXPECT_EQ(shown.text(5, 42, 10), "Bert      ");
    EXPECT_EQ(console.bells(), 2);  // the Delete mode line and the message
    EXPECT_EQ(stored_keys().size(), 3u);
}

TEST_F(TwoProgramsTest, ADeleteOfARecordDeletedElsewhereSaysSoAndPagingGoesOn) {
    before_f10(1, [this] { delete_elsewhere("11000000"); });
    console.extended(keys::kF1).extended(keys::kF3).extended(keys::kF10).key(keys::kEsc);
    browse_activities(app, Direction::forward);
    // The delete finds Bravo already gone, which is reported but otherwise treated like a
    // successful delete: the Esc is read at Charlie, the follower.
    EXPECT_EQ(names_at_keys(), (std::vector<std::string>{"Alpha", "Bravo", "Bravo", "Charlie"}));
    EXPECT_EQ(row24_at_key(3), standing_over(kAlreadyDeleted, " Display Mode ", kDisplayHelp));
    EXPECT_EQ(stored_keys(), (std::vector<std::string>{"10000000", "12000000"}));
}

}  // namespace
}  // namespace orviks
