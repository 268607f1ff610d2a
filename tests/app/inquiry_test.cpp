// The inquiries on an in-memory screen with a scripted keyboard: the value
// table and the value box with its paging options, the list of a value's
// activities with its heading, line layout, paging with F1 and F2, selection
// bar, Display mode from a line and the return to the same page and line, and
// the list rebuilt after records were deleted in Display mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/inquiry.h"
#include "app/inquiry_list.h"
#include "screen/keys.h"
#include "tests/support/app_fixture.h"

namespace orviks {
namespace {

using testing_support::AppFixture;
using testing_support::KeyMoment;
using testing_support::make_activity;

constexpr uint8_t kBoxAttribute = 0x0F;
constexpr uint8_t kBarAttribute = 0x78;
constexpr uint8_t kReverse = 0x70;
constexpr uint8_t kBold = 0x0F;

std::string padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string numbered(const char* format, int number) {
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

class InquiryTest : public AppFixture {
protected:
    // An activity with key number `number` and the description "Task NN".
    void store_task(int number, std::string_view name, std::string_view assigned_to,
                    std::string_view location) {
        ActivityRecord record = make_activity(numbered("%08d", number), name, assigned_to, location);
        std::string description = padded(numbered("Task %02d", number), sizeof record.description);
        std::memcpy(record.description, description.data(), sizeof record.description);
        store(record);
    }

    // `count` activities at one location, numbered from `first`, with one
    // location before it and one after it in key order around them.
    void store_location_run(std::string_view location, int count, int first = 1) {
        store_task(99999998, "Before", "Anna", "Aaaa");
        for (int n = first; n < first + count; ++n) store_task(n, "Walk", "Anna", location);
        store_task(99999999, "After", "Anna", "Zzzz");
    }

    // The value box of store_location_run: its second value is the run's.
    void list_the_run() {
        down();
        enter();
    }
    void esc() { console.key(keys::kEsc); }
    void enter() { console.key(keys::kEnter); }
    void up(int times = 1) { for (int i = 0; i < times; ++i) console.extended(keys::kUp); }
    void down(int times = 1) { for (int i = 0; i < times; ++i) console.extended(keys::kDown); }
    void f(int scan_code) { console.extended(scan_code); }

    // Runs the inquiry; the script must leave it.
    void run(InquiryKind kind) {
        run_inquiry(app, kind);
        EXPECT_EQ(console.keys_left(), 0u);
        screens = key_moments();
    }

    // The screen when the i-th key of the script (from 0) was read.
    const KeyMoment& at(size_t i) const { return screens.at(i); }

    static std::string option(const KeyMoment& m, int number) { return m.text(6 + number, 53, 15); }
    static uint8_t option_attribute(const KeyMoment& m, int number) {
        return m.screen.at(6 + number, 53).attribute;
    }
    // The box's bottom border row tells how many options it has.
    static int option_count(const KeyMoment& m) {
        for (int row = 7; row <= 22; ++row)
            if (m.screen.at(row, 51).character == 0xC0) return row - 7;
        return -1;
    }
    static std::string line(const KeyMoment& m, int number) { return m.text(number + 4, 2, 78); }
    static bool is_selected(const KeyMoment& m, int number) {
        return m.screen.at(number + 4, 2).attribute == kReverse && m.screen.at(number + 4, 79).attribute == kReverse;
    }
    static int selected_line(const KeyMoment& m) {
        int found = 0;
        for (int n = 1; n <= kListPageLines; ++n)
            if (is_selected(m, n)) {
                if (found != 0) return -1;
                found = n;
            }
        return found;
    }
    // The task numbers of the page's lines, by the description column.
    static std::vector<int> tasks(const KeyMoment& m) {
        std::vector<int> numbers;
        for (int n = 1; n <= kListPageLines; ++n) {
            std::string text = m.text(n + 4, 24, 18);
            if (text.rfind("Task ", 0) == 0) numbers.push_back(std::stoi(text.substr(5)));
            else EXPECT_EQ(text, std::string(18, ' ')) << "row " << n + 4;
        }
        return numbers;
    }
    static std::vector<int> range(int first, int last) {
        std::vector<int> numbers;
        for (int n = first; n <= last; ++n) numbers.push_back(n);
        return numbers;
    }
    static bool value_box_shown(const KeyMoment& m) { return m.screen.at(4, 51).character == 0xDA; }

    std::vector<KeyMoment> screens;
};

// ---------------------------------------------------------------- value box

TEST_F(InquiryTest, ValueTableHoldsEachValueOnceInAscendingByteOrderForEveryKind) {
    store_task(1, "walk", "Otto", "Park");
    store_task(2, "Bake", "Anna", "Kitchen");
    store_task(3, "walk", "Anna", "Park");
    store_task(4, "Clean", "Otto", "Attic");
    store_task(5, "Bake", "Zoe", "Kitchen");
    struct Case {
        InquiryKind kind;
        std::string title;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {InquiryKind::activities, " Activities    ", {"Bake", "Clean", "walk"}},
        {InquiryKind::assignments, " Assignments   ", {"Anna", "Otto", "Zoe"}},
        {InquiryKind::locations, " Locations     ", {"Attic", "Kitchen", "Park"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        moments.clear();
        esc();
        run(c.kind);
        const KeyMoment& box = at(0);
        EXPECT_EQ(box.text(5, 53, 15), c.title);
        EXPECT_EQ(option_count(box), 3 + static_cast<int>(c.values.size()));
        EXPECT_EQ(option(box, 1), padded(" NO More", 15));
        EXPECT_EQ(option(box, 2), padded(" NO Previous", 15));
        EXPECT_EQ(option(box, 3), padded(" Inquiry Menu", 15));
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(option(box, 4 + i), padded(c.values[i], 15));
        // The first value is highlighted when an inquiry starts.
        EXPECT_EQ(option_attribute(box, 4), kBarAttribute);
        EXPECT_EQ(box.text(24, 2, 48), " Select item using up/down arrow keys then Enter");
    }
}

TEST_F(InquiryTest, EmptyFileOffersOnlyTheThreeFixedOptionsWithTheFirstHighlighted) {
    enter();  // " NO More" does nothing
    enter();  // neither does it the second time
    down();
    enter();  // " NO Previous" does nothing
    esc();
    run(InquiryKind::activities);
    EXPECT_EQ(option_count(at(0)), 3);
    EXPECT_EQ(option(at(0), 1), padded(" NO More", 15));
    EXPECT_EQ(option(at(0), 2), padded(" NO Previous", 15));
    EXPECT_EQ(option(at(0), 3), padded(" Inquiry Menu", 15));
    EXPECT_EQ(option_attribute(at(0), 1), kBarAttribute);
    EXPECT_EQ(option_attribute(at(0), 2), kBoxAttribute);
    EXPECT_EQ(option_attribute(at(1), 1), kBarAttribute);  // drawn again, still option 1
    EXPECT_EQ(option_attribute(at(4), 2), kBarAttribute);
}

TEST_F(InquiryTest, ThirteenValuesGoOverTwoBoxesWithMoreAndPrevious) {
    for (int n = 1; n <= 13; ++n) store_task(n, numbered("Value %02d", n), "Anna", "Home");
    up(3);    // from the first value up to " More"
    enter();  // second box
    enter();  // " NO More": nothing
    down();
    enter();  // " Previous": first box again
    esc();
    run(InquiryKind::activities);

    const KeyMoment& first = at(0);
    EXPECT_EQ(option_count(first), 15);
    EXPECT_EQ(option(first, 1), padded(" More", 15));
    EXPECT_EQ(option(first, 2), padded(" NO Previous", 15));
    EXPECT_EQ(option(first, 4), padded("Value 01", 15));
    EXPECT_EQ(option(first, 15), padded("Value 12", 15));

    const KeyMoment& second = at(4);
    EXPECT_EQ(option_count(second), 4);
    EXPECT_EQ(option(second, 1), padded(" NO More", 15));
    EXPECT_EQ(option(second, 2), padded(" Previous", 15));
    EXPECT_EQ(option(second, 3), padded(" Inquiry Menu", 15));
    EXPECT_EQ(option(second, 4), padded("Value 13", 15));
    EXPECT_EQ(option_attribute(second, 1), kBarAttribute);
    // The first box's lower rows were erased with it.
    EXPECT_EQ(second.text(12, 51, 18), std::string(18, ' '));

    const KeyMoment& back = at(7);
    EXPECT_EQ(option(back, 4), padded("Value 01", 15));
    EXPECT_EQ(option_attribute(back, 2), kBarAttribute);
}

TEST_F(InquiryTest, EscAndInquiryMenuBothLeaveWithTheBoxErased) {
    store_task(1, "Walk", "Anna", "Park");
    for (bool by_esc : {true, false}) {
        SCOPED_TRACE(by_esc ? "Esc" : "Inquiry Menu");
        if (by_esc) {
            esc();
        } else {
            up();
            enter();
        }
        run(InquiryKind::locations);
        for (int row = 4; row <= 8; ++row) EXPECT_EQ(text(row, 51, 18), std::string(18, ' ')) << row;
    }
}

TEST_F(InquiryTest, A150ValuesAreAllOfferedAndTheLastCanBeListed) {
    // Written in an order unlike the key order: record n + 1 holds value 37n mod 150.
    for (int n = 0; n < 150; ++n) store_task(n + 1, "Walk", "Anna", numbered("Place %03d", (n * 37) % 150));
    constexpr int kBoxes = 13;  // 12 values a box
    up(3);                      // moments 0-2: box 1
    enter();                    // moment 3: box 1, " More"
    for (int b = 2; b < kBoxes; ++b) enter();  // moments 4-14: boxes 2-12, " More" stays highlighted
    up();                       // moment 15: box 13, from " More" round to its last option
    enter();                    // moment 16: "Place 149"
    esc();                      // moment 17: the list
    esc();                      // moment 18: box 13 again
    run(InquiryKind::locations);

    std::vector<std::string> offered;
    for (int b = 1; b <= kBoxes; ++b) {
        const KeyMoment& box = at(b == 1 ? 0 : b + 2);
        for (int o = 4; o <= option_count(box); ++o) offered.push_back(option(box, o));
    }
    ASSERT_EQ(offered.size(), 150u);
    for (int v = 0; v < 150; ++v) EXPECT_EQ(offered[v], padded(numbered("Place %03d", v), 15));
    EXPECT_EQ(option(at(15), 1), padded(" NO More", 15));
    EXPECT_EQ(option(at(15), 2), padded(" Previous", 15));

    const KeyMoment& list = at(17);
    EXPECT_EQ(list.text(2, 25, 26), "Location Name - Place 149 ");
    // 37 * 77 mod 150 is 149: the 78th record.
    EXPECT_EQ(tasks(list), std::vector<int>{78});
    EXPECT_EQ(option_attribute(at(18), 9), kBarAttribute);
}

// ---------------------------------------------------------------- the list

TEST_F(InquiryTest, ListHeadingAndLineLayoutByKind) {
    ActivityRecord record = make_activity("00000001", "Swim", "Otto", "Pool");
    std::memcpy(record.description, "A very long description that is cut", 36);
    record.frequency[0] = 'D';
    std::memcpy(record.day_of_month, "00", 2);
    std::memcpy(record.weekday_flags, " X   X ", 7);
    std::memcpy(record.week_of_month_flags, "X X  ", 5);
    std::memcpy(record.month_flags, "XXXXXXXXXXXX", 12);
    std::memcpy(record.priority, "07", 2);
    store(record);

    struct Case {
        InquiryKind kind;
        std::string label;
        int label_column;
        std::string headings;
        std::string others;
    };
    const std::vector<Case> cases = {
        {InquiryKind::activities, "Activity Name - ", 25, "Assigned   Location  ", "Otto       Pool      "},
        {InquiryKind::assignments, "Assigned To Name - ", 22, "Activity   Location  ", "Swim       Pool      "},
        {InquiryKind::locations, "Location Name - ", 25, "Activity   Assigned  ", "Swim       Otto      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        moments.clear();
        enter();
        esc();
        esc();
        run(c.kind);
        const KeyMoment& list = at(1);
        EXPECT_EQ(list.text(2, c.label_column, static_cast<int>(c.label.size())), c.label);
        std::string value = c.kind == InquiryKind::activities ? "Swim" : c.kind == InquiryKind::assignments ? "Otto" : "Pool";
        EXPECT_EQ(list.text(2, 41, 10), padded(value, 10));
        EXPECT_EQ(list.screen.at(2, 41).attribute, kBold);
        EXPECT_EQ(list.text(4, 2, 78),
                  c.headings + " Description        D Dt smtwtfs 1234L jfmamjjasond Pri  ");
        EXPECT_EQ(list.screen.at(4, 2).attribute, kBold);
        // Line positions p stand at column p + 1.
        EXPECT_EQ(line(list, 1), c.others +
                                     " A very long descri D 00  m   f  1 3   jfmamjjasond 07   ");
        EXPECT_EQ(list.text(24, 2, 23), " F1-More  F2-Previous  ");
        EXPECT_EQ(list.text(24, 25, 45), "Enter-Display Detail  Esc-Exit  Up/Down Arrow");
        EXPECT_EQ(list.screen.at(24, 2).attribute, kBold);
        EXPECT_TRUE(is_selected(list, 1));
        // Esc on the list blanks the work area and the value box comes back.
        EXPECT_TRUE(value_box_shown(at(2)));
        EXPECT_EQ(at(2).text(5, 2, 40), std::string(40, ' '));
    }
}

TEST_F(InquiryTest, ListLineShowsEveryFlagOfItsGroupAtItsPlace) {
    ActivityRecord record = make_activity("00000001", "Swim", "Otto", "Pool");
    record.frequency[0] = 'M';
    std::memcpy(record.day_of_month, "15", 2);
    std::memcpy(record.weekday_flags, "X*XXXXX", 7);  // any non-blank counts as set
    std::memcpy(record.week_of_month_flags, "    X", 5);
    std::memcpy(record.month_flags, "X          X", 12);
    std::string text = build_list_line(record, InquiryKind::locations);
    ASSERT_EQ(text.size(), 78u);
    EXPECT_EQ(text.substr(41, 1), "M");
    EXPECT_EQ(text.substr(43, 2), "15");
    EXPECT_EQ(text.substr(46, 7), "smtwtfs");
    EXPECT_EQ(text.substr(54, 5), "    5");
    EXPECT_EQ(text.substr(60, 12), "j          d");
    EXPECT_EQ(text.substr(73, 5), "00   ");
}

TEST_F(InquiryTest, FortyActivitiesGivePagesOf18And18And4AndF2GoesBack) {
    store_location_run("Park", 40);
    list_the_run();  // moments 0, 1: the value box
    f(keys::kF1);    // 2: page 1
    f(keys::kF1);    // 3: page 2
    f(keys::kF1);    // 4: page 3, " No more"
    f(keys::kF2);    // 5: page 3 with the message
    f(keys::kF2);    // 6: page 2
    esc();           // 7: page 1
    esc();           // 8: the value box
    run(InquiryKind::locations);
    EXPECT_EQ(option(at(0), 5), padded("Park", 15));  // after Aaaa, before Zzzz

    EXPECT_EQ(tasks(at(2)), range(1, 18));
    EXPECT_EQ(tasks(at(3)), range(19, 36));
    EXPECT_EQ(tasks(at(4)), range(37, 40));
    EXPECT_EQ(selected_line(at(4)), 1);
    EXPECT_EQ(at(5).text(24, 3, 8), " No more");
    EXPECT_EQ(at(5).screen.at(24, 3).attribute, kReverse);
    EXPECT_EQ(tasks(at(5)), range(37, 40));
    EXPECT_EQ(tasks(at(6)), range(19, 36));
    EXPECT_EQ(at(6).text(24, 2, 23), " F1-More  F2-Previous  ");
    EXPECT_EQ(tasks(at(7)), range(1, 18));
    EXPECT_TRUE(value_box_shown(at(8)));
}

TEST_F(InquiryTest, RefusedPagingShowsItsMessagesWithTheBellAndKeepsThePage) {
    store_location_run("Park", 2);
    list_the_run();
    f(keys::kF1);  // 2: the whole list on page 1: " No more"
    f(keys::kF2);  // 3: " No previous"
    esc();         // 4
    esc();
    run(InquiryKind::locations);
    EXPECT_EQ(console.bells(), 2);
    EXPECT_EQ(at(4).text(24, 3, 21), " No more  No previous");
    EXPECT_EQ(at(4).screen.at(24, 12).attribute, kReverse);
    EXPECT_EQ(tasks(at(4)), range(1, 2));
    EXPECT_EQ(selected_line(at(4)), 1);
}

TEST_F(InquiryTest, ExactlyEighteenGiveAnEmptySecondPageAndF2RebuildsTheFirst) {
    store_location_run("Park", 18);
    list_the_run();
    f(keys::kF1);  // 2: page 1
    down();        // 3: the empty page 2
    up();          // 4
    f(keys::kF1);  // 5: " No more"
    f(keys::kF2);  // 6: page 1 again
    f(keys::kF1);  // 7
    enter();       // 8: the empty line opens nothing: back to the value box
    esc();         // 9
    run(InquiryKind::locations);
    EXPECT_EQ(tasks(at(2)), range(1, 18));
    for (size_t i : {3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(tasks(at(i)).empty());
        EXPECT_EQ(selected_line(at(i)), 1);  // an empty bar on row 5
        EXPECT_EQ(line(at(i), 1), std::string(78, ' '));
    }
    EXPECT_EQ(at(6).text(24, 3, 8), " No more");
    EXPECT_EQ(tasks(at(7)), range(1, 18));
    EXPECT_TRUE(tasks(at(8)).empty());
    EXPECT_TRUE(value_box_shown(at(9)));
    EXPECT_EQ(option_attribute(at(9), 5), kBarAttribute);
}

TEST_F(InquiryTest, ArrowsAndTabsMoveTheBarAndWrapOnThePage) {
    store_location_run("Park", 3);
    list_the_run();
    up();                               // 1 -> 3
    down();                             // 3 -> 1
    console.key(keys::kTab);            // 1 -> 2
    console.extended(keys::kShiftTab);  // 2 -> 1
    console.type("x5 ");                // ignored
    console.extended(keys::kLeft);      // ignored
    down(2);                            // 1 -> 2 -> 3
    esc();
    esc();
    run(InquiryKind::locations);
    const std::vector<int> expected = {1, 3, 1, 2, 1, 1, 1, 1, 1, 2, 3};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(selected_line(at(2 + i)), expected[i]) << i;
    EXPECT_EQ(tasks(at(12)), range(1, 3));
    EXPECT_TRUE(value_box_shown(at(13)));
}

TEST_F(InquiryTest, EnterShowsTheActivityInDisplayModeAndEscReturnsToTheSamePageAndLine) {
    store_location_run("Park", 40);
    list_the_run();
    f(keys::kF1);   // 2: page 1
    down(2);        // 3, 4: page 2
    enter();        // 5: line 3 of page 2, Task 21
    f(keys::kF2);   // 6: Display mode on Task 21
    esc();          // 7: Task 20, the activity before it in record_key order
    f(keys::kF1);   // 8: back on the list; page 3 follows from the rebuilt page
    esc();          // 9
    esc();          // 10
    run(InquiryKind::locations);
    const KeyMoment& display = at(6);
    EXPECT_EQ(display.text(24, 2, 14), " Display Mode ");
    EXPECT_EQ(display.text(7, 18, 7), "Task 21");
    EXPECT_EQ(at(7).text(7, 18, 7), "Task 20");

    const KeyMoment& back = at(8);
    EXPECT_EQ(tasks(back), range(19, 36));
    EXPECT_EQ(selected_line(back), 3);
    EXPECT_EQ(back.text(2, 25, 26), "Location Name - Park      ");
    EXPECT_EQ(back.text(2, 3, 15), "O r v i k s 2.4");  // the header was drawn again under the heading
    EXPECT_EQ(back.text(2, 60, 8), "01/01/89");
    EXPECT_EQ(back.text(4, 2, 21), "Activity   Assigned  ");
    EXPECT_EQ(back.text(24, 2, 23), " F1-More  F2-Previous  ");
    EXPECT_EQ(tasks(at(9)), range(37, 40));
}

TEST_F(InquiryTest, EnterOnPageOneReturnsToPageOneAndItsLine) {
    store_location_run("Park", 5);
    list_the_run();
    down(4);  // 2-5
    enter();  // 6: line 5
    esc();    // 7: Display mode
    esc();    // 8: the list
    esc();
    run(InquiryKind::locations);
    EXPECT_EQ(at(7).text(7, 18, 7), "Task 05");
    EXPECT_EQ(tasks(at(8)), range(1, 5));
    EXPECT_EQ(selected_line(at(8)), 5);
}

// ---------------------------------------------------------------- mended limits

TEST_F(InquiryTest, RebuiltPageWithFewerLinesSelectsItsLastLine) {
    store_location_run("Park", 20);
    list_the_run();
    f(keys::kF1);   // 2: page 1
    down();         // 3: page 2
    enter();        // 4: line 2, Task 20
    f(keys::kF3);   // 5: Display mode
    f(keys::kF10);  // 6: Delete mode: deleted
    esc();          // 7: Display mode, the next record
    esc();          // 8: the list
    esc();
    run(InquiryKind::locations);
    EXPECT_EQ(tasks(at(3)), range(19, 20));
    EXPECT_EQ(at(5).text(7, 18, 7), "Task 20");
    const KeyMoment& back = at(8);
    EXPECT_EQ(tasks(back), std::vector<int>{19});
    EXPECT_EQ(selected_line(back), 1);
}

TEST_F(InquiryTest, PageWhoseFirstRecordIsGoneStartsAgainAtPageOne) {
    store_location_run("Park", 21);
    list_the_run();
    f(keys::kF1);   // 2: page 1
    enter();        // 3: line 1 of page 2, Task 19
    f(keys::kF3);   // 4
    f(keys::kF10);  // 5
    esc();          // 6
    f(keys::kF1);   // 7: the list again from page 1, line 1
    esc();          // 8: page 2 now begins with Task 20
    esc();
    run(InquiryKind::locations);
    EXPECT_EQ(at(4).text(7, 18, 7), "Task 19");
    const KeyMoment& back = at(7);
    EXPECT_EQ(tasks(back), range(1, 18));
    EXPECT_EQ(selected_line(back), 1);
    EXPECT_EQ(tasks(at(8)), range(20, 21));
}

TEST_F(InquiryTest, PreviousPageWhoseFirstRecordWasDeletedStartsAgainAtPageOne) {
    store_location_run("Park", 40);
    list_the_run();
    f(keys::kF1);   // 2: page 1
    f(keys::kF1);   // 3: page 2
    enter();        // 4: page 3, Task 37
    for (int i = 0; i < 18; ++i) f(keys::kF2);  // 5-22: back to Task 19 in record_key order
    f(keys::kF3);   // 23
    f(keys::kF10);  // 24: Task 19, the first of page 2, deleted
    esc();          // 25: Display mode on Task 20
    f(keys::kF2);   // 26: page 3 rebuilt, its own first record is still there
    f(keys::kF1);   // 27: page 2's first record is gone: page 1
    esc();          // 28: page 2
    esc();
    run(InquiryKind::locations);
    EXPECT_EQ(at(23).text(7, 18, 7), "Task 19");
    EXPECT_EQ(at(25).text(7, 18, 7), "Task 20");
    EXPECT_EQ(tasks(at(26)), range(37, 40));
    EXPECT_EQ(selected_line(at(26)), 1);
    EXPECT_EQ(tasks(at(27)), range(1, 18));
    EXPECT_EQ(tasks(at(28)), range(20, 37));
}

TEST_F(InquiryTest, ValueWithNoRecordLeftGoesBackToTheValueBox) {
    store_location_run("Park", 1);
    list_the_run();
    enter();        // 2: the list; Display mode on Task 01
    f(keys::kF3);   // 3
    f(keys::kF10);  // 4: deleted; Display mode shows the next record
    esc();          // 5: no Park left: the value box
    esc();          // 6
    run(InquiryKind::locations);
    EXPECT_EQ(at(3).text(7, 18, 7), "Task 01");
    const KeyMoment& box = at(6);
    EXPECT_TRUE(value_box_shown(box));
    EXPECT_EQ(option(box, 5), padded("Park", 15));  // the table is kept for the inquiry
    EXPECT_EQ(option_attribute(box, 5), kBarAttribute);
    EXPECT_EQ(box.text(2, 3, 15), "O r v i k s 2.4");
    EXPECT_EQ(box.text(2, 25, 16), std::string(16, ' '));
    EXPECT_EQ(box.text(7, 2, 40), std::string(40, ' '));
}

TEST_F(InquiryTest, ListsLongerThanFiftyPagesPageOnAndBack) {
    // 55 pages of one value, more than a table of 50 page starts would hold.
    constexpr int kPages = 55;
    store_location_run("Park", kPages * kListPageLines);
    list_the_run();
    for (int p = 1; p <= kPages; ++p) f(keys::kF1);  // 2-56: pages 1 to 55
    f(keys::kF2);  // 57: the empty page 56: the end is found only there
    f(keys::kF2);  // 58: page 55 rebuilt
    esc();         // 59: page 54 rebuilt
    esc();
    run(InquiryKind::locations);
    auto page = [](int p) { return range((p - 1) * kListPageLines + 1, p * kListPageLines); };
    EXPECT_EQ(tasks(at(52)), page(51));
    EXPECT_EQ(tasks(at(56)), page(55));
    EXPECT_TRUE(tasks(at(57)).empty());
    EXPECT_EQ(tasks(at(58)), page(55));
    EXPECT_EQ(tasks(at(59)), page(54));
}

// ---------------------------------------------------------------- deep pages and typing

TEST_F(InquiryTest, PagesBuiltAgainAtDepthAreThoseF1ShowedWhileTheFileChangesElsewhere) {
    constexpr int kPages = 8;
    store_location_run("Park", kPages * kListPageLines);
    list_the_run();                                      // 0, 1: the value box
    for (int p = 1; p < kPages; ++p) f(keys::kF1);       // 2-8: pages 1 to 7
    f(keys::kF2);                                        // 9: page 8
    f(keys::kF2);                                        // 10: page 7
    f(keys::kF2);                                        // 11: page 6
    down(2);                                             // 12, 13: page 5
    enter();                                             // 14: line 3, Display mode
    esc();                                               // 15: Display mode on Task 75
    f(keys::kF2);                                        // 16: back on page 5
    f(keys::kF2);                                        // 17: page 4
    f(keys::kF2);                                        // 18: page 3
    esc();                                               // 19: page 2
    esc();                                               // 20: the value box
    // While page 6 is shown, a second program deletes a record of page 2 and
    // adds one of the value, which goes last: every page keeps its first
    // record, and page 2 shows one record fewer and the first of page 3.
    when_row24_shows(" F1-More  F2-Previous  ", 10, [this] {
        ASSERT_TRUE(other().delete_record(make_activity("00000020", "Walk", "Anna", "Park")).ok());
        ActivityRecord added = make_activity("00000999", "Walk", "Anna", "Park");
        std::memcpy(added.description, "Task 999", 8);
        ASSERT_TRUE(other().write(added).ok());
    });
    run(InquiryKind::locations);
    auto page = [](int p) { return range((p - 1) * kListPageLines + 1, p * kListPageLines); };
    EXPECT_EQ(tasks(at(8)), page(7));
    EXPECT_EQ(tasks(at(9)), page(8));
    EXPECT_EQ(tasks(at(10)), page(7));
    EXPECT_EQ(tasks(at(11)), page(6));
    EXPECT_EQ(tasks(at(12)), page(5));
    EXPECT_EQ(at(15).text(7, 18, 7), "Task 75");
    EXPECT_EQ(tasks(at(16)), page(5));
    EXPECT_EQ(selected_line(at(16)), 3);
    EXPECT_EQ(tasks(at(17)), page(4));
    EXPECT_EQ(tasks(at(18)), page(3));
    std::vector<int> second = range(21, 37);
    second.insert(second.begin(), 19);
    EXPECT_EQ(tasks(at(19)), second);
    EXPECT_TRUE(value_box_shown(at(20)));
}

// Places 000 to 149, then three more that begin otherwise.
class InquiryTypingTest : public InquiryTest {
protected:
    void SetUp() override {
        InquiryTest::SetUp();
        for (int n = 0; n < 150; ++n) store_task(n + 1, "Walk", "Anna", numbered("Place %03d", n));
        store_task(151, "Walk", "Anna", "Attic");
        store_task(152, "Walk", "Anna", "Zoo");
        store_task(153, "Walk", "Anna", "place 999");
    }
    // The value under the bar of a box.
    static std::string highlighted(const KeyMoment& m) {
        for (int o = 1; o <= option_count(m); ++o)
            if (option_attribute(m, o) == kBarAttribute) return option(m, o);
        return {};
    }
};

TEST_F(InquiryTypingTest, TypingTheBeginningOfAValueJumpsToItsPage) {
    console.type("Place 12");  // moments 0-7
    console.type("3");         // 8: on the box shown: the bar moves there
    up(5);                     // 9-13: up to " Previous"
    enter();                   // 14: the twelve values before the box
    esc();                     // 15
    run(InquiryKind::locations);
    EXPECT_EQ(option(at(0), 4), padded("Attic", 15));
    EXPECT_EQ(highlighted(at(1)), padded("Place 000", 15));  // "P", on the first box
    EXPECT_EQ(option(at(1), 4), padded("Attic", 15));
    EXPECT_EQ(option(at(7), 4), padded("Place 100", 15));    // "Place 1", far beyond it
    const KeyMoment& jumped = at(8);                         // "Place 12"
    EXPECT_EQ(highlighted(jumped), padded("Place 120", 15));
    EXPECT_EQ(option(jumped, 4), padded("Place 120", 15));
    EXPECT_EQ(option(jumped, 15), padded("Place 131", 15));
    EXPECT_EQ(option(jumped, 1), padded(" More", 15));
    EXPECT_EQ(option(jumped, 2), padded(" Previous", 15));
    EXPECT_EQ(highlighted(at(9)), padded("Place 123", 15));
    EXPECT_EQ(option(at(9), 4), padded("Place 120", 15));
    const KeyMoment& before = at(15);
    EXPECT_EQ(option(before, 4), padded("Place 108", 15));
    EXPECT_EQ(option(before, 15), padded("Place 119", 15));
    EXPECT_EQ(highlighted(before), padded(" Previous", 15));
}

TEST_F(InquiryTypingTest, OtherSpellingsABellForNoValueAndAKeyThatEndsTheTyping) {
    console.type("place 05");  // 0-7: no "place 05", but "Place 050"
    console.type("x");         // 8: no value begins with "place 05x": the bell
    console.type("9");         // 9: "place 059" as Place 059, on the box shown
    down();                    // 10: moving the bar ends the typing
    console.type("z");         // 11: a beginning of its own: Zoo
    up();                      // 12
    console.type("place 9");   // 13-19: the small letters as typed first
    esc();                     // 20
    run(InquiryKind::locations);
    EXPECT_EQ(highlighted(at(8)), padded("Place 050", 15));
    EXPECT_EQ(highlighted(at(9)), padded("Place 050", 15));
    EXPECT_EQ(console.bells(), 1);
    EXPECT_EQ(highlighted(at(10)), padded("Place 059", 15));
    EXPECT_EQ(option(at(10), 4), padded("Place 050", 15));  // the bar moved on the same box
    EXPECT_EQ(highlighted(at(12)), padded("Zoo", 15));
    EXPECT_EQ(highlighted(at(20)), padded("place 999", 15));
    EXPECT_EQ(option(at(20), 1), padded(" NO More", 15));
}

TEST_F(InquiryTypingTest, AValuePickedAfterAJumpOpensItsListAndTheBoxComesBack) {
    console.type("Place 14");  // 0-7
    enter();                   // 8: Place 140
    esc();                     // 9: the list
    down();                    // 10: the box again, its page kept
    enter();                   // 11: Place 141
    esc();                     // 12
    esc();
    run(InquiryKind::locations);
    EXPECT_EQ(at(9).text(2, 25, 26), "Location Name - Place 140 ");
    EXPECT_EQ(tasks(at(9)), std::vector<int>{141});
    EXPECT_EQ(option(at(10), 4), padded("Place 140", 15));
    EXPECT_EQ(at(12).text(2, 25, 26), "Location Name - Place 141 ");
}

}  // namespace
}  // namespace orviks
