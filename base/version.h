// The program's version: the one home of the number that --version prints,
// the title screen's notice and the header line show, and the build names.
#pragma once

namespace orviks {

inline constexpr const char* kVersion = "2.4";

}  // namespace orviks
