// The terminal emulator of the key timer: an xterm-like cell grid, with
// deferred wrap at the last column and blanks erased in the current
// background, as xterm-256color's description promises.
#include "screen_emulator.h"

#include <algorithm>

#include "base/cp437.h"

namespace {

// Splits the parameter part of a control sequence at ';' or ':'. An omitted number is kept as -1,
// so a caller can tell it from an explicit 0. The last value is pushed after the loop, so the
// result has at least one entry and csi_final may read p[0] unchecked: "5;;12" gives 5, -1, 12,
// and an empty text gives -1 alone.
std::vector<int> parse_parameters(std::string_view text) {
    std::vector<int> parameters;
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == ';' || c == ':') {
            parameters.push_back(value);
            value = -1;
        }
    }
    parameters.push_back(value);
    return parameters;
}

// An explicit 0 counts as omitted here, so a cursor move by 0 goes one cell. J and K, where 0 is a
// mode of its own, read p[0] directly instead.
int parameter(const std::vector<int>& parameters, size_t index, int fallback) {
    if (index >= parameters.size() || parameters[index] <= 0) return fallback;
    return parameters[index];
}


}  // namespace

ScreenEmulator::ScreenEmulator(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<size_t>(rows * columns)), bottom_(rows - 1) {}

// The parser state lives in members, so a sequence or UTF-8 character cut in two by separate reads
// goes on in the next call. The cast keeps bytes from 0x80 up positive for the range tests.
void ScreenEmulator::feed(std::string_view bytes) {
    for (char c : bytes) byte(static_cast<unsigned char>(c));
}

std::string ScreenEmulator::row_text(int row) const { return cells_text(row, 1, columns_); }

// Rows and columns count from 1 here and both ends are included, while at() counts from 0. The
// result is UTF-8, so it can have more bytes than cells.
std::string ScreenEmulator::cells_text(int row, int first_column, int last_column) const {
    std::string out;
    for (int column = first_column - 1; column < last_column; ++column)
        orviks::append_utf8(out, at(row - 1, column).character);
    return out;
}

std::string ScreenEmulator::rows_text(int first, int last) const {
    std::string out;
    for (int row = first; row <= last; ++row) out += row_text(row) + "\n";
    return out;
}

std::string ScreenEmulator::text() const { return rows_text(1, rows_); }

// Returns the row counted from 1, so 0 is free to mean not found. Each row is searched alone; a
// text that runs over a row's end is not matched.
int ScreenEmulator::find_row(std::string_view text) const {
    for (int row = 1; row <= rows_; ++row)
        if (row_text(row).find(text) != std::string::npos) return row;
    return 0;
}

// Judges by one cell only: the one under the first character of the text's first occurrence in the
// row.
bool ScreenEmulator::text_marked(int row, std::string_view text) const {
    const std::string line = row_text(row);
    const size_t at_byte = line.find(text);
    if (at_byte == std::string::npos) return false;
    // The column is the number of characters before the text (UTF-8 lead bytes).
    int column = 0;
    // With a box line (E2 95 91) and a blank before the text, at_byte is 4 but column becomes 2,
    // as 95 and 91 are continuation bytes.
    for (size_t i = 0; i < at_byte; ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return at(row - 1, column).marked;
}

void ScreenEmulator::byte(unsigned char value) {
    switch (state_) {
    case State::ground:
        ground_byte(value);
        return;
    case State::escape:
        if (value == '[') {
            state_ = State::csi;
            sequence_.clear();
        } else if (value == ']') {
            state_ = State::osc;
        } else if (value >= 0x20 && value <= 0x2F) {
            state_ = State::escape_intermediate;  // ESC ( B and the like: character sets
        } else {
            state_ = State::ground;
            escape_final(static_cast<char>(value));
        }
        return;
    case State::escape_intermediate:
        // The byte that ends the sequence is swallowed too; otherwise the B of ESC ( B would
        // appear on the screen.
        if (value >= 0x30) state_ = State::ground;
        return;
    case State::csi:
        // Everything before the final byte is collected: for ESC [ 2 ; 5 H, sequence_ holds "2;5"
        // when csi_final gets 'H'.
        if (value >= 0x40 && value <= 0x7E) {
            state_ = State::ground;
            csi_final(static_cast<char>(value));
        } else {
            sequence_ += static_cast<char>(value);
        }
        return;
    // The string's contents are dropped. It ends at BEL or at ESC with a backslash; ESC with
    // another byte goes back to skipping.
    case State::osc:
        if (value == 0x07) state_ = State::ground;
        else if (value == 0x1B) state_ = State::osc_escape;
        return;
    case State::osc_escape:
        state_ = value == '\\' ? State::ground : State::osc;
        return;
    }
}

void ScreenEmulator::ground_byte(unsigned char value) {
    // Each continuation byte adds six bits, and the character is put only with the last one: E2 95
    // 91 goes from 0x2 over 0x95 to 0x2551.
    if (utf8_left_ > 0 && (value & 0xC0) == 0x80) {
        utf8_value_ = (utf8_value_ << 6) | (value & 0x3F);
        if (--utf8_left_ == 0) put(utf8_value_);
        return;
    }
    // Any other byte abandons an unfinished character and is then interpreted itself, so an ESC
    // still starts its sequence.
    utf8_left_ = 0;
    if (value >= 0xF0) {
        utf8_value_ = value & 0x07;
        utf8_left_ = 3;
    } else if (value >= 0xE0) {
        utf8_value_ = value & 0x0F;
        utf8_left_ = 2;
    } else if (value >= 0xC0) {
        utf8_value_ = value & 0x1F;
        utf8_left_ = 1;
    } else if (value >= 0x20 && value != 0x7F) {
        put(value);
    } else if (value == 0x1B) {
        state_ = State::escape;
    } else if (value == '\r') {
        column_ = 0;
        wrap_pending_ = false;
    } else if (value == '\n' || value == 0x0B || value == 0x0C) {
        line_feed();
    } else if (value == '\b') {
        if (column_ > 0) --column_;
        wrap_pending_ = false;
    } else if (value == '\t') {
        // Stops lie every eight columns: from 3 to 8, from 8 to 16. On 80 columns, 75 would give
        // 80 and is held at 79.
        column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
    }
    // The bell and the other control bytes change nothing on the screen.
}

void ScreenEmulator::put(char32_t character) {
    // The wrap left over from the last column happens only now, so filling the bottom right cell
    // does not scroll the screen by itself.
    if (wrap_pending_) {
        column_ = 0;
        line_feed();
    }
    at(row_, column_) = Cell{character, marked()};
    last_character_ = character;
    if (column_ == columns_ - 1) wrap_pending_ = true;
    else ++column_;
}

void ScreenEmulator::line_feed() {
    wrap_pending_ = false;
    // Only the bottom margin scrolls. Below the region the cursor just moves down, and it stays
    // put on the last row.
    if (row_ == bottom_) scroll_up(top_, bottom_, 1);
    else if (row_ < rows_ - 1) ++row_;
}

void ScreenEmulator::reverse_index() {
    wrap_pending_ = false;
    if (row_ == top_) scroll_down(top_, bottom_, 1);
    else if (row_ > 0) --row_;
}

void ScreenEmulator::scroll_up(int top, int bottom, int count) {
    count = std::min(count, bottom - top + 1);
    // Goes from the top down so that each source row is read before it is overwritten; scroll_down
    // needs the opposite order.
    for (int row = top; row <= bottom; ++row)
        for (int column = 0; column < columns_; ++column)
            at(row, column) = row + count <= bottom ? at(row + count, column) : blank();
}

void ScreenEmulator::scroll_down(int top, int bottom, int count) {
    count = std::min(count, bottom - top + 1);
    for (int row = bottom; row >= top; --row)
        for (int column = 0; column < columns_; ++column)
            at(row, column) = row - count >= top ? at(row - count, column) : blank();
}

void ScreenEmulator::erase_cells(int row, int from, int to) {
    for (int column = std::max(from, 0); column <= std::min(to, columns_ - 1); ++column) at(row, column) = blank();
}

void ScreenEmulator::erase_display(int mode) {
    if (mode == 0) {
        erase_cells(row_, column_, columns_ - 1);
        for (int row = row_ + 1; row < rows_; ++row) erase_cells(row, 0, columns_ - 1);
    } else if (mode == 1) {
        for (int row = 0; row < row_; ++row) erase_cells(row, 0, columns_ - 1);
        erase_cells(row_, 0, column_);
    } else {
        for (int row = 0; row < rows_; ++row) erase_cells(row, 0, columns_ - 1);
    }
}

void ScreenEmulator::erase_line(int mode) {
    if (mode == 0) erase_cells(row_, column_, columns_ - 1);
    else if (mode == 1) erase_cells(row_, 0, column_);
    else erase_cells(row_, 0, columns_ - 1);
}

// Takes positions from 0 and limits them to the screen, not to the scroll region, so csi_final can
// pass sums such as row_ + n unchecked.
void ScreenEmulator::move_to(int row, int column) {
    row_ = std::clamp(row, 0, rows_ - 1);
    column_ = std::clamp(column, 0, columns_ - 1);
    wrap_pending_ = false;
}

void ScreenEmulator::escape_final(char final) {
    switch (final) {
    case '7':
        // Only the position is saved, not the colours; CSI s and u use the same slot.
        saved_row_ = row_;
        saved_column_ = column_;
        break;
    case '8': move_to(saved_row_, saved_column_); break;
    case 'D': line_feed(); break;
    case 'E':
        column_ = 0;
        line_feed();
        break;
    case 'M': reverse_index(); break;
    case 'c':
        *this = ScreenEmulator(rows_, columns_);
        break;
    default: break;  // keypad modes, tab stops: nothing on the screen
    }
}

void ScreenEmulator::csi_final(char final) {
    const bool private_mode = !sequence_.empty() && (sequence_[0] == '?' || sequence_[0] == '>' ||
                                                     sequence_[0] == '=' || sequence_[0] == '<');
    const std::vector<int> p = parse_parameters(private_mode ? std::string_view(sequence_).substr(1) : sequence_);
    if (private_mode) {
        // The alternate screen starts blank; the other private modes show nothing.
        const int mode = parameter(p, 0, 0);
        if (sequence_[0] == '?' && final == 'h' && (mode == 1049 || mode == 1047 || mode == 47)) erase_display(2);
        return;
    }
    const int n = parameter(p, 0, 1);
    switch (final) {
    case 'H':
    case 'f': move_to(parameter(p, 0, 1) - 1, parameter(p, 1, 1) - 1); break;
    case 'A': move_to(row_ - n, column_); break;
    case 'B': move_to(row_ + n, column_); break;
    case 'C': move_to(row_, column_ + n); break;
    case 'D': move_to(row_, column_ - n); break;
    case 'E': move_to(row_ + n, 0); break;
    case 'F': move_to(row_ - n, 0); break;
    case 'G':
    case '`': move_to(row_, n - 1); break;
    case 'd': move_to(n - 1, column_); break;
    // An omitted mode arrives as -1 and becomes 0, erasing from the cursor on.
    case 'J': erase_display(std::max(p[0], 0)); break;
    case 'K': erase_line(std::max(p[0], 0)); break;
    case 'X': erase_cells(row_, column_, column_ + n - 1); break;
    case '@':
        // Runs from the right edge so that cells are read before they are overwritten. With n = 2
        // at column 10, cell 12 takes cell 10, and 10 and 11 become blank.
        for (int column = columns_ - 1; column >= column_; --column)
            at(row_, column) = column - n >= column_ ? at(row_, column - n) : blank();
        break;
    case 'P':
        for (int column = column_; column < columns_; ++column)
            at(row_, column) = column + n < columns_ ? at(row_, column + n) : blank();
        break;
    case 'L':
        // Has no effect with the cursor outside the scroll region; inside it, the rows above the
        // cursor stay.
        if (row_ >= top_ && row_ <= bottom_) scroll_down(row_, bottom_, n);
        break;
    case 'M':
        if (row_ >= top_ && row_ <= bottom_) scroll_up(row_, bottom_, n);
        break;
    case 'S': scroll_up(top_, bottom_, n); break;
    case 'T': scroll_down(top_, bottom_, n); break;
    case 'b':
        for (int i = 0; i < n; ++i) put(last_character_);
        break;
    case 'r':
        // "5;20" sets rows 4 to 19 counted from 0; without parameters the region is the whole
        // screen. The bottom is never set above the top.
        top_ = std::clamp(parameter(p, 0, 1) - 1, 0, rows_ - 1);
        bottom_ = std::clamp(parameter(p, 1, rows_) - 1, top_, rows_ - 1);
        move_to(0, 0);
        break;
    case 's':
        saved_row_ = row_;
        saved_column_ = column_;
        break;
    case 'u': move_to(saved_row_, saved_column_); break;
    case 'm': select_graphic_rendition(p); break;
    default: break;  // modes, reports, tab stops: nothing on the screen
    }
}

// Tracks only reverse video and whether the background is other than black or default; codes for
// the foreground or weight fall through. An empty parameter list arrives as -1 and so resets both.
void ScreenEmulator::select_graphic_rendition(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        const int code = std::max(p[i], 0);
        if (code == 0) {
            reverse_ = false;
            background_ = 0;
        } else if (code == 7) {
            reverse_ = true;
        } else if (code == 27) {
            reverse_ = false;
        } else if (code == 40 || code == 49) {
            background_ = 0;
        } else if ((code >= 41 && code <= 47) || (code >= 100 && code <= 107)) {
            background_ = 1;
        } else if (code == 38 || code == 48) {
            // An indexed (5;N) or direct (2;R;G;B) colour.
            const bool indexed = i + 1 < p.size() && p[i + 1] == 5;
            const size_t arguments = indexed ? 2 : 4;
            if (code == 48) background_ = indexed && i + 2 < p.size() && (p[i + 2] == 0 || p[i + 2] == 16) ? 0 : 1;
            // Steps over the colour's arguments, for the foreground too: otherwise the 7 in 38;5;7
            // would be taken for reverse video.
            i += arguments;
        }
    }
}
