// Accessors of the field request.
#include "screen/field_request.h"

#include <algorithm>
#include <cstring>

namespace orviks {

int FieldDescriptor::two_digits(const char* digits) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
    return digit(digits[0]) * 10 + digit(digits[1]);
}

void FieldDescriptor::set_display(std::string_view ten_characters) {
    std::memcpy(this, ten_characters.data(), std::min<size_t>(ten_characters.size(), 10));
}

void FieldDescriptor::set_input(std::string_view thirteen_characters) {
    std::memcpy(this, thirteen_characters.data(), std::min<size_t>(thirteen_characters.size(), 13));
}

void FieldRequest::set_text(std::string_view value) {
    std::memcpy(text, value.data(), std::min<size_t>(value.size(), kTextLength));
}

void FieldRequest::set_blank_text(std::string_view value) {
    std::memset(text, ' ', kTextLength);
    set_text(value);
}

}  // namespace orviks
