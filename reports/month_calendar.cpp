// The month calendar: a title with the month and its four-digit year, the
// weekday headings, and one ruled row of cells per week, each cell holding
// the day's number and five empty lines for notes.
//
// Every line is built 79 columns wide and sent without its trailing spaces,
// so an empty line goes out as a bare line end; the grid lines end with the
// rule in column 79 and keep their full width.
#include "reports/month_calendar.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "reports/schedule.h"

namespace orviks {

namespace {

constexpr int kLineWidth = 79;
constexpr int kTitleIndent = 32;
constexpr int kCellLinesPerRow = 5;
constexpr int kAlwaysPrintedRows = 4;
constexpr int kMostRows = 6;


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
    // Each heading is the weekday's name after one blank.
    for (int w = 1; w <= 7; ++w) {
        const std::string_view name = without_trailing_blanks(weekday_name(w));
        line.replace(11 * w - 8, name.size(), name);
    }
    return line;
}

std::string title_line(int mm, int yy) {
    return std::string(kTitleIndent, ' ') + std::string(month_name(mm)) + " " + std::to_string(full_year(yy));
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

ReportOutcome print_month_calendar(int mm, int yy, LineSink& sink) {
    bool sent = true;
    for (const std::string& line : calendar_lines(mm, yy)) {
        sent = sink.write_line(without_trailing_blanks(line));
        if (!sent) break;
    }
    sent = sent && sink.page_eject() && sink.write_line("");
    ReportOutcome outcome;
    if (!sent) {
        outcome.kind = ReportOutcome::Kind::printer_failed;
        outcome.message = "the calendar could not be sent";
    }
    return outcome;
}

}  // namespace orviks
