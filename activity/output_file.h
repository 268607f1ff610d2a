// The file an export writes, written so that an interrupted export never
// leaves half a file: "-" is standard output; a regular file, or a new one,
// gets a locked new file beside it that is renamed over it only when
// complete, keeping the owner, group and mode of the file it replaces where
// that is permitted (a symbolic link is followed to its file where the
// kernel's link protection would follow it); anything else (a pipe, a
// device) is written straight into. The data file itself and the files
// SQLite keeps beside it are refused, whatever name reaches them, as is a
// link to nothing. The record export and the calendar export both write
// this way.
#pragma once

#include <memory>
#include <string>

#include "activity/export_target.h"
#include "activity/posix_file.h"
#include "activity/temporary_file.h"

namespace orviks {

class OutputFile {
public:
    // `name` as given on the command line; `data_file` the data file that it
    // may not reach.
    OutputFile(std::string name, std::string data_file);
    ~OutputFile();  // a new file not committed is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Finds what the name reaches and refuses the data file and its
    // companions: false with `message` ("NAME: what stands in the way").
    bool prepare(std::string& message);
    // Opens what the output is written into (after prepare): the new file
    // beside the target, the pipe or the device, or standard output.
    bool open(std::string& message);
    int fd() const;
    bool is_standard_output() const { return name_ == "-"; }
    // The name for messages: the name as given, or "standard output".
    std::string shown_name() const;
    // Completes the output once everything is written: the new file synced
    // and renamed over the target, or the pipe or device closed.
    bool commit(std::string& message);

private:
    bool written_by_rename() const;

    std::string name_;
    std::string data_file_;
    ExportTarget target_;
    FileDescriptor straight_;  // a pipe or device, opened for writing
    std::unique_ptr<LockedTemporary> temporary_;
};

}  // namespace orviks
