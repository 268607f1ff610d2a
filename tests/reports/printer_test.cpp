// Tests of the printer destinations chosen by PRN: the default file, a named
// file, standard output, a command, and the failures of each.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "print_test_support.h"
#include "reports/printer.h"

namespace orviks {
namespace {

using namespace print_testing;

// Prints the lines with a page eject after them; the close's result and
// error come back.
struct PrintResult {
    bool opened = false;
    bool closed = false;
    std::string error;
};

PrintResult print_lines(PrinterUse use, std::initializer_list<std::string_view> lines,
                        const std::string& data_file = "") {
    PrintResult result;
    std::unique_ptr<Printer> printer = Printer::open(use, data_file, result.error);
    if (!printer) return result;
    result.opened = true;
    for (std::string_view line : lines) printer->write_line(line);
    printer->page_eject();
    result.closed = printer->close(result.error);
    return result;
}

class PrinterTest : public ::testing::Test {
protected:
    ScopedWorkDirectory directory;
};

TEST_F(PrinterTest, UnsetOrEmptyPrnAppendsToPrnTxtInTheCurrentDirectory) {
    {
        ScopedEnvironment prn("PRN", std::nullopt);
        PrintResult first = print_lines(PrinterUse::full_screen, {"first", ""});
        EXPECT_TRUE(first.closed) << first.error;
    }
    {
        ScopedEnvironment prn("PRN", "");
        PrintResult second = print_lines(PrinterUse::batch, {"second"});
        EXPECT_TRUE(second.closed) << second.error;
    }
    EXPECT_EQ(read_file("PRN.TXT"), "first\r\n\r\n\fsecond\r\n\f");
}

TEST_F(PrinterTest, ANamedFileIsAppendedToNeverTruncated) {
    write_file("printout", "earlier\r\n");
    ScopedEnvironment prn("PRN", (directory.path() / "printout").string());
    {
        std::string error;
        std::unique_ptr<Printer> printer = Printer::open(PrinterUse::full_screen, "", error);
        ASSERT_TRUE(printer) << error;
        EXPECT_TRUE(printer->write_line("title"));
        EXPECT_TRUE(printer->write_line_after_page_eject("next page"));
        EXPECT_TRUE(printer->close(error)) << error;
    }
    EXPECT_EQ(read_file("printout"), "earlier\r\ntitle\r\n\fnext page\r\n");
    EXPECT_FALSE(std::filesystem::exists("PRN.TXT"));
}

TEST_F(PrinterTest, ManyLinesArriveWhole) {
    ScopedEnvironment prn("PRN", "big");
    std::string line(79, 'x');
    std::string error;
    {
        std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
        ASSERT_TRUE(printer) << error;
        for (int i = 0; i < 2000; ++i) ASSERT_TRUE(printer->write_line(line));
        ASSERT_TRUE(printer->close(error)) << error;
    }
    EXPECT_EQ(read_file("big").size(), 2000u * 81u);
}

TEST_F(PrinterTest, AnUnwritablePathIsAnErrorNamingIt) {
    const std::string missing_directory = (directory.path() / "no-such-dir" / "printer").string();
    for (const std::string& path : {missing_directory, directory.path().string()}) {
        ScopedEnvironment prn("PRN", path);
        PrintResult result = print_lines(PrinterUse::batch, {"line"});
        EXPECT_FALSE(result.opened) << path;
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    }
}

TEST_F(PrinterTest, AWriteThatFailsIsReportedAtTheClose) {
    ScopedEnvironment prn("PRN", "/dev/full");
    PrintResult result = print_lines(PrinterUse::batch, {"line"});
    ASSERT_TRUE(result.opened) << result.error;
    EXPECT_FALSE(result.closed);
    EXPECT_NE(result.error.find("/dev/full"), std::string::npos) << result.error;
}

TEST_F(PrinterTest, DashIsStandardOutputInBatchUse) {
    ScopedEnvironment prn("PRN", "-");
    CapturedStandardOutput output(directory.path() / "stdout");
    PrintResult result = print_lines(PrinterUse::batch, {"to standard output"});
    EXPECT_TRUE(result.closed) << result.error;
    EXPECT_EQ(output.text(), "to standard output\r\n\f");
}

TEST_F(PrinterTest, DashIsRefusedInTheFullScreenProgram) {
    ScopedEnvironment prn("PRN", "-");
    CapturedStandardOutput output(directory.path() / "stdout");
    PrintResult result = print_lines(PrinterUse::full_screen, {"never shown"});
    EXPECT_FALSE(result.opened);
    EXPECT_NE(result.error.find("\"-\""), std::string::npos) << result.error;
    EXPECT_EQ(output.text(), "");
}

TEST_F(PrinterTest, APipeFeedsTheCommandsStandardInput) {
    ScopedEnvironment prn("PRN", "|cat > piped; echo done >> piped");
    PrintResult result = print_lines(PrinterUse::full_screen, {"one", "two"});
    EXPECT_TRUE(result.closed) << result.error;
    // close() waited for the command: its last step is already there.
    EXPECT_EQ(read_file("piped"), "one\r\ntwo\r\n\fdone\n");
}

TEST_F(PrinterTest, ACommandsOwnOutputIsDiscardedOnlyInTheFullScreenProgram) {
    ScopedEnvironment prn("PRN", "|cat");
    {
        CapturedStandardOutput output(directory.path() / "stdout");
        PrintResult result = print_lines(PrinterUse::full_screen, {"hidden"});
        EXPECT_TRUE(result.closed) << result.error;
        EXPECT_EQ(output.text(), "");
    }
    {
        CapturedStandardOutput output(directory.path() / "stdout");
        PrintResult result = print_lines(PrinterUse::batch, {"shown"});
        EXPECT_TRUE(result.closed) << result.error;
        EXPECT_EQ(output.text(), "shown\r\n\f");
    }
}

TEST_F(PrinterTest, ACommandThatExitsWithAFailureIsAPrinterFailure) {
    ScopedEnvironment prn("PRN", "|cat > /dev/null; exit 3");
    PrintResult result = print_lines(PrinterUse::batch, {"line"});
    ASSERT_TRUE(result.opened) << result.error;
    EXPECT_FALSE(result.closed);
    EXPECT_NE(result.error.find("|cat > /dev/null; exit 3"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("status 3"), std::string::npos) << result.error;
}

TEST_F(PrinterTest, ACommandThatCannotRunIsAPrinterFailure) {
    ScopedEnvironment prn("PRN", "|no-such-printer-command-here");
    PrintResult result = print_lines(PrinterUse::full_screen, {"line"});
    EXPECT_FALSE(result.opened && result.closed);
    EXPECT_FALSE(result.error.empty());
}

TEST_F(PrinterTest, ABarBarWithoutACommandIsRefused) {
    ScopedEnvironment prn("PRN", "| ");
    PrintResult result = print_lines(PrinterUse::batch, {"line"});
    EXPECT_FALSE(result.opened);
    EXPECT_NE(result.error.find("no command"), std::string::npos) << result.error;
}

TEST_F(PrinterTest, ACommandThatStopsReadingIsAFailureNotTheEndOfTheProgram) {
    // The command reads ten bytes and exits successfully; far more than a
    // pipe holds is written after it, so the writes meet a broken pipe.
    ScopedEnvironment prn("PRN", "|head -c 10 > /dev/null");
    std::string error;
    std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
    ASSERT_TRUE(printer) << error;
    const std::string line(200, 'x');
    bool all_written = true;
    for (int i = 0; i < 5000 && all_written; ++i) all_written = printer->write_line(line);
    EXPECT_FALSE(all_written);
    EXPECT_FALSE(printer->close(error));
    EXPECT_NE(error.find("stopped reading"), std::string::npos) << error;

    // No SIGPIPE is left pending or blocked behind.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGPIPE));
}

TEST_F(PrinterTest, AClosedPrinterGivesTheSameAnswerAgain) {
    ScopedEnvironment prn("PRN", "|exit 1");
    std::string error;
    std::unique_ptr<Printer> printer = Printer::open(PrinterUse::batch, "", error);
    ASSERT_TRUE(printer) << error;
    EXPECT_FALSE(printer->close(error));
    std::string again;
    EXPECT_FALSE(printer->close(again));
    EXPECT_EQ(again, error);
    EXPECT_FALSE(printer->write_line("after the close"));
}

TEST(TrailingSpaces, AreCutFromTheEndOnly) {
    EXPECT_EQ(without_trailing_spaces("  a b  "), "  a b");
    EXPECT_EQ(without_trailing_spaces("     "), "");
    EXPECT_EQ(without_trailing_spaces(""), "");
    EXPECT_EQ(without_trailing_spaces("|"), "|");
}

}  // namespace
}  // namespace orviks
