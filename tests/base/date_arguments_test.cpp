// Dates and months as a command's argument: the forms with slashes and the
// ISO forms, one digit or two for the month and the day, the year window of
// the four-digit years, what looks like a date, and the way back to text.
#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "base/dates.h"

namespace orviks {
namespace {

// Each row goes through read_date_argument once. The four-digit rows pin both ends of the year
// window: 1988 gives yy 88 and 2087 gives yy 87, while 1987 and 2088 are refused, since their last
// two digits already stand for 2087 and 1988.
TEST(DateArgument, ReadsEachFormAndRefusesTheRest) {
    const struct {
        const char* text;
        bool read;
        // Month, day, two-digit year, so {1, 5, 27} is 5 January 2027. Refused rows leave it
        // empty, as it is not compared there.
        CalendarDate date;
        // On a refused row this only picks the value that form starts with.
        DateForm form;
    } cases[] = {
        {"03/14/89", true, {3, 14, 89}, DateForm::slashes},
        {"3/14/89", true, {3, 14, 89}, DateForm::slashes},
        {"1/5/27", true, {1, 5, 27}, DateForm::slashes},
        {"12/31/00", true, {12, 31, 0}, DateForm::slashes},
        {"02/30/26", true, {2, 30, 26}, DateForm::slashes},  // past the month's end: the caller moves it
        {"2027-01-05", true, {1, 5, 27}, DateForm::iso},
        {"2027-1-5", true, {1, 5, 27}, DateForm::iso},
        {"1988-01-01", true, {1, 1, 88}, DateForm::iso},
        {"2087-12-31", true, {12, 31, 87}, DateForm::iso},
        {"1999-12-31", true, {12, 31, 99}, DateForm::iso},
        {"1987-12-31", false, {}, DateForm::iso},
        {"2088-01-01", false, {}, DateForm::iso},
        {"03/14/1989", false, {}, DateForm::slashes},
        {"03/14/8", false, {}, DateForm::slashes},
        {"003/14/89", false, {}, DateForm::slashes},
        {"03/014/89", false, {}, DateForm::slashes},
        {"13/01/89", false, {}, DateForm::slashes},
        {"00/10/89", false, {}, DateForm::slashes},
        {"01/00/89", false, {}, DateForm::slashes},
        {"01/32/89", false, {}, DateForm::slashes},
        {"//89", false, {}, DateForm::slashes},
        {"03-14-89", false, {}, DateForm::iso},
        {"89-03-14", false, {}, DateForm::iso},
        {"2026-03", false, {}, DateForm::iso},
        {"2026-03-14-", false, {}, DateForm::iso},
        {"2026/03/14", false, {}, DateForm::slashes},
        {"1/2026-01-05", false, {}, DateForm::slashes},
        {"03/14-89", false, {}, DateForm::slashes},
        {" 3/14/89", false, {}, DateForm::slashes},
        {"", false, {}, DateForm::slashes},
    };
    for (const auto& c : cases) {
        // No row expects 9/9/9, so a successful read that leaves the date unwritten fails the
        // comparison, and so does a refusal that writes one.
        CalendarDate date{9, 9, 9};
        // Starts as the opposite of the expected form, so a call that reads the text without
        // setting form fails. A fixed start would let the rows of that form pass unnoticed.
        DateForm form = c.form == DateForm::iso ? DateForm::slashes : DateForm::iso;
        EXPECT_EQ(read_date_argument(c.text, date, form), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(date, c.date) << c.text;
            EXPECT_EQ(form, c.form) << c.text;
        } else {
            EXPECT_EQ(date, (CalendarDate{9, 9, 9})) << c.text << ": a refused text changes nothing";
        }
    }
}

TEST(MonthArgument, ReadsEachFormAndRefusesTheRest) {
    const struct {
        const char* text;
        bool read;
        int mm, yy;
    } cases[] = {
        {"02/98", true, 2, 98},    {"2/98", true, 2, 98},     {"12/87", true, 12, 87},  {"2026-02", true, 2, 26},
        {"2026-2", true, 2, 26},   {"1988-01", true, 1, 88},  {"2087-12", true, 12, 87}, {"1987-12", false, 0, 0},
        {"2088-01", false, 0, 0},  {"13/89", false, 0, 0},    {"0/89", false, 0, 0},    {"01/8", false, 0, 0},
        {"01/1989", false, 0, 0},  {"01-89", false, 0, 0},    {"26-01", false, 0, 0},   {"2026-01-05", false, 0, 0},
        {"2026/01", false, 0, 0},  {"01/89x", false, 0, 0},   {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Zero would be a weaker mark for an unwritten value, since yy 0 is a real year, 2000.
        int mm = -1, yy = -1;
        EXPECT_EQ(read_month_argument(c.text, mm, yy), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(mm, c.mm) << c.text;
            EXPECT_EQ(yy, c.yy) << c.text;
        } else {
            EXPECT_EQ(mm, -1) << c.text;
        }
    }
}

// This is looser than reading: 13/45/89 passes though there is no month 13. One blank, letter or
// dot is enough to fail, which keeps names such as PLANS.DAT and ./2027 out.
TEST(DateArgument, WhatLooksLikeADateIsDigitsSlashesAndDashesWithADigit) {
    for (const char* text : {"03/14/89", "2026-02", "2027", "13/45/89", "-5", "1/", "0"})
        EXPECT_TRUE(looks_like_date_argument(text)) << text;
    for (const char* text : {"", "-", "--", "/", "PLANS.DAT", "03/14/89 ", "2026-02.DAT", "./2027", "1a"})
        EXPECT_FALSE(looks_like_date_argument(text)) << text;
}

TEST(DateArgument, IsWrittenBackInItsForm) {
    EXPECT_EQ(date_text_in({2, 28, 26}, DateForm::slashes), "02/28/26");
    EXPECT_EQ(date_text_in({2, 28, 26}, DateForm::iso), "2026-02-28");
    // The century follows from the two digits alone: 88 to 99 are 19xx and 0 to 87 are 20xx, so 99
    // gives 1999 and 0 gives 2000.
    EXPECT_EQ(date_text_in({12, 31, 99}, DateForm::iso), "1999-12-31");
    EXPECT_EQ(date_text_in({1, 1, 0}, DateForm::iso), "2000-01-01");
}

TEST(Today, IsTheClocksDate) {
    class StillClock : public Clock {
    public:
        // Year first, then month and day: 27, 01, 05 must come out as {1, 5, 27}. The three parts
        // differ, so a swapped pair shows.
        std::string today_yymmdd() const override { return "270105"; }
        std::string time_of_day_hhmmsshh() const override { return "00000000"; }
    };
    EXPECT_EQ(today_date(StillClock()), (CalendarDate{1, 5, 27}));
}

}  // namespace
}  // namespace orviks
