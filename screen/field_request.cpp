// Accessors of the field request.
#include "screen/field_request.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"

namespace orviks {

int FieldDescriptor::two_digits(const char* digits) {
    auto digit = [](char c) { return is_digit(c) ? c - '0' : 0; };
    return digit(digits[0]) * 10 + digit(digits[1]);
}

namespace {

// Copies at most `limit` bytes of the value to the destination. An empty
// value (whose data may be a null pointer) copies nothing.
void copy_prefix(void* destination, std::string_view value, size_t limit) {
    const size_t count = std::min(value.size(), limit);
    if (count > 0) std::memcpy(destination, value.data(), count);
}

}  // namespace

void FieldDescriptor::set_display(std::string_view ten_characters) {
    copy_prefix(this, ten_characters, 10);
}

void FieldDescriptor::set_input(std::string_view thirteen_characters) {
    copy_prefix(this, thirteen_characters, 13);
}

void FieldRequest::set_text(std::string_view value) { copy_prefix(text, value, kTextLength); }

void FieldRequest::set_blank_text(std::string_view value) {
    std::memset(text, ' ', kTextLength);
    set_text(value);
}

}  // namespace orviks
