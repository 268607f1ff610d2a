// Record files: consecutive 178-byte activity records exactly in the record
// layout, with nothing between them. They are what --import reads into a
// data file and --export writes out of one, to move, back up and script
// against the activities.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "activity/activity_record.h"

namespace orviks {

// The records of a record file, or why it cannot be imported.
struct RecordFileCheck {
    bool ok = false;
    std::vector<ActivityRecord> records;  // every record, in file order, when ok
    std::string problem;                  // the size, or the record number (from 1) and key
};

// Splits the bytes into records and refuses the whole file when its size is
// not a multiple of 178, a record_key is not eight digits, a digit field
// (priority, the hours and minutes of time to complete and of the
// appointment, day of month, reminder days, money) holds anything but digits
// and blanks, or a record_key comes twice. The first fault in file order is
// reported.
RecordFileCheck check_record_file(std::string_view bytes);

// A key as a message shows it: printable ASCII as it is, other bytes as \xNN.
std::string printable_key(std::string_view key);

// The outcome of an import or an export.
struct TransferResult {
    bool ok = false;
    size_t record_count = 0;
    std::string message;  // on failure: the file concerned, a colon and what went wrong
};

// Adds every record of `record_file` ("-" is standard input) to `data_file`
// in one transaction: all of them or, when any is refused, none. A data file
// that did not exist is created only by an import that succeeds.
TransferResult import_record_file(const std::string& record_file, const std::string& data_file);

// Writes every record of `data_file` in record_key order to `record_file`:
// "-" is standard output; a regular or new file gets a new file beside it
// that is renamed over it when complete (a symbolic link is followed to its
// file); anything else (a pipe, a device) is written straight into. A
// record_file that is the data file itself is refused.
TransferResult export_record_file(const std::string& record_file, const std::string& data_file);

}  // namespace orviks
