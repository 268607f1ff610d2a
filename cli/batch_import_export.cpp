// --import and --export: move records between a record file and the data
// file, with a one-line summary on success and a message naming the file on
// failure.
#include <cstdio>

#include "activity/record_file.h"
#include "cli/batch_commands.h"

namespace orviks {

namespace {

const char* records_word(size_t count) { return count == 1 ? "record" : "records"; }

}  // namespace

int run_import_command(const std::string& record_file, const std::string& data_file) {
    const TransferResult result = import_record_file(record_file, data_file);
    if (!result.ok) {
        std::fprintf(stderr, "orviks: %s\n", result.message.c_str());
        return 1;
    }
    std::printf("orviks: imported %zu %s from %s into %s\n", result.record_count,
                records_word(result.record_count),
                record_file == "-" ? "standard input" : record_file.c_str(), data_file.c_str());
    std::fflush(stdout);
    return 0;
}

int run_export_command(const std::string& record_file, const std::string& data_file) {
    const TransferResult result = export_record_file(record_file, data_file);
    if (!result.ok) {
        std::fprintf(stderr, "orviks: %s\n", result.message.c_str());
        return 1;
    }
    // When the records went to standard output, it carries them alone.
    const bool to_standard_output = record_file == "-";
    std::fprintf(to_standard_output ? stderr : stdout, "orviks: exported %zu %s from %s to %s\n",
                 result.record_count, records_word(result.record_count), data_file.c_str(),
                 to_standard_output ? "standard output" : record_file.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace orviks
