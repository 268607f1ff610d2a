// The printer error of the report menu says why: the reason stands on row 24
// beside " Printer error - Press return ", from column 42 to the end of the
// message row, cut to its 38 places, while the program waits for the key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/menus.h"
#include "app/screen_operations.h"
#include "tests/support/app_fixture.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using print_testing::ScopedEnvironment;

constexpr const char* kPrinterError = " Printer error - Press return ";

class PrinterErrorReasonTest : public testing_support::AppFixture {
protected:
    // Runs the report menu: the chosen report with the date or month offered,
    // a key for the printer error, and Esc. Row 24 from column 2, as it stood
    // when the printer error waited for its key; nothing when it never did.
    std::optional<std::string> row24_at_the_printer_error(const std::string& prn, bool calendar = false) {
        ScopedEnvironment printer("PRN", prn);
        moments.clear();
        show_header(app);
        // The bar starts on the report chosen; its entry takes the date (three
        // fields) or the month (two) as offered.
        app.report_menu_start = calendar ? 2 : 1;
        console.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
        if (!calendar) console.key(keys::kEnter);
        console.key(keys::kEnter).key(keys::kEsc);
        run_report_menu(app);
        for (const testing_support::KeyMoment& moment : moments)
            if (moment.text(24, 2, 30) == kPrinterError) return moment.text(24, 2, 78);
        return std::nullopt;
    }
};

// The message row as it must read: the printer error in its 40 places, then
// the reason in 38.
std::string row24(const std::string& reason) {
    std::string row = kPrinterError;
    row.resize(40, ' ');
    row += reason;
    row.resize(78, ' ');
    return row;
}

TEST_F(PrinterErrorReasonTest, ShowsWhyThePrinterFailed) {
    const struct {
        std::string prn;
        std::string reason;
    } cases[] = {
        {"no/PRN.TXT", "no/PRN.TXT: No such file or directory"},
        {"|exit 1", "the command exited with status 1"},
        {"|cat > /dev/null; exit 3", "the command exited with status 3"},
        {"|no-such-lp -d office", "no-such-lp: not found"},
        {"-", "-: standard output is the screen"},
        // A long reason is cut at the end of the row; a name in UTF-8 shows
        // its letters in the screen's code page.
        {"a-printer-directory-that-is-missing/PRN.TXT", "a-printer-directory-that-is-missing/PR"},
        {"gone/Caf\xC3\xA9.txt", "gone/Caf\x82.txt: No such file or directory"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> shown = row24_at_the_printer_error(c.prn);
        ASSERT_TRUE(shown) << c.prn << ": no printer error";
        EXPECT_EQ(*shown, row24(c.reason)) << c.prn;
        EXPECT_EQ(console.keys_left(), 0u) << c.prn;
    }
}

TEST_F(PrinterErrorReasonTest, TheCalendarSaysWhyToo) {
    EXPECT_EQ(row24_at_the_printer_error("|exit 2", true), row24("the command exited with status 2"));
    EXPECT_EQ(row24_at_the_printer_error("no-dir/x", true), row24("no-dir/x: No such file or directory"));
}

}  // namespace
}  // namespace orviks
