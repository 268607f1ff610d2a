// --import and --export. Not built yet.
#include <cstdio>

#include "main/batch_commands.h"

namespace orviks {
int run_import_command(const std::string&, const std::string&) {
    std::fprintf(stderr, "orviks: --import is not available yet\n");
    return 1;
}
int run_export_command(const std::string&, const std::string&) {
    std::fprintf(stderr, "orviks: --export is not available yet\n");
    return 1;
}
}  // namespace orviks
