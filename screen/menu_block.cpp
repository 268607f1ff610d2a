// Accessors of the menu block.
#include "screen/menu_block.h"

#include <algorithm>
#include <cstring>

namespace orviks {

namespace {
void put_padded(char* slot, std::string_view text) {
    std::memset(slot, ' ', MenuBlock::kTextLength);
    const size_t count = std::min<size_t>(text.size(), MenuBlock::kTextLength);
    if (count > 0) std::memcpy(slot, text.data(), count);  // an empty view may hold no pointer
}
}  // namespace

void MenuBlock::set_title(std::string_view text) { put_padded(title, text); }

void MenuBlock::set_option(int number, std::string_view text) {
    if (number < 1 || number > kMaxOptions) return;
    put_padded(options[number - 1], text);
}

void MenuBlock::clear_texts() {
    std::memset(title, ' ', sizeof title);
    std::memset(options, ' ', sizeof options);
}

}  // namespace orviks
