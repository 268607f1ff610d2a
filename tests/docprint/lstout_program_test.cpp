// Tests of the lstout program as a user runs it: each case runs the real
// binary in a scratch directory with its own PRN setting and checks the
// printed bytes, the exact console output on both streams and the exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The messages are compared byte for byte. They begin with CR LF, and of these four just this one
// ends with it as well.
const std::string kPrinted = "\r\nFile successfully PRINTED.\r\n";
const std::string kUsage = "\r\nUsage: LSTOUT InFilename ";
const std::string kInputError = "\r\nERROR ON INPUT FILE";
const std::string kPrinterError = "\r\nERROR ON PRINTER";

// A missing file reads as an empty string, so a test that must tell absent from empty has to ask
// fs::exists as well.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a child process opens it. Earlier contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Status stays -1 until the child has been waited for. When standard output was sent to a named
// file, out stays empty and the caller reads that file itself.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A scratch directory holding the document "doc.txt" and an empty directory
// "folder", where the binary runs.
class LstoutProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() overwrites the six X's in place, so it needs a writable string; afterwards
        // pattern holds the name of the directory created.
        std::string pattern = (fs::path(::testing::TempDir()) / "lstout_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "folder");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs lstout with `arguments` and PRN set to `prn` (unset when nullopt).
    // Standard output goes to `stdout_file` in the directory when given
    // (appended), else it is captured.
    RunResult run(const std::vector<std::string>& arguments, const std::optional<std::string>& prn,
            const std::string& stdout_file = "") {
        fs::path out = dir_ / ".stdout", err = dir_ / ".stderr";
        fs::path out_target = stdout_file.empty() ? out : dir_ / stdout_file;
        // The child leaves through _exit() on its error paths, so googletest's exit handlers and
        // buffered output are not run a second time. Statuses 120 to 122 mark a failed setup or
        // execv() and stay clear of the program's own 0, 1 and 2.
        pid_t pid = ::fork();
        if (pid == 0) {
            // Relative names in the arguments and in PRN are now resolved inside the scratch
            // directory. The paths opened below are built on dir_, which therefore has to be
            // absolute.
            if (::chdir(dir_.c_str()) != 0) ::_exit(120);
            // Unsetting matters as much as setting: a PRN in the tester's own environment would
            // otherwise redirect the print. The change is made in the child, so the test process
            // keeps its environment.
            if (prn) ::setenv("PRN", prn->c_str(), 1); else ::unsetenv("PRN");
            int in_fd = ::open("/dev/null", O_RDONLY);
            // Appending without truncating keeps what a named stdout_file already holds, which the
            // case with standard output on the input document depends on.
            int out_fd = ::open(out_target.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(121);
            ::dup2(in_fd, 0);
            ::dup2(out_fd, 1);
            ::dup2(err_fd, 2);
            // execv() wants pointers to non-const characters and a null pointer at the end. The
            // pointers refer to the strings in arguments, so the vector must not change before the
            // call.
            std::vector<char*> argv{const_cast<char*>("lstout")};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(LSTOUT_BINARY, argv.data());
            ::_exit(122);
        }
        RunResult result;
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        // A child killed by a signal has no exit status; this check reports it, since WEXITSTATUS
        // means something only after a normal exit.
        EXPECT_TRUE(WIFEXITED(status));
        result.status = WEXITSTATUS(status);
        if (stdout_file.empty()) result.out = read_file(out);
        result.err = read_file(err);
        // The capture file for standard output is opened for appending, so without this removal
        // the next run would read this run's text in front of its own.
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    fs::path dir_;
};

// 20000 lines of 27 bytes make 540000 bytes, far more than the 64 KiB a Linux pipe holds by
// default. A printer command that quits after 10 bytes is thus met by a failed write, not by a
// document that fitted in the pipe.
std::string many_lines() {
    std::string document;
    for (int line = 0; line < 20000; ++line) document += "a line of a long document\r\n";
    return document;
}

struct ProgramCase {
    const char* name;
    std::string document;  // written to doc.txt
    std::vector<std::string> arguments;
    // nullopt leaves PRN unset and "" sets it to nothing; both lead to PRN.TXT, but they are
    // separate cases.
    std::optional<std::string> prn;
    // For cases that print nothing, this names the file that must not appear. A failed printer is
    // checked against PRN.TXT in this way to show that there is no fallback to the default.
    std::string printer_file;            // where the printed bytes land
    std::string earlier;                 // already in printer_file before the run
    std::optional<std::string> printed;  // printer_file afterwards; nullopt: never created
    std::string out, err;                // the console, exactly
    int status;
};

const std::string k80(80, 'x');
const std::string kDoc = "one\r\ntwo\r\n";
// The closing form feed comes after the CR LF of the last line, whatever ending that line had in
// the document.
const std::string kDocPrinted = "one\r\ntwo\r\n\f";
const std::optional<std::string> kUnset;

// Status 0 is printed, 1 an input failure, 2 a printer failure. With PRN=- the document takes
// standard output and the messages move to standard error. A printer command that exits with 3
// gives status 2 although its file holds the whole document. /proc/self/mem opens but cannot be
// read at offset 0, so the printer is already open by then: PRN.TXT exists and is empty, unlike in
// the cases where the input does not open.
const ProgramCase kCases[] = {
    // The document as printed.
    {"lines ended by CR LF", kDoc, {"doc.txt"}, kUnset, "PRN.TXT", "", kDocPrinted, kPrinted, "", 0},
    {"lines ended by bare LF", "one\ntwo\n", {"doc.txt"}, kUnset, "PRN.TXT", "", kDocPrinted, kPrinted, "", 0},
    {"lone CR keeps the next byte", "one\rtwo", {"doc.txt"}, kUnset, "PRN.TXT", "", kDocPrinted, kPrinted, "", 0},
    {"markers and near-markers", ";/ new page\r\n;x\r\n/;\r\n;\r\nend\r\n", {"doc.txt"}, kUnset, "PRN.TXT", "",
     "\f;x\r\n/;\r\n;\r\nend\r\n\f", kPrinted, "", 0},
    {"80 characters whole, 81 cut", k80 + "\r\n" + k80 + "yz\r\n", {"doc.txt"}, kUnset, "PRN.TXT", "",
     k80 + "\r\n" + k80 + "\r\n\f", kPrinted, "", 0},
    {"unterminated last line", "one\r\ntwo", {"doc.txt"}, kUnset, "PRN.TXT", "", kDocPrinted, kPrinted, "", 0},
    {"last line a lone CR", "one\r\ntwo\r\n\r", {"doc.txt"}, kUnset, "PRN.TXT", "", kDocPrinted, kPrinted, "", 0},
    {"last line's CR is the last byte", "one\r\ntwo\r", {"doc.txt"}, kUnset, "PRN.TXT", "", kDocPrinted, kPrinted, "",
     0},
    {"empty lines", "\r\n\nz", {"doc.txt"}, kUnset, "PRN.TXT", "", "\r\n\r\nz\r\n\f", kPrinted, "", 0},
    {"NUL bytes printed", std::string("a\0b\n", 4), {"doc.txt"}, kUnset, "PRN.TXT", "", std::string("a\0b\r\n\f", 6),
     kPrinted, "", 0},
    {"empty document", "", {"doc.txt"}, kUnset, "PRN.TXT", "", "\f", kPrinted, "", 0},
    // Bytes beyond ASCII, code page or UTF-8, are printed as they are.
    {"bytes beyond ASCII as they are", "M\x81ller Caf\xC3\xA9 \xC9\xCD\xBB\r\n", {"doc.txt"}, kUnset, "PRN.TXT", "",
     "M\x81ller Caf\xC3\xA9 \xC9\xCD\xBB\r\n\f", kPrinted, "", 0},
    {"further arguments ignored", kDoc, {"doc.txt", "other.txt"}, kUnset, "PRN.TXT", "", kDocPrinted, kPrinted, "", 0},

    // Destinations.
    {"PRN.TXT appended", kDoc, {"doc.txt"}, kUnset, "PRN.TXT", "earlier\r\n\f", "earlier\r\n\f" + kDocPrinted,
     kPrinted, "", 0},
    {"empty PRN is PRN.TXT", kDoc, {"doc.txt"}, "", "PRN.TXT", "", kDocPrinted, kPrinted, "", 0},
    {"blank PRN is PRN.TXT", kDoc, {"doc.txt"}, "   ", "PRN.TXT", "", kDocPrinted, kPrinted, "", 0},
    {"PRN names a file, appended", kDoc, {"doc.txt"}, "out.prn", "out.prn", "earlier\f", "earlier\f" + kDocPrinted,
     kPrinted, "", 0},
    {"PRN=- prints on standard output, console on standard error", kDoc, {"doc.txt"}, "-", "PRN.TXT", "",
     std::nullopt, kDocPrinted, kPrinted, 0},
    {"printer command", kDoc, {"doc.txt"}, "|cat >> piped.prn", "piped.prn", "earlier\f", "earlier\f" + kDocPrinted,
     kPrinted, "", 0},

    // Printer failures.
    {"printer command fails after reading", kDoc, {"doc.txt"}, "|cat > piped.prn; exit 3", "piped.prn", "",
     kDocPrinted, kPrinterError, "", 2},
    {"printer command not found", kDoc, {"doc.txt"}, "|no-such-printer-command 2>/dev/null", "PRN.TXT", "",
     std::nullopt, kPrinterError, "", 2},
    {"printer command stops reading", many_lines(), {"doc.txt"}, "|head -c 10 > /dev/null", "PRN.TXT", "",
     std::nullopt, kPrinterError, "", 2},
    {"printer command empty", kDoc, {"doc.txt"}, "|", "PRN.TXT", "", std::nullopt, kPrinterError, "", 2},
    {"printer path in a missing directory", kDoc, {"doc.txt"}, "no-such-dir/out.prn", "no-such-dir/out.prn", "",
     std::nullopt, kPrinterError, "", 2},
    {"printer path is a directory", kDoc, {"doc.txt"}, "folder", "PRN.TXT", "", std::nullopt, kPrinterError, "", 2},
    {"printer full", kDoc, {"doc.txt"}, "/dev/full", "PRN.TXT", "", std::nullopt, kPrinterError, "", 2},

    // Input failures: the printer is not touched before the input opens.
    {"no argument", kDoc, {}, kUnset, "PRN.TXT", "", std::nullopt, kUsage + kInputError, "", 1},
    {"missing input", kDoc, {"missing.txt"}, kUnset, "PRN.TXT", "", std::nullopt, kInputError, "", 1},
    {"missing input with PRN=-", kDoc, {"missing.txt"}, "-", "PRN.TXT", "", std::nullopt, "", kInputError, 1},
    {"missing input, printer command not started", kDoc, {"missing.txt"}, "|cat > piped.prn", "piped.prn", "",
     std::nullopt, kInputError, "", 1},
    {"directory as input", kDoc, {"folder"}, kUnset, "PRN.TXT", "", std::nullopt, kInputError, "", 1},
    {"input that cannot be read", kDoc, {"/proc/self/mem"}, kUnset, "PRN.TXT", "", "", kInputError, "", 1},
};

TEST_F(LstoutProgram, PrintsAndReportsAsSet) {
    for (const ProgramCase& c : kCases) {
        SCOPED_TRACE(c.name);
        write_file(dir_ / "doc.txt", c.document);
        // The file is created only when the case has earlier contents; otherwise its presence
        // afterwards shows that the program made it.
        if (!c.earlier.empty()) write_file(dir_ / c.printer_file, c.earlier);
        RunResult result = run(c.arguments, c.prn);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        // An empty expected string still needs care here: read_file() gives "" for an absent file
        // too, so absence is tested separately in the other branch.
        if (c.printed) {
            EXPECT_EQ(read_file(dir_ / c.printer_file), *c.printed);
        } else {
            EXPECT_FALSE(fs::exists(dir_ / c.printer_file));
        }
        // The whole table runs in one scratch directory and printing appends, so leftovers would
        // reach the next case. Removing a name that does not exist is no error, which covers cases
        // where both names are the same or nothing was printed.
        fs::remove(dir_ / "PRN.TXT");
        fs::remove(dir_ / c.printer_file);
    }
}

// PRN_CHARSET is ORVIKS's alone: a document's bytes go out as they are,
// whatever it says.
TEST_F(LstoutProgram, PrintsTheDocumentsBytesWhateverPrnCharsetSays) {
    const std::string document = "M\x81ller Caf\xC3\xA9 \xC9\xCD\xBB\r\n";
    write_file(dir_ / "doc.txt", document);
    for (const char* charset : {"utf-8", "cp437", "latin1"}) {
        SCOPED_TRACE(charset);
        ::setenv("PRN_CHARSET", charset, 1);
        // run() sets just PRN, so the charset is put into the test's own environment, inherited by
        // the child at fork() and taken out again afterwards.
        const RunResult result = run({"doc.txt"}, kUnset);
        ::unsetenv("PRN_CHARSET");
        EXPECT_EQ(result.status, 0);
        // The document already ends in CR LF, so the form feed is the one byte added. The mix of
        // code page and UTF-8 bytes would change under any conversion.
        EXPECT_EQ(read_file(dir_ / "PRN.TXT"), document + "\f");
        fs::remove(dir_ / "PRN.TXT");
    }
}

TEST_F(LstoutProgram, RefusesToPrintTheDocumentIntoItself) {
    const std::string earlier = "earlier\r\n\f";
    write_file(dir_ / "PRN.TXT", earlier);
    // Both files start with the same bytes, so one string serves to check either of them after
    // each case.
    write_file(dir_ / "doc.txt", earlier);
    fs::create_symlink("PRN.TXT", dir_ / "link.txt");
    // A hard link is a second name for the same file, with no link to resolve. Comparing paths,
    // even resolved ones, would not catch it; the program has to recognise the file itself.
    fs::create_hard_link(dir_ / "PRN.TXT", dir_ / "hard.txt");
    struct SelfCase {
        const char* name;
        std::string input;
        std::optional<std::string> prn;
        std::string stdout_file;
    } cases[] = {
        {"default printer by its name", "PRN.TXT", kUnset, ""},
        {"default printer spelt ./PRN.TXT", "./PRN.TXT", kUnset, ""},
        {"default printer by its full path", (dir_ / "PRN.TXT").string(), kUnset, ""},
        {"default printer through ../", "../" + dir_.filename().string() + "/PRN.TXT", kUnset, ""},
        {"default printer through a symbolic link", "link.txt", kUnset, ""},
        {"default printer through a hard link", "hard.txt", kUnset, ""},
        {"PRN naming the input another way", "doc.txt", "./doc.txt", ""},
        {"PRN=- with standard output on the input", "doc.txt", "-", "doc.txt"},
    };
    for (const SelfCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With PRN=- the console text is on standard error, so the expected message changes
        // streams. In that case out is empty because run() sent standard output to doc.txt.
        bool printer_is_output = c.prn && *c.prn == "-";
        RunResult result = run({c.input}, c.prn, c.stdout_file);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, printer_is_output ? "" : kPrinterError);
        EXPECT_EQ(result.err, printer_is_output ? kPrinterError : "");
        // Files are not restored between cases: each refusal must leave both as they were, and a
        // single appended byte would fail this and the later cases. For PRN=- the check of doc.txt
        // also shows that nothing was written through standard output.
        EXPECT_EQ(read_file(dir_ / "PRN.TXT"), earlier);
        EXPECT_EQ(read_file(dir_ / "doc.txt"), earlier);
    }
}

}  // namespace
