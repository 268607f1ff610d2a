// ORVRP1, the daily activity report: corrects the report date, reads every
// activity of the data file (opened for reading only, never created), selects
// and sorts the entries in memory, and prints them. The whole file is read
// before anything is printed, so a data file failure prints nothing; every
// failure ends the call and is handed back to the caller. A termination
// request stops the reading and the printing: the call then says it was
// interrupted.
#include <memory>
#include <string>

#include "activity/data_file.h"
#include "base/termination.h"
#include "reports/daily_printout.h"
#include "reports/daily_selection.h"
#include "reports/printer.h"
#include "reports/report_outcome.h"
#include "reports/schedule.h"

namespace orviks {

namespace {

ReportOutcome data_file_failure(const std::string& file_name, const std::string& operation,
                                const FileStatus& status) {
    ReportOutcome outcome;
    outcome.kind = termination_requested() ? ReportOutcome::Kind::interrupted : ReportOutcome::Kind::data_file_failed;
    outcome.message = file_name + ": " + operation + " failed (status " + std::string(status.code, 2) + ")";
    if (!status.detail.empty()) outcome.message += ": " + status.detail;
    return outcome;
}

ReportOutcome printer_failure(std::string message) {
    ReportOutcome outcome;
    outcome.kind = termination_requested() ? ReportOutcome::Kind::interrupted : ReportOutcome::Kind::printer_failed;
    outcome.message = std::move(message);
    return outcome;
}

// The printer as a line sink. Lines are gathered into blocks of about 64 KB,
// each handed to the printer as one "line" made of the gathered lines joined
// by CR LF (the printer adds the last CR LF), with the form feeds in their
// places: the same bytes, with the printer's work per write done once a
// block instead of once a line.
class PrinterSink : public LineSink {
public:
    explicit PrinterSink(Printer& printer) : printer_(printer) { block_.reserve(kBlockSize + 256); }

    bool write_line(std::string_view line) override {
        block_.append(line).append("\r\n");
        return block_.size() < kBlockSize || flush();
    }
    bool page_eject() override {
        block_ += '\f';
        return true;
    }

    // Sends what is gathered: the lines, then any form feeds after the last.
    bool flush() {
        const size_t lines_end = block_.rfind("\r\n");
        bool sent = true;
        if (lines_end != std::string::npos) sent = printer_.write_line(std::string_view(block_).substr(0, lines_end));
        for (size_t i = lines_end == std::string::npos ? 0 : lines_end + 2; sent && i < block_.size(); ++i)
            sent = printer_.page_eject();
        block_.clear();
        return sent;
    }

private:
    static constexpr size_t kBlockSize = 64 * 1024;
    Printer& printer_;
    std::string block_;
};

}  // namespace

ReportOutcome ORVRP1(char (&report_date)[8], const std::string& file_name, PrinterUse use) {
    correct_report_date(report_date);
    CalendarDate date;
    if (!parse_report_date(report_date, date))
        return printer_failure("no report printed: \"" + std::string(report_date, sizeof report_date) +
                               "\" is not a date MM/DD/YY");

    DailySelector selector(date);
    {
        DataFile file;
        FileStatus status = file.open(file_name, OpenMode::read_only);
        if (!status.ok()) return data_file_failure(file_name, "open for reading", status);
        status = file.for_each_record([&selector](const ActivityRecord& record) {
            if (termination_requested()) return false;
            selector.add(record);
            return true;
        });
        if (status.failed()) return data_file_failure(file_name, "read", status);
        status = file.close();
        if (status.failed()) return data_file_failure(file_name, "close", status);
    }
    if (termination_requested()) return printer_failure("no report printed: " + std::string(kPrintingInterrupted));
    const DailySelection selection = selector.take_sorted();

    std::string error;
    std::unique_ptr<Printer> printer = Printer::open(use, file_name, error);
    if (!printer) return printer_failure(error);
    PrinterSink sink(*printer);
    const bool sent = print_daily_report(selection, date, sink) && sink.flush();
    if (!printer->close(error)) return printer_failure(error);
    if (!sent) return printer_failure("printer \"" + printer->name() + "\": the report could not be sent");
    return {};
}

}  // namespace orviks
