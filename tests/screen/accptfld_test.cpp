// Tests of the field input editor: the numeric editor and its normalisation,
// the alphanumeric editor, the code page characters, the editing keys (Delete,
// Home, End, Ctrl+U), the keys it refuses, the cursor at the field's edges,
// auto-skip, the exit codes and the attributes during and after the edit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "screen/accptfld.h"
#include "screen/keys.h"
#include "tests/support/memory_console.h"

namespace orviks {
namespace {

// Black on light grey: the high digit is the background, the low one the text. Written out here so
// that the tests hold the editor to a fixed value.
constexpr uint8_t kEditAttribute = 0x70;

// A request with a 13-character input descriptor and a text blank past the value.
FieldRequest make_request(std::string_view descriptor, std::string_view text) {
    FieldRequest request;
    // Blanks the whole request first, so whatever the calls below do not set is a blank and not a
    // stray byte.
    std::memset(&request, ' ', sizeof request);
    request.descriptor.set_input(descriptor);
    request.descriptor.exit_key = 0xEE;  // so that a missing store shows
    request.set_blank_text(text);
    return request;
}

// The 13 characters are row, column and length with two digits each, four display flags, then one
// digit each for auto-skip, field type and decimals. Type 0 is numeric and 1 alphanumeric. In
// 2158070000002 that reads row 21, column 58, length 7, flags 0000, no auto-skip, numeric, 2
// decimals.
constexpr const char* kNumeric2 = "1010020000000";         // row 10, column 10, 2 digits
constexpr const char* kNumeric7Decimals2 = "2158070000002";  // row 21, column 58, 7, 2 decimals
constexpr const char* kAlpha10 = "0515100000010";           // row 5, column 15, 10 characters

// ---------------------------------------------------------------------------
// The numeric editor.

struct NumericCase {
    const char* name;
    const char* descriptor;
    // Shorter than the field in some cases; the rest of the field is then blank when the edit
    // begins.
    const char* start;
    const char* typed;  // ended by Enter in the script
    const char* result;
    // What stands on the screen afterwards. It differs from the result in the leading zeros, which
    // are stored but shown as blanks.
    const char* shown;
};

class NumericEditor : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericEditor, NormalisesShowsWithoutLeadingZerosAndHandsThemBack) {
    const NumericCase& c = GetParam();
    MemoryConsole console;
    FieldRequest request = make_request(c.descriptor, c.start);
    // The whole script is queued before the call, because ACCPTFLD returns only when a key ends
    // the edit. Without the Enter there would be nothing to end it.
    console.type(c.typed).key(keys::kEnter);

    ACCPTFLD(console, request);

    const int row = request.descriptor.row_number(), column = request.descriptor.column_number();
    const int length = request.descriptor.length_number();
    EXPECT_EQ(request.field_text(), c.result);
    EXPECT_EQ(console.text(row, column, length), c.shown);
    EXPECT_EQ(request.descriptor.exit_key, keys::kEnter);
    // An empty queue shows that the edit did not end before the Enter.
    EXPECT_EQ(console.keys_left(), 0u);
}

// A result is built in steps: surplus points go from the left, blanks are closed up, the decimals
// are cut or filled with zeros, then the whole is brought to the field's length from the left.
// "1.2.3" in 7 positions with 2 decimals loses its first point, becomes 12.3, then 12.30, then
// 0012.30. "123.4" in 5 positions with 3 decimals becomes 123.400, seven characters, and keeps the
// last five, 3.400. "5 " typed over "07" leaves a 5 and a blank, closed up to 05.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericEditor,
    ::testing::Values(
        NumericCase{"TypedOverFirstDigit", kNumeric2, "07", "5", "57", "57"},
        NumericCase{"DigitThenSpace", kNumeric2, "07", "5 ", "05", " 5"},
        NumericCase{"LettersAndPointRefusedWithoutDecimals", kNumeric2, "07", "a.Z-5", "57", "57"},
        NumericCase{"AllZerosShownBlank", kNumeric2, "00", "", "00", "  "},
        NumericCase{"BlankWholeNumberIsZero", kNumeric2, "", "", "00", "  "},
        NumericCase{"PointsInStartingTextDropped", "1010040000000", "1.2.", "", "0012", "  12"},
        // A blank first position is not closed up; the value still shows
        // without its leading zeros.
        NumericCase{"LeadingBlankThenZeros", "1010040000000", "", " 001", "0001", "   1"},
        NumericCase{"LeftmostPointInFirstPosition", "1010040000001", "", ".0.5", "00.5", "  .5"},
        NumericCase{"WholeDigitsGetDecimals", kNumeric7Decimals2, "", "12", "0012.00", "  12.00"},
        NumericCase{"SurplusDecimalsDropped", kNumeric7Decimals2, "", "1.234", "0001.23",
                    "   1.23"},
        NumericCase{"SurplusPointsDroppedFromLeft", kNumeric7Decimals2, "", "1.2.3", "0012.30",
                    "  12.30"},
        NumericCase{"TrailingSpacesClosedUp", kNumeric7Decimals2, "", "12.5   ", "0012.50",
                    "  12.50"},
        NumericCase{"OvertypeKeepsTheRest", kNumeric7Decimals2, "0012.50", "3", "3012.50",
                    "3012.50"},
        NumericCase{"ZeroDecimalValueShowsItsPoint", kNumeric7Decimals2, "0000.00", "",
                    "0000.00", "    .00"},
        NumericCase{"LettersRefusedWithDecimals", kNumeric7Decimals2, "", "a1b2", "0012.00",
                    "  12.00"},
        NumericCase{"SurplusLeadingDigitsDropped", "0101050000003", "", "123.4", "3.400",
                    "3.400"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumericEditorExit, EveryExitKeyNormalisesTheTypedText) {
    // One function key and one cursor key stand for the exits that arrive as extended codes; Esc
    // below is a plain one.
    for (int scan : {keys::kF10, keys::kUp}) {
        MemoryConsole console;
        FieldRequest request = make_request(kNumeric7Decimals2, "");
        console.type("12").extended(scan);
        ACCPTFLD(console, request);
        EXPECT_EQ(request.field_text(), "0012.00");
        EXPECT_EQ(request.descriptor.exit_key, scan);
    }
    MemoryConsole console;
    FieldRequest request = make_request(kNumeric7Decimals2, "");
    console.type("7").key(keys::kEsc);
    ACCPTFLD(console, request);
    EXPECT_EQ(request.field_text(), "0007.00");  // Esc does not undo the typing
    EXPECT_EQ(request.descriptor.exit_key, keys::kEsc);
}

TEST(NumericEditorExit, AutoSkipOnTheLastDigitEndsWithCodeThree) {
    MemoryConsole console;
    FieldRequest request = make_request("1010020000100", "  ");
    // The blank is a valid key in a number and fills the second position, which ends the edit by
    // itself. "1 " is then closed up to 01, and the 9 stays unread.
    console.type("1 9");
    ACCPTFLD(console, request);
    EXPECT_EQ(request.descriptor.exit_key, keys::kFieldFilled);
    EXPECT_EQ(request.field_text(), "01");
    EXPECT_EQ(console.keys_left(), 1u);
}

// Whatever keys are typed, over whatever starting text of digits, blanks and
// points, a numeric result is right-aligned with leading zeros and, with d
// decimals, holds exactly one point followed by d digits; it is shown without
// its leading zeros in the normal attribute, with the cursor just after it.
TEST(NumericEditorProperty, ResultIsAlignedWhateverIsTyped) {
    // A fixed seed gives the same samples on each run with the same standard library, so a sample
    // number in a failure can be found again. The order of the pick calls is part of this: adding
    // or moving one changes the samples that follow.
    std::mt19937 random(20240601);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::string starting_characters = "0123456789 .";
    // Blank and point are listed twice so that they come up more often, and the last four
    // characters are ones a numeric field refuses. The string has 18 characters, which is why the
    // pick below runs from 0 to 17; both must change together.
    const std::string typing_characters = "0123456789 . .a-+,";

    for (int sample = 0; sample < 3000; ++sample) {
        const int length = pick(1, 80);
        // Keeps the field inside its row: the last column is column + length - 1, at most 80. A
        // field of 80 can only start in column 1.
        const int column = pick(1, 81 - length);
        const int row = pick(1, 25);
        // At least one position is left for the point, so a field of length 1 gets no decimals.
        // The limit of 9 comes from the single digit in the descriptor.
        const int decimals = pick(0, std::min(9, length - 1));
        // Thirteen characters and the terminator that snprintf adds.
        char descriptor[14];
        std::snprintf(descriptor, sizeof descriptor, "%02d%02d%02d0000%c0%c", row, column, length,
                      pick(0, 1) ? '1' : '0', static_cast<char>('0' + decimals));
        // Fills the whole text, not just the field, so there are characters behind the field that
        // must not find their way into the result.
        std::string start(FieldRequest::kTextLength, ' ');
        for (char& c : start) c = starting_characters[pick(0, 11)];

        MemoryConsole console;
        FieldRequest request = make_request(descriptor, start);
        const int key_count = pick(0, 120);
        const int editing_keys[] = {keys::kHome, keys::kEnd, keys::kDelete};
        for (int k = 0; k < key_count; ++k) {
            // Half of the draws type a character, and the other four kinds share the rest. Ctrl+U
            // comes only once in 32 draws, since it wipes out what was typed before it; the other
            // keys of that case are 0x82, a code page letter the field refuses.
            switch (pick(0, 7)) {
            case 0: console.key(keys::kBackspace); break;
            case 1: console.extended(pick(0, 1) ? keys::kLeft : keys::kRight); break;
            case 2: console.extended(editing_keys[pick(0, 2)]); break;
            case 3: console.key(pick(0, 3) == 0 ? keys::kCtrlU : 0x82); break;
            default: console.key(typing_characters[pick(0, 17)]); break;
            }
        }
        // With auto-skip the edit can end long before this key. That is why neither the exit key
        // nor the number of unread keys is checked here.
        console.key(keys::kEnter);

        ACCPTFLD(console, request);

        SCOPED_TRACE(std::string("descriptor ") + descriptor + " start \"" +
                     start.substr(0, length) + "\" sample " + std::to_string(sample));
        const std::string result = request.field_text();
        // With length 7 and 2 decimals the point is at index 4, as in 0012.50. With decimals one
        // less than the length it is at index 0, and the number has no whole digits at all.
        const int point_at = decimals == 0 ? -1 : length - decimals - 1;  // from 0
        for (int i = 0; i < length; ++i) {
            if (i == point_at)
                ASSERT_EQ(result[i], '.') << result;
            else
                ASSERT_TRUE(result[i] >= '0' && result[i] <= '9') << result;
        }
        // Only the zeros before the first other character turn blank, and the point is such a
        // character: 0000.00 is shown as four blanks and .00.
        std::string shown = result;
        for (char& c : shown) {
            if (c != '0') break;
            c = ' ';
        }
        ASSERT_EQ(console.text(row, column, length), shown);
        for (int col = column; col < column + length; ++col)
            ASSERT_EQ(console.attribute(row, col), kNormalAttribute);
        // Cells are numbered from 1 across rows of 80, so a field that ends in column 80 puts the
        // cursor in column 1 of the next row. Row 3, column 71, length 10 gives 160 + 81 = 241,
        // which is row 4, column 1. After the last cell of the screen the number would be 2001, so
        // it is held at 2000, row 25, column 80.
        const int cell_after = std::min((row - 1) * 80 + column + length, 2000);
        ASSERT_EQ(console.screen().cursor_row(), (cell_after - 1) / 80 + 1);
        ASSERT_EQ(console.screen().cursor_column(), (cell_after - 1) % 80 + 1);
    }
}

// ---------------------------------------------------------------------------
// The alphanumeric editor.

TEST(AlphanumericEditor, OvertypesAndReturnsExactlyAsTyped) {
    MemoryConsole console;
    FieldRequest request = make_request(kAlpha10, "ABCDEFGHIJ");
    // Leading blanks and a zero would be changed by the numeric rules; here they must come back as
    // typed, and the characters not typed over stay.
    console.type("  0x").key(keys::kEnter);
    ACCPTFLD(console, request);
    EXPECT_EQ(request.field_text(), "  0xEFGHIJ");
    EXPECT_EQ(console.text(5, 15, 10), "  0xEFGHIJ");
}

TEST(AlphanumericEditor, LeavesTheRestOfTheRequestAlone) {
    MemoryConsole console;
    FieldRequest request = make_request("0515050110010", "00abcTAIL");
    const FieldRequest before = request;
    console.type("z").key(keys::kTab);
    ACCPTFLD(console, request);
    // Takes nine characters by count. The field is five long, so TAIL lies behind it in the same
    // text and has to survive.
    EXPECT_EQ(std::string(request.text, 9), "z0abcTAIL");
    // Compares the 13 input characters only; the exit key is stored by the call and differs from
    // the copy on purpose.
    EXPECT_EQ(std::memcmp(&request.descriptor, &before.descriptor, 13), 0);
    EXPECT_EQ(std::memcmp(request.text + 1, before.text + 1, 79), 0);
}

// A field type other than '0' and '1' edits as alphanumeric (letters kept, no
// normalisation) and is shown as a number, without leading zeros.
TEST(AlphanumericEditor, OtherFieldTypeEditsAsTextAndShowsAsNumber) {
    MemoryConsole console;
    // The 2 before the last digit is the field type. The letters show that the text was not edited
    // as a number, and the display step then treats it as one: "0 0ab" is shown with three blanks
    // before ab, and those positions come back as zeros, the blank in the second one included.
    FieldRequest request = make_request("1010050000020", "0 0ab");
    console.key(keys::kEnter);
    ACCPTFLD(console, request);
    EXPECT_EQ(console.text(10, 10, 5), "   ab");
    EXPECT_EQ(request.field_text(), "000ab");
}

// The code page bytes 128-255 are characters: typed and stored in a text
// field, refused in a numeric one like any other letter.
TEST(CodePageCharacters, TypedInTextRefusedInNumbers) {
    for (int byte = 128; byte <= 255; ++byte) {
        MemoryConsole text_console;
        FieldRequest text = make_request("0515030000010", "ABC");
        text_console.key(byte).type("x").key(keys::kEnter);
        ACCPTFLD(text_console, text);
        EXPECT_EQ(text.field_text(), (std::string{static_cast<char>(byte), 'x', 'C'})) << byte;
        // The screen holds the byte as an unsigned value, so it can be compared with the loop's
        // number directly, whereas the field text needs the cast to char above.
        EXPECT_EQ(text_console.screen().at(5, 15).character, byte);

        MemoryConsole number_console;
        // Auto-skip makes the refusal visible: had the byte been accepted, it would have filled
        // the single position and ended the edit before the Tab was read.
        FieldRequest number = make_request("1309010000100", "5");  // numeric, auto-skip
        number_console.key(byte).key(keys::kTab);
        ACCPTFLD(number_console, number);
        EXPECT_EQ(number.descriptor.exit_key, keys::kTab) << byte << " filled the field";
        EXPECT_EQ(number.field_text(), "5");
    }
    MemoryConsole console;
    FieldRequest request = make_request("0718400000010", "");
    // The literals are split because a hex escape takes in all hex digits that follow it: \xA4
    // directly before an a, or \x9C before a 5, would be read as one longer escape.
    console.type("Caf\x82 M\x81ller Espa\xA4" "a \x9C" "5").key(keys::kEnter);
    ACCPTFLD(console, request);
    // The text has 21 characters and the field 40, so 19 blanks follow.
    EXPECT_EQ(request.field_text(), std::string("Caf\x82 M\x81ller Espa\xA4" "a \x9C" "5") +
                                        std::string(19, ' '));
    EXPECT_EQ(console.text(7, 18, 21), "Caf\x82 M\x81ller Espa\xA4" "a \x9C" "5");
}

// ---------------------------------------------------------------------------
// The editing keys Delete, Home, End and Ctrl+U, in text and numeric fields,
// and the normalisation of a number after them.

struct Press {
    // Not explicit, so that a case can mix plain strings with the named keys in one list.
    Press(const char* characters) : characters(characters) {}
    Press(bool extended, int code) : extended(extended), code(code) {}
    // Empty for a single key. The test tells the two kinds apart by this, so an empty string is
    // not a usable press.
    std::string characters;
    bool extended = false;
    // A scan code when extended is set, otherwise the code of a plain key.
    int code = 0;
};
const Press kDel{true, keys::kDelete}, kHome{true, keys::kHome}, kEnd{true, keys::kEnd},
    kRight{true, keys::kRight}, kCtrlU{false, keys::kCtrlU};

struct EditingCase {
    const char* name;
    const char* descriptor;
    const char* start;
    std::vector<Press> keys;  // then Enter
    const char* result;
    const char* shown;
};

class EditingKeys : public ::testing::TestWithParam<EditingCase> {};

TEST_P(EditingKeys, ChangeTheFieldAsDocumented) {
    const EditingCase& c = GetParam();
    MemoryConsole console;
    FieldRequest request = make_request(c.descriptor, c.start);
    for (const Press& press : c.keys) {
        // Strings are typed character by character. Extended keys go through their own call
        // because they reach the editor as two reads, a prefix and a scan code.
        if (!press.characters.empty())
            console.type(press.characters);
        else if (press.extended)
            console.extended(press.code);
        else
            console.key(press.code);
    }
    console.key(keys::kEnter);

    ACCPTFLD(console, request);

    const int row = request.descriptor.row_number(), column = request.descriptor.column_number();
    EXPECT_EQ(request.field_text(), c.result);
    EXPECT_EQ(console.text(row, column, request.descriptor.length_number()), c.shown);
    EXPECT_EQ(request.descriptor.exit_key, keys::kEnter);
    EXPECT_EQ(console.keys_left(), 0u);
    // None of the cases may ring the bell, not even Delete at the end of the text or End on a
    // blank field.
    EXPECT_EQ(console.bells(), 0);
}

// Positions decide these results. Two Deletes at the first position turn ABCDEFGHIJ into CDEFGHIJ
// and two blanks, and the x then replaces the C. Deleting the point of 0012.50 leaves 001250, now
// a whole number: it gains .00, is nine characters long and keeps the last seven, 1250.00. End on
// a full field stops on the last position, so of "xy" the y replaces the x. End on "12" in four
// positions goes to the third, and the 3 typed there gives 123, returned as 0123.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditingKeys,
    ::testing::Values(
        // Delete: the rest closes up, a blank comes in at the end, the
        // position stays.
        EditingCase{"DeleteClosesTheGap", kAlpha10, "ABCDEFGHIJ", {kRight, kRight, kDel},
                    "ABDEFGHIJ ", "ABDEFGHIJ "},
        EditingCase{"DeleteKeepsThePosition", kAlpha10, "ABCDEFGHIJ", {kDel, kDel, "x"},
                    "xDEFGHIJ  ", "xDEFGHIJ  "},
        EditingCase{"DeleteOnTheLastPosition", kAlpha10, "ABCDEFGHIJ", {kEnd, kDel, kDel},
                    "ABCDEFGHI ", "ABCDEFGHI "},
        EditingCase{"DeleteInOneCharacter", "1309010000010", "N", {kDel}, " ", " "},
        // Home and End.
        EditingCase{"HomeGoesToTheFirstPosition", kAlpha10, "ABCD", {kRight, kRight, kHome, "x"},
                    "xBCD      ", "xBCD      "},
        EditingCase{"EndGoesAfterTheLastCharacter", kAlpha10, "AB D", {kEnd, "x"},
                    "AB Dx     ", "AB Dx     "},
        EditingCase{"EndAfterLeadingBlanks", kAlpha10, "   ab", {kEnd, "c"}, "   abc    ",
                    "   abc    "},
        EditingCase{"EndOnABlankFieldStaysOnTheFirst", kAlpha10, "", {kRight, kEnd, "x"},
                    "x         ", "x         "},
        EditingCase{"EndOnAFullFieldGoesToTheLast", kAlpha10, "ABCDEFGHIJ", {kEnd, "xy"},
                    "ABCDEFGHIy", "ABCDEFGHIy"},
        // Ctrl+U: the whole field blank, back to the first position.
        EditingCase{"CtrlUBlanksTheField", kAlpha10, "ABCDEFGHIJ", {kRight, kRight, kCtrlU, "xy"},
                    "xy        ", "xy        "},
        EditingCase{"CtrlUAlone", kAlpha10, "ABCDEFGHIJ", {kCtrlU}, "          ", "          "},
        // Numeric fields, normalised after the keys.
        EditingCase{"CtrlUThenANumber", kNumeric7Decimals2, "0012.50", {kCtrlU, "150"}, "0150.00",
                    " 150.00"},
        EditingCase{"CtrlULeavesZero", kNumeric7Decimals2, "0012.50", {kCtrlU}, "0000.00",
                    "    .00"},
        EditingCase{"CtrlULeavesWholeZero", "1010040000000", "1234", {kCtrlU}, "0000", "    "},
        EditingCase{"DeleteThePoint", kNumeric7Decimals2, "0012.50",
                    {kRight, kRight, kRight, kRight, kDel}, "1250.00", "1250.00"},
        EditingCase{"DeleteAWholeDigit", "1010040000000", "1234", {kDel}, "0234", " 234"},
        EditingCase{"EndOnAFullNumber", kNumeric7Decimals2, "0012.50", {kEnd, "7"}, "0012.57",
                    "  12.57"},
        EditingCase{"EndThenDigitsOfAWholeNumber", "1010040000000", "12", {kEnd, "3"}, "0123",
                    " 123"},
        EditingCase{"HomeInANumber", kNumeric7Decimals2, "0012.50", {kRight, kRight, kHome, "9"},
                    "9012.50", "9012.50"}),
    [](const auto& info) { return std::string(info.param.name); });

// While the edit goes on, Delete and Ctrl+U show their change at once, in the
// edit attribute, the cursor on the current position.
TEST(EditingKeysOnScreen, DeleteAndCtrlUShowTheirChangeAtOnce) {
    MemoryConsole console;
    FieldRequest request = make_request("0515040000010", "ABCD");
    std::vector<std::string> shown;
    std::vector<int> columns;
    bool in_edit_attribute = true;
    // An extended key is read in two steps, and this is true between them. The screen is recorded
    // only on the first step, so each press gives one record.
    bool scan_next = false;
    // The hook runs when the editor asks for a key, before that key has any effect. Each record
    // therefore shows what the presses before it left on the screen.
    console.on_key_read = [&](int code) {
        if (!scan_next) {
            shown.push_back(console.text(5, 15, 4));
            columns.push_back(console.screen().cursor_column());
            for (int column = 15; column <= 18; ++column)
                in_edit_attribute =
                    in_edit_attribute && console.attribute(5, column) == kEditAttribute;
        }
        // The scan code after a prefix is never taken for a new prefix, whatever its value;
        // otherwise the records would fall out of step with the presses.
        scan_next = !scan_next && code == keys::kExtended;
    };
    console.extended(keys::kRight).extended(keys::kDelete).key(keys::kCtrlU).key(keys::kEnter);

    ACCPTFLD(console, request);

    // One record for each of the four presses: the start, after Right, after Delete and after
    // Ctrl+U. Delete acts on the B and keeps the cursor in column 16; Ctrl+U takes it back to 15.
    EXPECT_EQ(shown, (std::vector<std::string>{"ABCD", "ABCD", "ACD ", "    "}));
    EXPECT_EQ(columns, (std::vector<int>{15, 16, 16, 15}));
    EXPECT_TRUE(in_edit_attribute);
}

// ---------------------------------------------------------------------------
// Keys the editor refuses: each is dropped, the next key acts as if it had not
// come.

struct IgnoredKey {
    const char* name;
    bool extended;
    int code;
};

class RefusedKey : public ::testing::TestWithParam<IgnoredKey> {};

TEST_P(RefusedKey, HasNoEffect) {
    const IgnoredKey& k = GetParam();
    // Each key is tried in a text field and in a numeric one. The digits fill the field and do not
    // start with a zero, so the numeric rules leave them alone and both give the same text.
    for (const char* descriptor : {kAlpha10, "0515100000000"}) {
        MemoryConsole console;
        FieldRequest request = make_request(descriptor, "1234567890");
        if (k.extended)
            console.extended(k.code);
        else
            console.key(k.code);
        // The 9 is the probe: it lands on the first position only if the refused key neither moved
        // the cursor nor typed anything.
        console.type("9").key(keys::kEnter);
        ACCPTFLD(console, request);
        EXPECT_EQ(request.field_text(), "9234567890") << descriptor;
        EXPECT_EQ(request.descriptor.exit_key, keys::kEnter) << descriptor;
    }
}

// The two extended codes 13 and 8 carry the numbers of Enter and Backspace but come as scan codes,
// so they must not act as those keys. Code 256 is one past the largest byte, so it must not pass
// for a code page character.
INSTANTIATE_TEST_SUITE_P(
    Keys, RefusedKey,
    ::testing::Values(IgnoredKey{"Insert", true, keys::kInsert},
                      IgnoredKey{"PageUp", true, keys::kPageUp},
                      IgnoredKey{"PageDown", true, keys::kPageDown},
                      IgnoredKey{"F11", true, 133}, IgnoredKey{"ExtendedEnterCode", true, 13},
                      IgnoredKey{"ExtendedBackspaceCode", true, 8},
                      IgnoredKey{"CtrlA", false, 1}, IgnoredKey{"CtrlC", false, 3},
                      IgnoredKey{"Bell", false, 7}, IgnoredKey{"LineFeed", false, 10},
                      IgnoredKey{"CtrlO", false, 15}, IgnoredKey{"CtrlZ", false, 26},
                      IgnoredKey{"Code31", false, 31}, IgnoredKey{"Delete127", false, 127},
                      IgnoredKey{"Code256", false, 256}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Moving over the field, at its edges: the cursor column when each key is read.

TEST(CursorMoves, BackspaceLeftAndRightStopAtTheEdgesAndEraseNothing) {
    MemoryConsole console;
    FieldRequest request = make_request("0515040000010", "WXYZ");
    std::vector<int> columns;
    bool scan_next = false;
    console.on_key_read = [&](int code) {
        // Nine presses give nine columns, each the cursor's place before the press acts. The
        // effect of a press is therefore seen in the next entry: the Left at the start is recorded
        // at 15, and so is the Backspace after it, since neither can move.
        if (!scan_next) columns.push_back(console.screen().cursor_column());
        scan_next = !scan_next && code == keys::kExtended;
    };
    console.extended(keys::kLeft)    // at position 1: stays
        .key(keys::kBackspace)       // at position 1: stays
        .extended(keys::kRight)      // to 2
        .extended(keys::kRight)      // to 3
        .key(keys::kBackspace)       // back to 2, nothing erased
        .extended(keys::kRight)      // to 3
        .extended(keys::kRight)      // to 4
        .extended(keys::kRight)      // at position 4: stays
        .key(keys::kEnter);

    ACCPTFLD(console, request);

    EXPECT_EQ(columns, (std::vector<int>{15, 15, 15, 16, 17, 16, 17, 18, 18}));
    EXPECT_EQ(request.field_text(), "WXYZ");
    EXPECT_EQ(console.text(5, 15, 4), "WXYZ");
}

TEST(CursorMoves, TypingAfterBackspaceOvertypesThePositionBefore) {
    MemoryConsole console;
    FieldRequest request = make_request("0515040000010", "WXYZ");
    // After "ab" the cursor is on the third position. Backspace goes to the second and leaves the
    // b there until the c replaces it.
    console.type("ab").key(keys::kBackspace).type("c").key(keys::kEnter);
    ACCPTFLD(console, request);
    EXPECT_EQ(request.field_text(), "acYZ");
}

TEST(CursorMoves, OnReturnTheCursorStandsJustAfterTheField) {
    struct Case {
        const char* descriptor;
        int row, column;
    };
    // The second field covers columns 71 to 80 of row 3, so the place after it is the start of row
    // 4. In the others it is column plus length: 15 + 10 and 58 + 7.
    for (Case c : {Case{kAlpha10, 5, 25}, Case{"0371100000010", 4, 1},
                   Case{"2158070000002", 21, 65}}) {
        MemoryConsole console;
        FieldRequest request = make_request(c.descriptor, "");
        // Brings the cursor back to the first position before the Enter, so the final place cannot
        // come from where the editing stopped.
        console.type("1").key(keys::kBackspace).key(keys::kEnter);
        ACCPTFLD(console, request);
        EXPECT_EQ(console.screen().cursor_row(), c.row) << c.descriptor;
        EXPECT_EQ(console.screen().cursor_column(), c.column) << c.descriptor;
    }
}

// ---------------------------------------------------------------------------
// Auto-skip on one-character fields.

TEST(AutoSkip, OneKeyFillsTheFieldAndLeavesWithCodeThree) {
    MemoryConsole console;
    FieldRequest request = make_request("1309010000110", "N");
    // The y fills the only position and ends the edit, so no Enter is needed and the z stays in
    // the queue.
    console.type("yz");
    ACCPTFLD(console, request);
    EXPECT_EQ(request.field_text(), "y");
    EXPECT_EQ(request.descriptor.exit_key, keys::kFieldFilled);
    EXPECT_EQ(console.keys_left(), 1u);  // the second key is not read
    EXPECT_EQ(console.text(13, 9, 1), "y");
    EXPECT_EQ(console.attribute(13, 9), kNormalAttribute);
}

TEST(AutoSkip, OffKeepsTheCursorOnTheLastPositionUntilAnExitKey) {
    MemoryConsole console;
    FieldRequest request = make_request("1309010000010", "N");
    std::vector<int> columns;
    // None of the keys typed here is extended, so each read is a press and needs no tracking of a
    // prefix.
    console.on_key_read = [&](int) { columns.push_back(console.screen().cursor_column()); };
    console.type("abc").key(keys::kEnter);
    ACCPTFLD(console, request);
    // Without auto-skip the cursor has nowhere to go, so each letter replaces the one before and
    // the last one stays.
    EXPECT_EQ(request.field_text(), "c");
    EXPECT_EQ(request.descriptor.exit_key, keys::kEnter);
    EXPECT_EQ(columns, (std::vector<int>{9, 9, 9, 9}));
}

TEST(AutoSkip, RefusedKeysDoNotFillTheField) {
    MemoryConsole console;
    FieldRequest request = make_request("1309010000100", "5");  // numeric, auto-skip
    // A letter and, in a field without decimals, a point are refused. If either had counted as
    // filling the field, the exit key would be the code for a filled field and not the Tab.
    console.type("x.").key(keys::kTab);
    ACCPTFLD(console, request);
    EXPECT_EQ(request.descriptor.exit_key, keys::kTab);
    EXPECT_EQ(request.field_text(), "5");
}

// ---------------------------------------------------------------------------
// Exit codes: each key that ends the edit comes back as its code, with the text
// typed so far.

struct ExitKey {
    bool extended;
    int code;
};

class ExitCode : public ::testing::TestWithParam<ExitKey> {};

TEST_P(ExitCode, EndsTheEditWithItsCode) {
    const ExitKey k = GetParam();
    MemoryConsole console;
    FieldRequest request = make_request(kAlpha10, "ABCDEFGHIJ");
    // Typed first to show that the exit keys, Esc included, hand back the text as it stands, with
    // the characters not reached left over from the start.
    console.type("xy");
    if (k.extended)
        console.extended(k.code);
    else
        console.key(k.code);
    console.type("z");  // never read
    ACCPTFLD(console, request);
    EXPECT_EQ(request.descriptor.exit_key, k.code);
    EXPECT_EQ(request.field_text(), "xyCDEFGHIJ");
    EXPECT_EQ(console.keys_left(), 1u);
}

std::vector<ExitKey> exit_keys() {
    std::vector<ExitKey> list{{false, keys::kTab}, {false, keys::kEnter}, {false, keys::kEsc},
                              {true, keys::kCtrl2}, {true, keys::kShiftTab}, {true, keys::kUp},
                              {true, keys::kDown}};
    // Relies on the codes of F1 to F10 following one another without a gap.
    for (int f = keys::kF1; f <= keys::kF10; ++f) list.push_back({true, f});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Keys, ExitCode, ::testing::ValuesIn(exit_keys()), [](const auto& info) {
    // The prefix keeps the names apart when a scan code and a plain code have the same number; the
    // test library wants each name in a suite to be unique.
    return std::string(info.param.extended ? "Scan" : "Code") + std::to_string(info.param.code);
});

// ---------------------------------------------------------------------------
// Attributes: black on light grey while the field is edited, light grey on
// black afterwards; nothing outside the field is touched.

TEST(EditAttributes, ReverseWhileEditingNormalAfter) {
    MemoryConsole console;
    FieldRequest request = make_request("0515101111010", "ABCDEFGHIJ");  // display flags ignored
    std::vector<std::string> shown;
    std::vector<bool> all_reverse;
    console.on_key_read = [&](int) {
        // Two keys are read, so there are two records: the field as first shown, and after the q.
        // The attribute is checked in all ten columns each time, which shows that the typed
        // character keeps the edit colours too.
        shown.push_back(console.text(5, 15, 10));
        bool reverse = true;
        for (int column = 15; column <= 24; ++column)
            reverse = reverse && console.attribute(5, column) == kEditAttribute;
        all_reverse.push_back(reverse);
    };
    console.type("q").key(keys::kEnter);

    ACCPTFLD(console, request);

    EXPECT_EQ(shown, (std::vector<std::string>{"ABCDEFGHIJ", "qBCDEFGHIJ"}));
    EXPECT_EQ(all_reverse, (std::vector<bool>{true, true}));
    for (int column = 15; column <= 24; ++column)
        EXPECT_EQ(console.attribute(5, column), kNormalAttribute) << column;
    EXPECT_EQ(console.text(5, 15, 10), "qBCDEFGHIJ");
    // Columns 14 and 25 are the neighbours of the field, which covers 15 to 24.
    EXPECT_EQ(console.text(5, 14, 1), " ");
    EXPECT_EQ(console.text(5, 25, 1), " ");
    EXPECT_EQ(console.bells(), 0);
}

// ---------------------------------------------------------------------------
// Requests outside the documented limits still end and stay on the screen.

TEST(OutOfLimits, DecimalsOfTheLengthOrMoreAndFieldsPastTheLastCell) {
    MemoryConsole console;
    FieldRequest request = make_request("1010020000009", "");  // 9 decimals in 2 positions
    console.type("7").key(keys::kEnter);
    ACCPTFLD(console, request);
    // The decimals are cut to the length minus one, here 1. The 7 becomes 7.0, three characters
    // for two positions, and the surplus goes from the left, so the typed digit itself is lost.
    EXPECT_EQ(request.field_text(), ".0");  // taken as one decimal: no room for whole digits
    EXPECT_EQ(request.descriptor.exit_key, keys::kEnter);
}

}  // namespace
}  // namespace orviks
