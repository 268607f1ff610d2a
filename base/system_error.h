// The system's words for an error number ("No space left on device"): the one
// way every layer names a failed system call.
#pragma once

#include <cstring>
#include <string>

namespace orviks {

inline std::string system_error_text(int error_number) { return std::strerror(error_number); }

}  // namespace orviks
