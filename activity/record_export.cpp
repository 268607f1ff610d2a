// Export of the data file into a record file: every record checked as an
// import would check it, written as every export writes (output_file.h).
#include <memory>

#include "activity/output_file.h"
#include "activity/record_file.h"
#include "activity/store.h"
#include "activity/store_name.h"
#include "base/write_signals.h"

namespace orviks {

namespace {

// How streaming the records ended.
struct Streamed {
    FileStatus status;        // of reading the data file
    std::string problem;      // a record an import would refuse
    int write_error = 0;      // of writing the output
    size_t count = 0;

    bool ok() const { return status.ok() && problem.empty() && write_error == 0; }
};

// Streams every record of the open data file into `fd`, buffered, checking
// each one first.
Streamed stream_records(ActivityStore& data, int fd) {
    Streamed streamed;
    std::string buffer;
    buffer.reserve(ActivityRecord::kSize * 512);
    streamed.status = data.for_each_record([&](const ActivityRecord& record) {
        streamed.problem = check_record(record, streamed.count + 1);
        if (!streamed.problem.empty()) return false;
        buffer.append(record.bytes(), ActivityRecord::kSize);
        ++streamed.count;
        if (buffer.size() < ActivityRecord::kSize * 512) return true;
        const bool written = write_all_bytes(fd, buffer.data(), buffer.size(), streamed.write_error);
        buffer.clear();
        return written;
    });
    if (streamed.status.ok() && streamed.problem.empty() && streamed.write_error == 0)
        write_all_bytes(fd, buffer.data(), buffer.size(), streamed.write_error);
    return streamed;
}

// The message for a stream that did not end well.
std::string stream_failure(const Streamed& streamed, const std::string& output, const std::string& data_file) {
    if (!streamed.status.ok()) return describe_failure(data_file, streamed.status);
    if (!streamed.problem.empty())
        return display_name(data_file) + ": " + streamed.problem + " (an import would refuse it); nothing exported";
    return output + ": cannot be written: " + system_error_text(streamed.write_error);
}

TransferResult failed(const std::string& message) {
    TransferResult result;
    result.message = message;
    return result;
}

}  // namespace

TransferResult export_record_file(const std::string& record_file, const std::string& data_file) {
    if (record_file.empty()) return failed("the record file name is empty; nothing exported");
    OutputFile output(record_file, data_file);
    std::string message;
    if (!output.prepare(message)) return failed(message);

    const std::unique_ptr<ActivityStore> data = make_store(data_file);
    const FileStatus opened = data->open(data_file, OpenMode::read_only);
    if (!opened.ok()) return failed(describe_failure(data_file, opened));
    const WriteSignalsAsErrors write_signals_as_errors;
    if (!output.open(message)) return failed(message);
    const Streamed streamed = stream_records(*data, output.fd());
    if (!streamed.ok()) return failed(stream_failure(streamed, output.shown_name(), data_file));
    if (!output.commit(message)) return failed(message);
    data->close();
    TransferResult result;
    result.ok = true;
    result.record_count = streamed.count;
    return result;
}

}  // namespace orviks
