// ORVCAL, the month calendar: a title with the month and its four-digit
// year, the weekday headings, and one ruled row of cells per week, each cell
// holding the day's number and five empty lines for notes.
//
// Every line is built 79 columns wide and sent without its trailing spaces,
// so an empty line goes out as a bare line end; the grid lines end with the
// rule in column 79 and keep their full width.
#include <memory>
#include <string>
#include <vector>

#include "base/termination.h"
#include "reports/calendar.h"
#include "reports/printer.h"
#include "reports/report_outcome.h"
#include "reports/schedule.h"

namespace orviks {

namespace {

constexpr int kLineWidth = 79;
constexpr int kTitleIndent = 32;
constexpr int kCellLinesPerRow = 5;
constexpr int kAlwaysPrintedRows = 4;
constexpr int kMostRows = 6;

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
constexpr const char* kWeekdayHeadings[7] = {" Sunday",   " Monday", " Tuesday", " Wednesday",
                                             " Thursday", " Friday", " Saturday"};

// Column (1-based) of the vertical rule before weekday w (1-7); the rule
// after Saturday is in column 79.
int rule_column(int w) { return 11 * w - 9; }

// A line of the grid with its eight vertical rules and blank cells.
std::string cell_line() {
    std::string line(kLineWidth, ' ');
    for (int w = 1; w <= 8; ++w) line[rule_column(w) - 1] = '|';
    return line;
}

std::string rule_line() {
    std::string line(kLineWidth, '-');
    line[0] = ' ';
    for (int w = 1; w <= 8; ++w) line[rule_column(w) - 1] = '+';
    line[rule_column(1) - 1] = '|';
    line[rule_column(8) - 1] = '|';
    return line;
}

std::string heading_line() {
    std::string line = cell_line();
    for (int w = 1; w <= 7; ++w) {
        std::string heading = kWeekdayHeadings[w - 1];
        line.replace(11 * w - 9, heading.size(), heading);
    }
    return line;
}

std::string title_line(int mm, int yy) {
    return std::string(kTitleIndent, ' ') + kMonthNames[mm - 1] + " " + std::to_string(full_year(yy));
}

// The number line of one week row, starting with day d; d comes back as the
// first day of the next row.
std::string number_line(const MonthTable& table, int& d) {
    std::string line = cell_line();
    while (d <= table.days) {
        int w = table.weekday[d];
        int column = 11 * w - 7;
        line[column - 1] = d < 10 ? ' ' : static_cast<char>('0' + d / 10);
        line[column] = static_cast<char>('0' + d % 10);
        ++d;
        if (w == kSaturday) break;
    }
    return line;
}

// The calendar's lines, in print order, before the closing page eject.
std::vector<std::string> calendar_lines(int mm, int yy) {
    const MonthTable table = build_month_table(mm, yy);
    const std::string rule = rule_line();
    const std::string cells = cell_line();
    std::vector<std::string> lines = {"", title_line(mm, yy), "", rule, heading_line(), rule};
    int d = 1;
    for (int row = 1; row <= kMostRows; ++row) {
        if (row > kAlwaysPrintedRows && d > table.days) break;
        lines.push_back(number_line(table, d));
        for (int i = 0; i < kCellLinesPerRow; ++i) lines.push_back(cells);
        lines.push_back(rule);
    }
    return lines;
}

}  // namespace

ReportOutcome ORVCAL(const char (&report_month)[5], PrinterUse use, const std::string& open_data_file) {
    ReportOutcome outcome;
    int mm = 0;
    int yy = 0;
    if (!parse_report_month(report_month, mm, yy)) {
        outcome.kind = ReportOutcome::Kind::printer_failed;
        outcome.message = "no calendar printed: \"" + std::string(report_month, 5) + "\" is not a month MM/YY";
        return outcome;
    }
    const std::vector<std::string> lines = calendar_lines(mm, yy);

    std::string error;
    std::unique_ptr<Printer> printer = Printer::open(use, open_data_file, error);
    if (printer) {
        for (const std::string& line : lines) {
            if (!printer->write_line(without_trailing_spaces(line))) break;
        }
        printer->write_line_after_page_eject("");
        if (printer->close(error)) return outcome;
    }
    outcome.kind = termination_requested() ? ReportOutcome::Kind::interrupted : ReportOutcome::Kind::printer_failed;
    outcome.message = error;
    return outcome;
}

}  // namespace orviks
