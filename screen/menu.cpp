// The menu selector. Geometry, with R = top, C = left, W = width and N the
// option count: the frame runs over rows R+1 to R+N+4 and columns C+1 to
// C+W+4; the title is on row R+2, a separator on R+3, option k on row R+3+k,
// and the highlight bar of option k covers columns C+3 to C+W+2.
#include "screen/menu.h"

#include <algorithm>
#include <string>

#include "screen/box_drawing.h"
#include "screen/keys.h"

namespace orviks {

namespace {

using namespace box;

int cell_of(int row, int column) { return (row - 1) * kScreenColumns + column; }

// Character i (from 0) of a title or option text; past its 76 characters (the
// widest bar, 76, shows 77 of them) a blank.
uint8_t text_character(std::string_view text, int i) {
    return i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
}

// The number of options shown: the block holds 18 at most, and a larger count
// must not reach past it.
int shown_options(const MenuBlock& block) {
    return std::min<int>(block.option_count, MenuBlock::kMaxOptions);
}

// A typed character, as a box that takes typing sees one.
bool is_typed_character(int code) { return code >= ' ' && code != 0x7F && code <= 0xFF; }

}  // namespace

void MenuSelector::MENU(MenuBlock& block) {
    if (block.action == MenuBlock::kDrawAndChoose) {
        draw_box(block);
        choose(block, nullptr);
    } else if (block.action == MenuBlock::kErase) {
        erase_box(block);
    }
}

void MenuSelector::choose_or_type(MenuBlock& block, uint8_t& typed) {
    typed = 0;
    draw_box(block);
    choose(block, &typed);
}

void MenuSelector::draw_box(const MenuBlock& block) {
    const int R = block.top, C = block.left, W = block.width, N = shown_options(block);
    const uint8_t attribute = block.attribute;
    last_box_attribute_ = attribute;

    auto rule_row = [&](int row, uint8_t first, uint8_t last) {
        std::basic_string<uint8_t> line(static_cast<size_t>(W + 4), kHorizontal);
        line.front() = first;
        line.back() = last;
        console_.write_cells(cell_of(row, C + 1), line.data(), W + 4, attribute);
    };
    auto text_row = [&](int row, std::string_view text) {
        std::basic_string<uint8_t> line;
        line.push_back(kVertical);
        line.push_back(' ');
        for (int i = 0; i < W + 1; ++i) line.push_back(text_character(text, i));
        line.push_back(kVertical);
        console_.write_cells(cell_of(row, C + 1), line.data(), W + 4, attribute);
    };

    rule_row(R + 1, kTopLeft, kTopRight);
    text_row(R + 2, block.title_text());
    rule_row(R + 3, kTeeLeft, kTeeRight);
    for (int k = 1; k <= N; ++k) text_row(R + 3 + k, block.option(k));
    rule_row(R + N + 4, kBottomLeft, kBottomRight);
}

// Writes characters 1 to W of an option at its bar position, one at the cursor
// after the other, so that the cursor ends just after the bar.
void MenuSelector::draw_bar(const MenuBlock& block, int option, uint8_t attribute) {
    console_.set_cursor(block.top + 3 + option, block.left + 3);
    std::string_view text = block.option(option);
    for (int i = 0; i < block.width; ++i)
        console_.put_at_cursor(text_character(text, i), attribute);
}

int MenuSelector::read_scan_or_code(bool& extended) {
    int code = console_.read_key();
    extended = code == keys::kExtended;
    return extended ? console_.read_key() : code;
}

void MenuSelector::choose(MenuBlock& block, uint8_t* typed) {
    const int N = shown_options(block);
    if (block.start_option == 0 || block.start_option > N) block.start_option = 1;
    int current = block.start_option;
    const uint8_t bar = swap_colours(block.attribute);

    draw_bar(block, current, bar);
    for (;;) {
        bool extended = false;
        int code = read_scan_or_code(extended);
        int step = 0;
        if (!extended && code == keys::kEnter) {
            block.choice = static_cast<uint8_t>(current);
            return;
        }
        if (!extended && code == keys::kEsc) {
            draw_bar(block, current, block.attribute);
            block.choice = block.escape_choice;
            return;
        }
        if (typed != nullptr && !extended && is_typed_character(code)) {
            block.start_option = static_cast<uint8_t>(current);
            *typed = static_cast<uint8_t>(code);
            block.choice = kTypedChoice;
            return;
        }
        if (extended && (code == keys::kUp || code == keys::kShiftTab)) step = -1;
        if (extended && (code == keys::kDown || code == keys::kCtrl2)) step = 1;
        if (!extended && code == keys::kTab) step = 1;
        if (step == 0) continue;  // any other key is ignored

        draw_bar(block, current, block.attribute);
        current += step;
        if (current < 1) current = N;
        if (current > N) current = 1;
        draw_bar(block, current, bar);
    }
}

void MenuSelector::erase_box(const MenuBlock& block) {
    const int R = block.top, C = block.left, W = block.width, N = shown_options(block);
    std::basic_string<uint8_t> blanks(static_cast<size_t>(W + 4), ' ');
    for (int row = R + 1; row <= R + N + 4; ++row)
        console_.write_cells(cell_of(row, C + 1), blanks.data(), W + 4, last_box_attribute_);
}

}  // namespace orviks
