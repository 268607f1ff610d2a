// A failure that ends the screen program: a data file operation whose status
// is fatal (first character '3' or above) where the program cannot go on:
// opening, closing or reading the file (a failed write is shown on row 24
// instead, and the user chooses). It is thrown to the top of the program,
// which unwinds (closing the data file), restores the terminal, reports it
// on standard error naming the file and the operation, and exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

#include "activity/store.h"

namespace orviks {

struct FatalFileError : std::runtime_error {
    FatalFileError(const std::string& file_name, const std::string& operation,
                   const FileStatus& status)
        : std::runtime_error(describe_fatal_failure(file_name, operation, status)) {}
    FatalFileError(const std::string& file_name, const std::string& what)
        : std::runtime_error(file_name + ": " + what) {}
    // A report whose own message already names the file.
    explicit FatalFileError(const std::string& message) : std::runtime_error(message) {}
};

// Throws FatalFileError when the status is fatal; hands back the others.
inline const FileStatus& check_file_status(const FileStatus& status, const std::string& file_name,
                                           const std::string& operation) {
    if (status.failed()) throw FatalFileError(file_name, operation, status);
    return status;
}

}  // namespace orviks
