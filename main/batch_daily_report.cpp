// --daily-report. Not built yet.
#include <cstdio>

#include "main/batch_commands.h"

namespace orviks {
int run_daily_report_command(const std::string&, const std::string&) {
    std::fprintf(stderr, "orviks: --daily-report is not available yet\n");
    return 1;
}
}  // namespace orviks
