// Tests of the field display and the menu selector: the display attributes,
// the bell, wrapping and cutting at the screen's end; the menu box geometry,
// the moves of the highlight bar, Esc and Enter, the refused keys, the start
// option correction, cut texts, the erase and the cursor left after a choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/dispfld.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "tests/support/memory_console.h"

namespace orviks {
namespace {

// Builds a request from a ten-character descriptor: two digits each for row, column and length,
// then one flag each for reverse, bold, blink and bell. "2402231001" is row 24, column 2, length
// 23, reverse on, bold and blink off, bell on.
FieldRequest display_request(std::string_view descriptor, std::string_view text) {
    FieldRequest request;
    // The blank fill comes first because the two setters below would be overwritten by it. It also
    // gives every byte a known value, which the memcmp of a whole request relies on.
    std::memset(&request, ' ', sizeof request);
    request.descriptor.set_display(descriptor);
    request.set_blank_text(text);
    return request;
}

// A memory console that also logs bells and cell writes in their order.
class LoggingConsole : public MemoryConsole {
public:
    void bell() override {
        // The event is logged before the base class acts, and the base call stays so that bells()
        // still counts and the cells still reach the screen. Both kinds of event share one list,
        // which is what makes their order visible.
        events.push_back("bell");
        MemoryConsole::bell();
    }
    void write_cells(int first_cell, const uint8_t* characters, int count,
                     uint8_t attribute) override {
        events.push_back("write " + std::to_string(first_cell) + " " + std::to_string(count));
        MemoryConsole::write_cells(first_cell, characters, count, attribute);
    }
    std::vector<std::string> events;
};

// Fills the whole screen with one character in the normal attribute.
void fill_screen(Console& console, char character) {
    // Cells are numbered from 1, so one write of kScreenCells characters starting at cell 1 covers
    // the screen without a loop over rows.
    std::string all(kScreenCells, character);
    console.write_cells(1, reinterpret_cast<const uint8_t*>(all.data()), kScreenCells,
                        kNormalAttribute);
}

// ---------------------------------------------------------------------------
// The field display.

TEST(FieldDisplay, AttributeOfEveryFlagCombination) {
    // The attribute is built up from 0x07: reverse turns it into 0x70, bold adds 0x08 and blink
    // adds 0x80. With all three flags that is 0x70 + 0x08 + 0x80 = 0xF8; bold and blink without
    // reverse give 0x07 + 0x08 + 0x80 = 0x8F.
    struct Case {
        const char* flags;  // reverse, bold, blink
        uint8_t attribute;
    } cases[] = {{"000", 0x07}, {"100", 0x70}, {"010", 0x0F}, {"110", 0x78},
                 {"001", 0x87}, {"101", 0xF0}, {"011", 0x8F}, {"111", 0xF8}};
    for (const Case& c : cases) {
        // A new console for each case, so an attribute left by the previous case cannot make this
        // one pass.
        MemoryConsole console;
        FieldRequest request = display_request(std::string("101003") + c.flags + "0", "abc");
        DISPFLD(console, request);
        for (int column = 10; column <= 12; ++column)
            EXPECT_EQ(console.attribute(10, column), c.attribute) << c.flags << " " << column;
        EXPECT_EQ(console.text(10, 10, 3), "abc");
    }
    // Any character but '0' sets a flag.
    EXPECT_EQ(field_attribute(display_request("101003XX 0", "").descriptor), 0xF8);
}

TEST(FieldDisplay, BellSoundsBeforeAnyCharacterIsWritten) {
    LoggingConsole console;
    FieldRequest request = display_request("2402231001", " Record has been added ");
    DISPFLD(console, request);
    // Row 24, column 2 is cell (24 - 1) * 80 + 2 = 1842. Comparing the whole list also proves that
    // there is one bell and that the field goes out in a single write.
    EXPECT_EQ(console.events, (std::vector<std::string>{"bell", "write 1842 23"}));
    EXPECT_EQ(console.text(24, 2, 23), " Record has been added ");
    // The 23 characters from column 2 end at column 24, so column 25 is the first cell that must
    // keep the normal attribute.
    for (int column = 2; column <= 24; ++column) EXPECT_EQ(console.attribute(24, column), 0x70);
    EXPECT_EQ(console.attribute(24, 25), kNormalAttribute);

    LoggingConsole quiet;
    DISPFLD(quiet, display_request("2402230000", "x"));
    EXPECT_EQ(quiet.bells(), 0);
}

TEST(FieldDisplay, ShowsOnlyLengthCharactersAndIgnoresTheEditorPositions) {
    MemoryConsole console;
    FieldRequest request = display_request("0515100100", "0123456789TAIL");
    // The three bytes from auto_skip on, and exit_key below, get values that a display must
    // neither act on nor change. The memcmp further down would show a change to any of them.
    std::memcpy(&request.descriptor.auto_skip, "179", 3);
    request.descriptor.exit_key = 0xFF;
    const FieldRequest before = request;
    console.set_cursor(3, 3);
    DISPFLD(console, request);
    // Twelve columns are read for a length of 10, from column 14 to 25, so the blanks at both ends
    // show that nothing was written before the field and that TAIL was dropped.
    EXPECT_EQ(console.text(5, 14, 12), " 0123456789 ");
    EXPECT_EQ(console.attribute(5, 15), 0x0F);
    EXPECT_EQ(console.attribute(5, 25), kNormalAttribute);
    EXPECT_EQ(std::memcmp(&request, &before, sizeof request), 0);  // the request comes back as it was
    EXPECT_EQ(console.screen().cursor_row(), 3);                  // and the cursor is not moved
    EXPECT_EQ(console.screen().cursor_column(), 3);
}

TEST(FieldDisplay, BlankTextClearsTheAreaAndControlBytesShowAsGlyphs) {
    MemoryConsole console;
    fill_screen(console, 'x');
    DISPFLD(console, display_request("2402780000", ""));
    // A length of 78 from column 2 ends at column 79, which leaves the old x in columns 1 and 80.
    // A blank text therefore overwrites its area instead of being skipped.
    EXPECT_EQ(console.text(24, 1, 80), "x" + std::string(78, ' ') + "x");
    // Bytes 07 and 0D would ring and return the carriage if sent as controls. Here they must land
    // in cells like other characters, and the bell count of 0 below confirms that 07 made no
    // sound.
    DISPFLD(console, display_request("0101050000", std::string("\x07\x0D\xDA\xC4\xBF", 5)));
    EXPECT_EQ(console.text(1, 1, 5), std::string("\x07\x0D\xDA\xC4\xBF", 5));
    EXPECT_EQ(console.bells(), 0);
}

TEST(FieldDisplay, WrapsPastColumnEightyOntoTheNextRow) {
    MemoryConsole console;
    DISPFLD(console, display_request("0570200000", "ABCDEFGHIJKLMNOPQRST"));
    // Columns 70 to 80 hold 11 of the 20 characters, A to K. The other nine, L to T, start at
    // column 1 of row 6, and the tenth cell read there must still be blank.
    EXPECT_EQ(console.text(5, 70, 11), "ABCDEFGHIJK");
    EXPECT_EQ(console.text(6, 1, 10), "LMNOPQRST ");
    EXPECT_EQ(console.text(5, 69, 1), " ");
}

TEST(FieldDisplay, IsCutAtTheLastCell) {
    MemoryConsole console;
    // A copy taken before the call, since the screen of the console changes underneath. Comparing
    // all cells with it finds a stray write anywhere, not just at the top left corner.
    const CellScreen blank = console.screen();
    DISPFLD(console, display_request("2575100000", "ABCDEFGHIJ"));
    // From column 75 of row 25 only six cells remain up to column 80, so G to J are lost. The
    // count of changed cells below must be the same six.
    EXPECT_EQ(console.text(25, 75, 6), "ABCDEF");
    EXPECT_EQ(console.text(1, 1, 4), "    ");  // nothing wraps to the top
    int changed = 0;
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
            changed += !(console.screen().at(row, column) == blank.at(row, column));
    EXPECT_EQ(changed, 6);
}

TEST(FieldDisplay, EachCallStartsFromTheNormalAttribute) {
    MemoryConsole console;
    // Bold and blink are set here (0x07 + 0x08 + 0x80 = 0x8F) and no flag in the next request, so
    // an attribute carried over from this call would show up on row 2.
    DISPFLD(console, display_request("0101030110", "abc"));
    DISPFLD(console, display_request("0201030000", "def"));
    EXPECT_EQ(console.attribute(1, 1), 0x8F);
    EXPECT_EQ(console.attribute(2, 1), kNormalAttribute);
}

// ---------------------------------------------------------------------------
// The menu selector.

constexpr uint8_t kBox = 0x0F;
// The box attribute in reverse with bold kept, the same pair of values as the flags 010 and 110 in
// the field display's table.
constexpr uint8_t kBar = 0x78;

// The frame lies one row below top and one column right of left: rows 6 to 14, columns 22 to 57.
// The title is on row top + 2, option k on row top + 3 + k, and the bottom rule on row top + count
// + 4 = 14. The frame is width + 4 = 36 columns wide, and the bar covers columns left + 3 = 24 to
// left + width + 2 = 55. Several tests below have these numbers written in, so a change here must
// be carried over to them.
MenuBlock main_menu(uint8_t start_option = 3) {
    MenuBlock block;
    // Zeroing must precede the setters. It leaves no byte undefined, so that blocks can later be
    // compared with memcmp.
    std::memset(&block, 0, sizeof block);
    block.clear_texts();
    block.action = MenuBlock::kDrawAndChoose;
    block.top = 5;
    block.left = 21;
    block.width = 32;
    block.start_option = start_option;
    block.attribute = kBox;
    block.option_count = 5;
    // One past the last option, so that Esc cannot be confused with a choice of Quit.
    block.escape_choice = 6;
    block.set_title(" Main Menu");
    block.set_option(1, " Add Activity");
    block.set_option(2, " Display/Change/Delete Activity");
    block.set_option(3, " Inquiries");
    block.set_option(4, " Reports");
    block.set_option(5, " Quit");
    return block;
}

// Takes ints so that frame characters above 127 can be given as plain hex numbers; each is cast to
// the char that the screen text is compared with.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) text.push_back(static_cast<char>(value));
    return text;
}

std::string rule(int first, int last) {  // a frame row of the main menu, 36 columns
    return bytes({first}) + std::string(34, '\xC4') + bytes({last});
}

// The option whose bar (row 8 + k, columns 24-55) is in the bar attribute; 0 for none.
int highlighted_option(const MemoryConsole& console) {
    // A row counts only if all 32 cells are in the bar attribute. A second such row turns the
    // result into -1, and it stays -1 for further ones, so two bars at once never pass for a valid
    // option.
    int found = 0;
    for (int k = 1; k <= 5; ++k) {
        bool bar = true;
        for (int column = 24; column <= 55; ++column) bar = bar && console.attribute(8 + k, column) == kBar;
        if (bar) found = found == 0 ? k : -1;
    }
    return found;
}

TEST(MenuSelector, MainMenuGeometry) {
    MemoryConsole console;
    MenuSelector selector(console);
    MenuBlock block = main_menu();
    std::vector<int> highlighted;
    // The hook looks at the screen at the moment a key is read. The single 3 expected below proves
    // that the bar is drawn before the first read and that Enter ends the loop after one key.
    console.on_key_read = [&](int) { highlighted.push_back(highlighted_option(console)); };
    // Keys are queued before the call, because MENU does not return until it has read Enter or
    // Esc.
    console.key(keys::kEnter);
    selector.MENU(block);

    EXPECT_EQ(console.text(6, 22, 36), rule(0xDA, 0xBF));
    EXPECT_EQ(console.text(7, 22, 36), "\xB3  Main Menu" + std::string(23, ' ') + "\xB3");
    EXPECT_EQ(console.text(8, 22, 36), rule(0xC3, 0xB4));
    EXPECT_EQ(console.text(9, 22, 36), "\xB3  Add Activity" + std::string(20, ' ') + "\xB3");
    EXPECT_EQ(console.text(10, 22, 36), "\xB3  Display/Change/Delete Activity  \xB3");
    EXPECT_EQ(console.text(11, 22, 36), "\xB3  Inquiries" + std::string(23, ' ') + "\xB3");
    EXPECT_EQ(console.text(12, 22, 36), "\xB3  Reports" + std::string(25, ' ') + "\xB3");
    EXPECT_EQ(console.text(13, 22, 36), "\xB3  Quit" + std::string(28, ' ') + "\xB3");
    EXPECT_EQ(console.text(14, 22, 36), rule(0xC0, 0xD9));
    for (int row = 5; row <= 15; ++row) {
        EXPECT_EQ(console.text(row, 21, 1), " ") << row;  // nothing left of the frame
        EXPECT_EQ(console.text(row, 58, 1), " ") << row;  // nor right of it
    }
    // Row 5 is the block's own top value and must stay blank, as the frame starts on the row below
    // it.
    EXPECT_EQ(console.text(5, 22, 36), std::string(36, ' '));
    EXPECT_EQ(console.text(15, 22, 36), std::string(36, ' '));

    // Every box cell in the box attribute but the bar of option 3: row 11, columns 24-55.
    for (int row = 6; row <= 14; ++row)
        for (int column = 22; column <= 57; ++column) {
            const bool on_bar = row == 11 && column >= 24 && column <= 55;
            EXPECT_EQ(console.attribute(row, column), on_bar ? kBar : kBox) << row << "," << column;
        }
    EXPECT_EQ(highlighted, (std::vector<int>{3}));
    EXPECT_EQ(block.choice, 3);
}

struct MoveCase {
    const char* name;
    uint8_t start;
    std::vector<std::pair<bool, int>> keys;  // (extended, code), Enter follows
    int chosen;
};

class MenuMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MenuMoves, BarMovesAndWraps) {
    const MoveCase& c = GetParam();
    MemoryConsole console;
    MenuSelector selector(console);
    MenuBlock block = main_menu(c.start);
    // The flag is part of the key: the Enter code sent as an extended key, for example, is refused
    // in a later test.
    for (auto [extended, code] : c.keys) extended ? console.extended(code) : console.key(code);
    console.key(keys::kEnter);
    selector.MENU(block);
    EXPECT_EQ(block.choice, c.chosen);
    EXPECT_EQ(highlighted_option(console), c.chosen);  // Enter leaves the bar on the choice
    // The cursor stands just after the bar, at column C+W+3 of the option's row.
    EXPECT_EQ(console.screen().cursor_row(), 8 + c.chosen);
    // Column 56, one past the bar's last column 55.
    EXPECT_EQ(console.screen().cursor_column(), 21 + 32 + 3);
    EXPECT_EQ(console.keys_left(), 0u);
}

// UpAndDown goes 3, 2, 1, 2. AroundTwice sends ten Tabs through five options, two full turns, and
// so ends on its start option 2. The last argument turns the name of each case into the test name,
// so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuMoves,
    ::testing::Values(
        MoveCase{"UpOnFirstWrapsToLast", 1, {{true, keys::kUp}}, 5},
        MoveCase{"ShiftTabAsUp", 1, {{true, keys::kShiftTab}}, 5},
        MoveCase{"DownOnLastWrapsToFirst", 5, {{true, keys::kDown}}, 1},
        MoveCase{"TabAsDown", 5, {{false, keys::kTab}}, 1},
        MoveCase{"Ctrl2AsDown", 3, {{true, keys::kCtrl2}}, 4},
        MoveCase{"UpAndDown", 3, {{true, keys::kUp}, {true, keys::kUp}, {true, keys::kDown}}, 2},
        MoveCase{"StartZeroBecomesOne", 0, {}, 1},
        MoveCase{"StartNineBecomesOne", 9, {}, 1},
        MoveCase{"AroundTwice", 2, std::vector<std::pair<bool, int>>(10, {false, keys::kTab}), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero lies below the options and 9 above the five there are. The correction is written back to
// the caller's block, and leaving with Esc does not undo it.
TEST(MenuSelector, StartOptionOutOfRangeIsReturnedCorrected) {
    for (uint8_t start : {uint8_t{0}, uint8_t{9}}) {
        MemoryConsole console;
        MenuSelector selector(console);
        MenuBlock block = main_menu(start);
        console.key(keys::kEsc);
        selector.MENU(block);
        EXPECT_EQ(block.start_option, 1);
    }
}

TEST(MenuSelector, EscReturnsTheEscapeChoiceWithNoOptionHighlighted) {
    MemoryConsole console;
    MenuSelector selector(console);
    MenuBlock block = main_menu(2);
    const MenuBlock before = block;
    // Down moves the bar from option 2 to option 3, so row 11 is where Esc must take the highlight
    // away and where the cursor stays.
    console.extended(keys::kDown).key(keys::kEsc);
    selector.MENU(block);
    EXPECT_EQ(block.choice, 6);
    EXPECT_EQ(highlighted_option(console), 0);
    for (int column = 24; column <= 55; ++column) EXPECT_EQ(console.attribute(11, column), kBox);
    EXPECT_EQ(console.screen().cursor_row(), 11);
    EXPECT_EQ(console.screen().cursor_column(), 56);
    // Only choice changes in the block.
    MenuBlock expected = before;
    expected.choice = 6;
    EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0);

    // Here the escape choice equals the option count, so Esc returns the same number as the last
    // option. The bar stands on option 1, which shows that the 4 comes from escape_choice and not
    // from the bar.
    MenuBlock inquiry = main_menu(1);
    inquiry.top = 4;
    inquiry.left = 18;
    inquiry.width = 15;
    inquiry.option_count = 4;
    inquiry.escape_choice = 4;
    console.key(keys::kEsc);
    selector.MENU(inquiry);
    EXPECT_EQ(inquiry.choice, 4);
}

TEST(MenuSelector, OtherKeysAreIgnoredAndRedrawNothing) {
    MemoryConsole console;
    MenuSelector selector(console);
    MenuBlock block = main_menu(2);
    std::vector<CellScreen> at_each_read;
    console.on_key_read = [&](int) { at_each_read.push_back(console.screen()); };
    // Letters and digits are no shortcuts: neither 1 nor q picks the option it might suggest.
    console.type("aZ19 q").extended(keys::kLeft).extended(keys::kRight);
    for (int f = keys::kF1; f <= keys::kF10; ++f) console.extended(f);
    console.extended(keys::kHome).extended(keys::kPageDown).extended(keys::kEnter).key(keys::kBackspace);
    // The field editor's keys and the code page characters do nothing here either.
    console.extended(keys::kEnd).extended(keys::kDelete).key(keys::kCtrlU);
    // The counter is an int because a byte could not get past 255 to end the loop.
    for (int byte = 128; byte <= 255; ++byte) console.key(byte);
    console.key(keys::kEnter);
    selector.MENU(block);
    EXPECT_EQ(block.choice, 2);
    // Without a recorded screen the loop below would check nothing and front() would be undefined,
    // so the test stops here in that case.
    ASSERT_FALSE(at_each_read.empty());
    // Each refused key is followed by another read, so a redraw it caused would differ from the
    // first recorded screen. The check after the loop covers Enter as well.
    for (const CellScreen& screen : at_each_read) EXPECT_TRUE(screen == at_each_read.front());
    EXPECT_TRUE(console.screen() == at_each_read.front());
}

TEST(MenuSelector, TextsLongerThanTheBarAndOneAreCut) {
    MemoryConsole console;
    MenuSelector selector(console);
    MenuBlock block = main_menu(1);
    block.set_title(std::string(76, 'T'));
    // Forty characters against a bar of 32. The text area holds W + 1 = 33, columns 24 to 56, so
    // the last one shown is the third 2 after three full runs of digits.
    block.set_option(1, "0123456789012345678901234567890123456789");
    console.key(keys::kEnter);
    selector.MENU(block);
    EXPECT_EQ(console.text(7, 22, 36), "\xB3 " + std::string(33, 'T') + "\xB3");
    EXPECT_EQ(console.text(9, 22, 36), "\xB3 012345678901234567890123456789012\xB3");
    // Character W+1 shows but is not highlighted.
    EXPECT_EQ(console.attribute(9, 55), kBar);
    EXPECT_EQ(console.attribute(9, 56), kBox);
}

// With the widest bar the caller may pass (76), character W + 1 of a text lies
// past its 76 characters: it shows as a blank, and nothing past the block is read.
TEST(MenuSelector, WidestBoxShowsABlankAfterEachText) {
    MemoryConsole console;
    MenuSelector selector(console);
    MenuBlock block = main_menu(1);
    // With left 0 and width 76 the frame takes columns 1 to 80, the full row. With top 2 and 18
    // options the rows run from 6 to 23 and the bottom rule falls on row 24.
    block.left = 0;
    block.width = 76;
    block.option_count = 18;
    block.top = 2;
    block.set_title(std::string(76, 'T'));
    // Each option gets its own letter, a to r, so a row showing the text of another option would
    // be noticed.
    for (int k = 1; k <= 18; ++k) block.set_option(k, std::string(76, static_cast<char>('a' + k - 1)));
    console.key(keys::kEnter);
    selector.MENU(block);
    EXPECT_EQ(console.text(4, 1, 80), "\xB3 " + std::string(76, 'T') + " \xB3");
    EXPECT_EQ(console.text(6, 1, 80), "\xB3 " + std::string(76, 'a') + " \xB3");
    EXPECT_EQ(console.text(23, 1, 80), "\xB3 " + std::string(76, 'r') + " \xB3");
    EXPECT_EQ(console.text(24, 1, 80), bytes({0xC0}) + std::string(78, '\xC4') + bytes({0xD9}));
}

TEST(MenuSelector, EraseBlanksExactlyTheDrawnRectangle) {
    MemoryConsole console;
    MenuSelector selector(console);
    // A screen full of x makes both errors visible: an x left inside the box, or a blank outside
    // it.
    fill_screen(console, 'x');
    console.set_cursor(2, 2);
    MenuBlock block = main_menu();
    console.key(keys::kEnter);
    selector.MENU(block);
    // Only the action changes; the erase works out the rectangle from the same top, left, width
    // and option count that drew it.
    block.action = MenuBlock::kErase;
    // Set again because the choice above left the cursor after the bar on row 11.
    console.set_cursor(2, 2);
    selector.MENU(block);
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            const bool in_box = row >= 6 && row <= 14 && column >= 22 && column <= 57;
            const Cell& cell = console.screen().at(row, column);
            EXPECT_EQ(cell.character, in_box ? ' ' : 'x') << row << "," << column;
            // The erased cells keep the box attribute and do not go back to the normal one.
            EXPECT_EQ(cell.attribute, in_box ? kBox : kNormalAttribute) << row << "," << column;
        }
    EXPECT_EQ(console.screen().cursor_row(), 2);  // the erase leaves the cursor where it was
    EXPECT_EQ(console.screen().cursor_column(), 2);
    // The one Enter was used up by the choice, so the erase ran on an empty queue and needs no
    // key.
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST(MenuSelector, OtherActionsDrawNothingAndReadNoKey) {
    for (uint8_t action : {0, 3, 32, 255}) {  // 32: the blank of the value box's template
        MemoryConsole console;
        MenuSelector selector(console);
        // Start option 9 would be corrected to 1 if the menu were drawn, so the memcmp below also
        // proves that the correction is not made for these actions.
        MenuBlock block = main_menu(9);
        block.action = action;
        const MenuBlock before = block;
        const CellScreen screen = console.screen();
        console.key(keys::kEnter);
        selector.MENU(block);
        // The cast makes a failure print the action as a number; a uint8_t would come out as a
        // character.
        EXPECT_EQ(console.keys_left(), 1u) << int(action);
        EXPECT_TRUE(console.screen() == screen) << int(action);
        EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0) << int(action);
    }
}

}  // namespace
}  // namespace orviks
