// Tests of LSTOUT's line reader and document copy in memory: where lines end,
// how long lines are cut, what a read failure does, and a copy that stops at
// the first input or printer failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "docprint/line_reader.h"
#include "docprint/lstout.h"
#include "docprint/printer_destination.h"

namespace lstout {
namespace {

// Hands out a text in pieces of at most `piece` bytes, then the end of the
// input, or a read failure when `fails_at_end` is set. Counts its reads.
class MemorySource : public ByteSource {
public:
    MemorySource(std::string text, std::size_t piece, bool fails_at_end = false)
        : text_(std::move(text)), piece_(piece), fails_at_end_(fails_at_end) {}
    // Follows the ByteSource convention seen here: a positive count of bytes, 0 at the end, -1 on
    // failure. With "one\r\ntwo" and pieces of 3 the reads give 3, 3 and 2 bytes, then 0. Once the
    // text is used up position_ stays put, so each later read gives the same end or failure again.
    long read_some(char* buffer, std::size_t capacity) override {
        ++reads;
        std::size_t count = std::min({capacity, piece_, text_.size() - position_});
        if (count == 0) return fails_at_end_ ? -1 : 0;
        std::copy_n(text_.data() + position_, count, buffer);
        position_ += count;
        return static_cast<long>(count);
    }
    // How much of the text has been handed out, which lets a test see how early a copy stopped
    // reading.
    std::size_t position() const { return position_; }
    int reads = 0;

private:
    std::string text_;
    std::size_t piece_;
    bool fails_at_end_;
    std::size_t position_ = 0;
};

// Collects lines until the reader returns another status and passes that status out through last,
// so that callers can tell the end of the input from a failure. Each line is copied into its own
// string before the next read_line().
std::vector<std::string> read_all_lines(ByteSource& source, LineStatus& last) {
    LineReader reader(source);
    std::vector<std::string> lines;
    while ((last = reader.read_line()) == LineStatus::line) lines.emplace_back(reader.line());
    return lines;
}

struct LineCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

// 80 characters is the longest line kept. Defined before the table because objects in one file are
// initialised in the order of their definition, and the table copies it.
const std::string k80(80, 'x');

// CR, LF and CR LF each end a line, but LF CR is two endings: "a\n\rb" has an empty line in the
// middle. A CR as the very last byte ends the line before it and begins no new one, so "\r\r"
// gives one empty line and "\r" none. The row with a NUL passes explicit lengths, since a plain
// literal would stop at that byte.
const LineCase kLineCases[] = {
    {"empty input", "", {}},
    {"unterminated last line", "one\r\ntwo", {"one", "two"}},
    {"carriage return and line feed", "one\r\ntwo\r\n", {"one", "two"}},
    {"bare line feeds", "one\ntwo\n", {"one", "two"}},
    {"lone carriage return keeps the next byte", "one\rtwo\r\n", {"one", "two"}},
    {"two carriage returns make an empty line", "a\r\rb", {"a", "", "b"}},
    {"line feed then carriage return", "a\n\rb", {"a", "", "b"}},
    {"empty lines of either ending", "\r\n\n\r\nz", {"", "", "", "z"}},
    {"lone carriage return at the end ends the input", "one\r\n\r", {"one"}},
    {"only a carriage return", "\r", {}},
    {"two carriage returns at the end", "\r\r", {""}},
    {"carriage return after characters at the end", "one\r\ntwo\r", {"one", "two"}},
    {"line feed alone", "\n", {""}},
    {"NUL and form feed bytes are characters", std::string("a\0b\fc\n", 6), {std::string("a\0b\fc", 5)}},
    {"exactly 80 characters", k80 + "\r\n", {k80}},
    {"81 characters cut to 80", k80 + "y\r\nnext", {k80, "next"}},
    {"a long line cut, the next kept", std::string(300, 'q') + "\nz\n", {std::string(80, 'q'), "z"}},
    {"a long line ending in a lone carriage return", std::string(100, 'q') + "\rz", {std::string(80, 'q'), "z"}},
};

TEST(LineReader, EndsAndCutsLinesWhateverTheReadSizes) {
    for (const LineCase& c : kLineCases) {
        // Small pieces split CR from LF between two reads: in pieces of 2, "one\r\n" arrives as
        // "on", "e\r", "\n". The longest input is 303 bytes, so 4096 delivers each one whole.
        for (std::size_t piece : {1, 2, 3, 7, 4096}) {
            MemorySource source(c.input, piece);
            LineStatus last;
            EXPECT_EQ(read_all_lines(source, last), c.lines) << c.name << ", pieces of " << piece;
            EXPECT_EQ(last, LineStatus::end_of_input) << c.name;
        }
    }
}

TEST(LineReader, ReadFailureIsNeverTheEndOfInput) {
    // "one\r" yields nothing here although the same bytes before a normal end yield "one": the
    // line is not handed out while the byte after its CR could not be read. A partial line is
    // dropped too, so a damaged input cannot pass for a complete one.
    struct FailCase {
        const char* name;
        std::string before_failure;
        std::vector<std::string> lines;
    } cases[] = {
        {"failure at the start", "", {}},
        {"failure inside a line loses the partial line", "one\ntw", {"one"}},
        {"failure right after a carriage return", "one\r", {}},
        {"failure after a complete line", "one\r\ntwo\n", {"one", "two"}},
    };
    for (const FailCase& c : cases) {
        MemorySource source(c.before_failure, 2, true);
        LineReader reader(source);
        std::vector<std::string> lines;
        LineStatus status;
        while ((status = reader.read_line()) == LineStatus::line) lines.emplace_back(reader.line());
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(status, LineStatus::read_error) << c.name;
        // The failure must stick, so that a caller who asks again does not take it for an end or a
        // new line.
        EXPECT_EQ(reader.read_line(), LineStatus::read_error) << c.name << ": stays failed";
    }
}

TEST(LineReader, EndOfInputIsFinal) {
    // A source that has more after reporting its end (a terminal after
    // Ctrl+D, say) is not read again.
    class Resumes : public ByteSource {
    public:
        // The first read reports the end and later ones deliver an x each. A reader that tried
        // again would get characters with no line ending among them.
        long read_some(char* buffer, std::size_t) override {
            buffer[0] = 'x';
            return reads++ == 0 ? 0 : 1;
        }
        int reads = 0;
    } source;
    LineReader reader(source);
    EXPECT_EQ(reader.read_line(), LineStatus::end_of_input);
    EXPECT_EQ(reader.read_line(), LineStatus::end_of_input);
    // The second read_line() must answer from remembered state; a count of 2 would mean that it
    // asked the source again.
    EXPECT_EQ(source.reads, 1);
}

// A printer on a scratch file, read back after the copy.
class PrintDocument : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the name, so the file is removed both before and after each of them.
        path_ = std::filesystem::path(::testing::TempDir()) /
                ("lstout_print_" + std::to_string(::getpid()) + ".txt");
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    // Binary mode keeps CR LF and form feeds as written. A file that does not exist reads as
    // empty. The tests call this after finish().
    std::string printed() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path path_;
};

TEST_F(PrintDocument, MarkersBecomeFormFeedsAndTheDocumentEndsWithOne) {
    // The ";/" line becomes a bare form feed: its remaining text is dropped and no CR LF follows.
    // ";x", "/;" and ";" only resemble the marker and are printed as text. The unterminated "last"
    // gains a CR LF before the closing form feed.
    MemorySource source(";/ page one\r\n;x\r\n/;\r\n;\r\nlast", 4096);
    LineReader reader(source);
    auto printer = Printer::open(path_.c_str(), -1);
    ASSERT_TRUE(printer);
    EXPECT_EQ(print_document(reader, *printer), PrintOutcome::printed);
    ASSERT_TRUE(printer->finish());
    EXPECT_EQ(printed(), "\f;x\r\n/;\r\n;\r\nlast\r\n\f");
}

TEST_F(PrintDocument, ReadFailureKeepsWhatWasPrintedAndAddsNoFormFeed) {
    // The two complete lines reach the printer and "thr" is lost with the failed read. The missing
    // form feed at the end tells this outcome from a finished document.
    MemorySource source("one\r\ntwo\r\nthr", 3, true);
    LineReader reader(source);
    auto printer = Printer::open(path_.c_str(), -1);
    ASSERT_TRUE(printer);
    EXPECT_EQ(print_document(reader, *printer), PrintOutcome::input_error);
    ASSERT_TRUE(printer->finish());
    EXPECT_EQ(printed(), "one\r\ntwo\r\n");
}

TEST_F(PrintDocument, StopsReadingWhenThePrinterFails) {
    std::string document;
    for (int line = 0; line < 20000; ++line) document += "a line of the document\r\n";
    MemorySource source(document, 4096);
    LineReader reader(source);
    // On Linux /dev/full opens normally and fails each write for lack of space, so the failure
    // appears during the copy and not at open().
    auto printer = Printer::open("/dev/full", -1);
    ASSERT_TRUE(printer);
    EXPECT_EQ(print_document(reader, *printer), PrintOutcome::printer_error);
    EXPECT_FALSE(printer->finish());
    // The document is 20000 lines of 24 bytes, 480000 in all, so the copy must stop before 120000
    // bytes are taken. The margin leaves room for output buffered before the first write fails.
    EXPECT_LT(source.position(), document.size() / 4);
}

}  // namespace
}  // namespace lstout
