// Record files: consecutive 178-byte activity records exactly in the record
// layout, with nothing between them. They are what --import reads into a
// data file and --export writes out of one, to move, back up and script
// against the activities.
#pragma once

#include <cstddef>
#include <string>

#include "activity/activity_record.h"
#include "activity/record_check.h"

namespace orviks {

// The outcome of an import or an export.
struct TransferResult {
    bool ok = false;
    size_t record_count = 0;
    std::string message;  // on failure: the file concerned, a colon and what went wrong
};

// Adds every record of `record_file` ("-" is standard input) to `data_file`
// in one transaction: all of them or, when any is refused, none. Each
// record is checked (check_record) as it is read and the import stops at
// the first one refused; a regular file whose size is not a multiple of 178
// is refused before anything is read, and a record_key already in the data
// file or twice in the record file refuses the import too. A data file that
// did not exist is created only by an import that succeeds.
TransferResult import_record_file(const std::string& record_file, const std::string& data_file);

// The same from an open descriptor (a file, a pipe, a memfd), named
// `shown_name` in the messages; the descriptor is left open.
TransferResult import_records_from(int fd, const std::string& shown_name, const std::string& data_file);

// Writes every record of `data_file` in record_key order to `record_file`,
// after checking each as an import would (a record an import would refuse
// stops the export, naming it): "-" is standard output; a regular or new
// file gets a locked new file beside it that is renamed over it when
// complete, keeping its owner, group and mode where that is permitted (a
// symbolic link is followed to its file where the kernel's link protection
// would follow it); anything else (a pipe, a device) is written straight
// into. The data file itself and the files SQLite keeps beside it are
// refused, whatever name reaches them, as is a link to nothing.
TransferResult export_record_file(const std::string& record_file, const std::string& data_file);

}  // namespace orviks
