// The menu block: the 1453-byte block handed to the menu selector (MENU). Nine
// one-byte numbers (not digits) are followed by a 76-character title and 18
// option texts of 76 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orviks {

struct MenuBlock {
    static constexpr int kTextLength = 76;
    static constexpr int kMaxOptions = 18;

    static constexpr uint8_t kDrawAndChoose = 1;
    static constexpr uint8_t kErase = 2;

    uint8_t action;         // 1 draw and choose, 2 erase, other: nothing
    uint8_t top;            // the box's top row minus 1
    uint8_t left;           // the box's left column minus 1
    uint8_t width;          // width of the highlight bar; the box is width + 4 wide
    uint8_t start_option;   // option highlighted first; corrected to 1 when out of range
    uint8_t choice;         // set by MENU: the option chosen, or escape_choice on Esc
    uint8_t attribute;      // attribute byte of the whole box
    uint8_t option_count;   // 1 to 18
    uint8_t escape_choice;  // choice given by Esc
    char title[kTextLength];
    char options[kMaxOptions][kTextLength];

    // Title and options are blank padded to 76 characters (and cut there).
    void set_title(std::string_view text);
    void set_option(int number, std::string_view text);  // number from 1
    std::string_view option(int number) const {
        return std::string_view(options[number - 1], kTextLength);
    }
    std::string_view title_text() const { return std::string_view(title, kTextLength); }
    // Blanks the title and every option slot.
    void clear_texts();
};

static_assert(sizeof(MenuBlock) == 1453, "the menu block is 1453 bytes");
static_assert(offsetof(MenuBlock, title) == 9);
static_assert(offsetof(MenuBlock, options) == 85);

}  // namespace orviks
