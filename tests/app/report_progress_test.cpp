// The progress figure of a daily report from the menu on row 24: its text in
// place of the printing message, drawn and sent at once when it rises, at
// most ten times a second and not within a tenth of a second of the message,
// and the rest of the screen left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/report_entry.h"
#include "app/report_progress.h"
#include "tests/support/app_fixture.h"

namespace orviks {
namespace {

using testing_support::AppFixture;
using std::chrono::milliseconds;

class ReportProgressTest : public AppFixture {
protected:
    std::chrono::steady_clock::time_point now{};
    ReportProgressLine progress_line() {
        return ReportProgressLine(app, [this] { return now; });
    }

    std::string row24() const { return text(24, 40, 31); }
};

TEST_F(ReportProgressTest, TheFigureTakesThePlaceOfTheMessageAtMostTenTimesASecond) {
    show_printing_message(app);
    ReportProgressLine line = progress_line();
    const CellScreen before = console.screen();
    EXPECT_EQ(row24(), " Printing report - Please wait ");
    const size_t presented = console.presented().size();

    struct Step {
        int after_ms;  // since the step before
        int percent;
        std::string shown;
    } steps[] = {
        {0, 0, " Printing report - Please wait "},  // too soon after the message
        {100, 0, " Printing report - 0%          "},
        {50, 7, " Printing report - 0%          "},   // too soon after the last one shown
        {60, 7, " Printing report - 7%          "},
        {30, 7, " Printing report - 7%          "},   // no rise, nothing drawn
        {20, 41, " Printing report - 7%          "},  // a rise, but 50 ms after the last one shown
        {50, 41, " Printing report - 41%         "},
        {100, 100, " Printing report - 100%        "},
    };
    size_t drawn = 0;
    std::string last = row24();
    for (const Step& step : steps) {
        now += milliseconds(step.after_ms);
        line.show(step.percent);
        EXPECT_EQ(row24(), step.shown) << step.percent << " after " << step.after_ms << " ms";
        if (row24() != last) ++drawn;
        last = row24();
    }
    // Each figure drawn was sent to the display at once, and nothing else.
    EXPECT_EQ(console.presented().size(), presented + drawn);
    EXPECT_EQ(drawn, 4u);
    EXPECT_EQ(console.screen().at(24, 40).attribute, before.at(24, 40).attribute);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (row == 24 && column >= 40 && column <= 70) continue;
            ASSERT_TRUE(console.screen().at(row, column).character == before.at(row, column).character &&
                        console.screen().at(row, column).attribute == before.at(row, column).attribute)
                << row << "," << column;
        }
    }
}

}  // namespace
}  // namespace orviks
