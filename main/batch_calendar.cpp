// --calendar. Not built yet.
#include <cstdio>

#include "main/batch_commands.h"

namespace orviks {
int run_calendar_command(const std::string&) {
    std::fprintf(stderr, "orviks: --calendar is not available yet\n");
    return 1;
}
}  // namespace orviks
