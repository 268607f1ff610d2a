// fuzz-links: orviks_screen orviks_test_support
// Fuzzes the field input editor. The first bytes give a field within the
// documented limits (length 1-80, not past column 80, fewer decimals than the
// length, any field type and auto-skip), then a starting text, then a stream
// of keys ended by Enter. The edit must end without fault on a valid exit
// code; the field must come back in the normal attribute with the cursor just
// after it and nothing outside it touched; a numeric field whose starting text
// holds only digits, blanks and points must come back right-aligned with
// leading zeros and, with d decimals, one point followed by d digits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/accptfld.h"
#include "screen/keys.h"
#include "tests/support/memory_console.h"

namespace {

using namespace orviks;

// Reads the input byte by byte; past its end every byte reads as 0.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void two_digits(char* to, int value) {
    to[0] = static_cast<char>('0' + value / 10);
    to[1] = static_cast<char>('0' + value % 10);
}

bool valid_exit(uint8_t code) {
    return code == 3 || code == 9 || code == 13 || code == 15 || code == 27 ||
           (code >= 59 && code <= 68) || code == 72 || code == 80;
}

// Keys that matter to the editor, picked often so that streams reach deep:
// the moves and Delete, and among the typed keys a code page letter (82, é)
// and Ctrl+U.
constexpr int kInterestingExtended[] = {keys::kLeft, keys::kRight, keys::kHome, keys::kEnd,
                                        keys::kDelete, keys::kInsert, keys::kPageUp, 13};
constexpr char kInterestingTyped[] = "0123456789 . .a\x82\x15";
constexpr int kInterestingTypedCount = sizeof kInterestingTyped - 1;

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_accptfld: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader input(data, size);
    const int length = input.next() % 80 + 1;
    const int column = input.next() % (81 - length) + 1;
    const int row = input.next() % 25 + 1;
    const int decimals = input.next() % (length < 10 ? length : 10);
    const uint8_t options = input.next();
    const char field_type = options & 1 ? '1' : (options & 2 ? '2' : '0');
    const char auto_skip = options & 4 ? '1' : '0';
    const bool documented_start = (options & 8) == 0;
    const bool raw_keys = (options & 16) != 0;

    FieldRequest request;
    two_digits(request.descriptor.row, row);
    two_digits(request.descriptor.column, column);
    two_digits(request.descriptor.length, length);
    std::memset(&request.descriptor.reverse, '0', 4);
    request.descriptor.auto_skip = auto_skip;
    request.descriptor.field_type = field_type;
    request.descriptor.decimal_places = static_cast<char>('0' + decimals);
    request.descriptor.exit_key = 0xEE;
    for (char& c : request.text) {
        const uint8_t byte = input.next();
        c = documented_start ? "0123456789 ."[byte % 12] : static_cast<char>(byte);
    }
    const FieldRequest before = request;

    MemoryConsole console;
    while (!input.done()) {
        const uint8_t byte = input.next();
        if (raw_keys) {
            console.key(byte);  // a 0 makes the next byte a scan code
        } else if (byte < 64) {
            console.extended(kInterestingExtended[byte % 8]);
        } else if (byte < 80) {
            console.key(byte % 32);  // control codes, Backspace, Tab and Enter among them
        } else {
            const char typed = kInterestingTyped[byte % kInterestingTypedCount];
            console.key(static_cast<unsigned char>(typed));
        }
    }
    // Two Enters: if the stream ended on the first read of an extended key,
    // the first is taken as its scan code and the second ends the edit.
    console.key(keys::kEnter).key(keys::kEnter);
    const CellScreen blank_screen = console.screen();

    try {
        ACCPTFLD(console, request);
    } catch (const KeyScriptExhausted&) {
        fail("the edit did not end on Enter");
    }

    if (!valid_exit(request.descriptor.exit_key)) fail("exit key outside the exit codes");
    if (std::memcmp(&request.descriptor, &before.descriptor, 13) != 0) fail("descriptor changed");
    if (field_type == '1' &&
        std::memcmp(request.text + length, before.text + length, 80 - length) != 0)
        fail("alphanumeric text changed past the field");

    const CellScreen& screen = console.screen();
    const int first_cell = (row - 1) * 80 + column;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const int cell = (r - 1) * 80 + c;
            const bool in_field = cell >= first_cell && cell < first_cell + length;
            if (in_field && screen.at(r, c).attribute != kNormalAttribute)
                fail("field not in the normal attribute");
            if (!in_field && !(screen.at(r, c) == blank_screen.at(r, c)))
                fail("a cell outside the field was written");
        }
    }
    const int cell_after = first_cell + length > 2000 ? 2000 : first_cell + length;
    if (screen.cursor_row() != (cell_after - 1) / 80 + 1 ||
        screen.cursor_column() != (cell_after - 1) % 80 + 1)
        fail("cursor not just after the field");

    if (field_type == '0' && documented_start) {
        const int point_at = decimals == 0 ? -1 : length - decimals - 1;
        for (int i = 0; i < length; ++i) {
            const char c = request.text[i];
            if (i == point_at ? c != '.' : !(c >= '0' && c <= '9')) fail("numeric result misaligned");
        }
        // Shown without its leading zeros.
        bool leading = true;
        for (int i = 0; i < length; ++i) {
            const int cell = first_cell + i;
            const char shown = static_cast<char>(screen.at((cell - 1) / 80 + 1, (cell - 1) % 80 + 1).character);
            leading = leading && request.text[i] == '0';
            if (shown != (leading ? ' ' : request.text[i])) fail("numeric value shown wrongly");
        }
    }
    return 0;
}
