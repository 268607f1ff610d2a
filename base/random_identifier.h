// New random identifiers in the form of a version 4 UUID, such as the one a
// data file keeps to name its schedule in calendar exports.
#pragma once

#include <string>

namespace orviks {

// 36 characters, lower-case hexadecimal in groups of 8-4-4-4-12 with the
// version and variant digits of a random UUID
// ("f47ac10b-58cc-4372-a567-0e02b2c3d479"), from the system's random source.
std::string new_random_uuid();

}  // namespace orviks
