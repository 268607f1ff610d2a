// MENU, the menu selector: draws a framed box with a title and up to 18
// options, moves a highlight bar over the options with the arrow and Tab keys
// and reports the option chosen with Enter (or the escape choice for Esc); a
// second call with action 2 erases the box again.
#pragma once

#include <cstdint>

#include "screen/attribute.h"
#include "screen/console.h"
#include "screen/menu_block.h"

namespace orviks {

class MenuSelector {
public:
    explicit MenuSelector(Console& console) : console_(console) {}

    // Acts on the block by its action: 1 draws and lets the user choose
    // (`choice` comes back set, `start_option` corrected), 2 erases the box
    // drawn last, any other value does nothing.
    void MENU(MenuBlock& block);

    // The choice of a box that also takes typing: drawn and chosen as with
    // action 1, and ended as well by a typed character (a letter, a digit, a
    // blank or a sign: any ordinary key from 32 on but Delete), with `typed`
    // that character, `choice` 0 and `start_option` the option under the
    // bar then. Otherwise `typed` is 0.
    static constexpr uint8_t kTypedChoice = 0;
    void choose_or_type(MenuBlock& block, uint8_t& typed);

private:
    void draw_box(const MenuBlock& block);
    void draw_bar(const MenuBlock& block, int option, uint8_t attribute);
    // `typed` null: typed characters are ignored.
    void choose(MenuBlock& block, uint8_t* typed);
    void erase_box(const MenuBlock& block);
    int read_scan_or_code(bool& extended);

    Console& console_;
    // The box attribute of the most recent draw, which the erase uses: the one
    // thing the selector remembers from one call to the next.
    uint8_t last_box_attribute_ = kNormalAttribute;
};

}  // namespace orviks
