// LSTOUT, the document printer: copies a text file line by line to the
// printer, turning marker lines (";/" at the start) into page breaks, and ends
// the document with a form feed.
#pragma once

#include <string_view>

#include "docprint/line_reader.h"
#include "docprint/printer_destination.h"

namespace lstout {

inline constexpr int kExitPrinted = 0;
inline constexpr int kExitInputError = 1;
inline constexpr int kExitPrinterError = 2;

// The console texts, each as written.
inline constexpr std::string_view kUsageMessage = "\r\nUsage: LSTOUT InFilename ";
inline constexpr std::string_view kInputErrorMessage = "\r\nERROR ON INPUT FILE";
inline constexpr std::string_view kPrinterErrorMessage = "\r\nERROR ON PRINTER";
inline constexpr std::string_view kPrintedMessage = "\r\nFile successfully PRINTED.\r\n";

// Where the program's own output goes: the console messages go to
// `output_fd`, or to `error_fd` when the printer is standard output.
struct ConsoleStreams {
    int output_fd = 1;
    int error_fd = 2;
};

// Runs LSTOUT on its command line with the printer setting `prn_setting`
// (the PRN value, nullptr when unset) and returns the exit status. A broken
// pipe is made an error to report, never a signal that ends the process.
int run_lstout(int argc, const char* const* argv, const char* prn_setting,
               ConsoleStreams streams = {});

enum class PrintOutcome { printed, input_error, printer_error };

// Copies every line of `reader` to `printer`, then the closing form feed. A
// marker line becomes one form feed; any other line is printed with CR LF.
// Stops at the first input or printer failure.
PrintOutcome print_document(LineReader& reader, Printer& printer);

// Whether a line is a page-break marker: ";" then "/".
bool is_page_marker(std::string_view line);

}  // namespace lstout
