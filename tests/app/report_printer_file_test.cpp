// Tests of the reports against printer files that must be guarded: a PRN that
// reaches the data file or one of its companion files, a printer file that
// fills up part way (a full file system, a file size limit), and two reports
// appending to one file at the same time.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "activity/sqlite_store.h"
#include "app/report_programs.h"
#include "tests/support/daily_report_fixture.h"
#include "tests/support/print_test_support.h"

namespace orviks {
namespace {

using namespace daily_testing;
using namespace print_testing;

constexpr const char* kEarlierPrintout = "an earlier printout\r\n\f";

void write_data_file(const std::string& name, const std::vector<ActivityRecord>& activities) {
    SqliteStore file;
    ASSERT_TRUE(file.open(name, OpenMode::read_write).ok());
    size_t refused = 0;
    ASSERT_TRUE(write_all(file, activities, refused).ok());
    ASSERT_TRUE(file.close().ok());
}

// Enough activities for a printout of several hundred kilobytes.
std::vector<ActivityRecord> many_activities(int count, const char* person) {
    std::vector<ActivityRecord> activities;
    for (int i = 0; i < count; ++i) {
        char key[9], text[41];
        std::snprintf(key, sizeof key, "%08d", i);
        std::snprintf(text, sizeof text, "%s task number %d", person, i);
        activities.push_back(Activity(key, person, i % 3 ? "OFFICE" : "HOME", i % 5 ? "WORK" : "REST")
                                 .every_day().remind("07").takes("00", "20").describe(text, "a second line"));
    }
    return activities;
}

ReportOutcome daily_report(const std::string& data_file, PrinterUse use) {
    char report_date[8];
    std::memcpy(report_date, "03/14/89", sizeof report_date);
    return ORVRP1(report_date, data_file, use);
}

ReportOutcome calendar(PrinterUse use, const std::string& open_data_file) {
    char report_month[5];
    std::memcpy(report_month, "01/89", sizeof report_month);
    return ORVCAL(report_month, use, open_data_file);
}

class ReportPrinterFileTest : public ::testing::Test {
protected:
    ScopedWorkDirectory directory;
};

// The data file is open for writing meanwhile, as in the screen program, so
// its write-ahead log and shared-memory index exist; no spelling of any of its
// files is printed into, and a journal that does not exist is not created.
TEST_F(ReportPrinterFileTest, APrinterFileThatReachesTheDataFileOrACompanionIsRefused) {
    write_data_file("ORVIKS.DAT", basic_activities());
    SqliteStore open_file;
    ASSERT_TRUE(open_file.open("ORVIKS.DAT", OpenMode::read_write).ok());
    ASSERT_TRUE(fs::exists("ORVIKS.DAT-wal") && fs::exists("ORVIKS.DAT-shm"));
    fs::create_symlink("ORVIKS.DAT-wal", "log-link");
    fs::create_directory("sub");
    const std::vector<std::string> files = {"ORVIKS.DAT", "ORVIKS.DAT-wal", "ORVIKS.DAT-shm"};
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(read_file(file));

    const std::string absolute = (directory.path() / "ORVIKS.DAT-shm").string();
    for (const std::string& prn : {std::string("ORVIKS.DAT"), std::string("ORVIKS.DAT-wal"),
                                   std::string("./ORVIKS.DAT-shm"), std::string("sub/../ORVIKS.DAT-wal"),
                                   std::string("log-link"), absolute, std::string("ORVIKS.DAT-journal")}) {
        ScopedEnvironment setting("PRN", prn);
        for (PrinterUse use : {PrinterUse::full_screen, PrinterUse::batch}) {
            const ReportOutcome report = daily_report("ORVIKS.DAT", use);
            EXPECT_EQ(report.kind, ReportOutcome::Kind::printer_failed) << prn;
            EXPECT_NE(report.message.find("companion"), std::string::npos) << report.message;
            const ReportOutcome month = calendar(use, "ORVIKS.DAT");
            EXPECT_EQ(month.kind, ReportOutcome::Kind::printer_failed) << prn;
            EXPECT_NE(month.message.find(prn), std::string::npos) << month.message;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(read_file(files[i]) == before[i]) << files[i];
    EXPECT_FALSE(fs::exists("ORVIKS.DAT-journal"));

    // PRN=- of a batch report whose standard output was sent onto a companion.
    {
        ScopedEnvironment dash("PRN", "-");
        CapturedStandardOutput output(directory.path() / "ORVIKS.DAT-journal");
        const ReportOutcome report = daily_report("ORVIKS.DAT", PrinterUse::batch);
        EXPECT_EQ(report.kind, ReportOutcome::Kind::printer_failed);
        EXPECT_EQ(output.text(), "");
    }

    // Another file beside them is printed into as ever.
    ScopedEnvironment setting("PRN", "ORVIKS.TXT");
    EXPECT_TRUE(daily_report("ORVIKS.DAT", PrinterUse::full_screen).printed());
    EXPECT_TRUE(calendar(PrinterUse::full_screen, "ORVIKS.DAT").printed());
}

// What a printout that fails part way must leave: the file as it was before
// it, and a message that gives the system's reason and says so.
void expect_cut_back(const ReportOutcome& outcome, const fs::path& printer_file, const char* reason) {
    EXPECT_EQ(outcome.kind, ReportOutcome::Kind::printer_failed);
    EXPECT_NE(outcome.message.find(reason), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("cut back"), std::string::npos) << outcome.message;
    EXPECT_EQ(read_file(printer_file), kEarlierPrintout);
}

// A small file system of its own, mounted for the test (root only).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& where) : where_(where) {
        fs::create_directory(where_);
        mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) ADD_FAILURE() << "cannot mount a small file system: " << std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path where_;
    bool mounted_ = false;
};

TEST_F(ReportPrinterFileTest, AFullFileSystemLeavesThePrinterFileAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    write_data_file("ORVIKS.DAT", many_activities(600, "JONES"));
    SmallFileSystem small(directory.path() / "small");
    ASSERT_TRUE(small.mounted());
    const fs::path printer_file = directory.path() / "small" / "PRN.TXT";
    write_file(printer_file, kEarlierPrintout);
    ScopedEnvironment setting("PRN", printer_file.string());
    expect_cut_back(daily_report("ORVIKS.DAT", PrinterUse::batch), printer_file, "No space left on device");
}

// A child process whose files may not grow past 200 000 bytes: the printout
// meets EFBIG (SIGXFSZ does not end the program) and is cut off again.
TEST_F(ReportPrinterFileTest, AFileSizeLimitLeavesThePrinterFileAsItWas) {
    write_data_file("ORVIKS.DAT", many_activities(600, "JONES"));
    write_file("PRN.TXT", kEarlierPrintout);
    ScopedEnvironment setting("PRN", std::nullopt);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        const rlimit limit{200000, 200000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const ReportOutcome outcome = daily_report("ORVIKS.DAT", PrinterUse::batch);
        const std::string text = std::to_string(static_cast<int>(outcome.kind)) + " " + outcome.message;
        _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    close(report[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
    ReportOutcome outcome;
    outcome.kind = static_cast<ReportOutcome::Kind>(std::stoi(text));
    outcome.message = text.substr(text.find(' ') + 1);
    expect_cut_back(outcome, "PRN.TXT", "File too large");
}

// Two batch reports of about a megabyte each, started together on one
// PRN.TXT: each printout arrives whole, one after the other.
TEST_F(ReportPrinterFileTest, TwoReportsAtOnceNeverInterleave) {
    write_data_file("JONES.DAT", many_activities(1500, "JONES"));
    write_data_file("SMITH.DAT", many_activities(1500, "SMITH"));
    ScopedEnvironment setting("PRN", std::nullopt);
    const std::string jones = print_report(many_activities(1500, "JONES"), kBasicDate);
    const std::string smith = print_report(many_activities(1500, "SMITH"), kBasicDate);
    ASSERT_GT(jones.size(), 500'000u);

    const std::string report = std::string(ORVIKS_BINARY) + " --daily-report 03/14/89 ";
    const std::string command = report + "JONES.DAT & jones=$!; " + report +
                                "SMITH.DAT & smith=$!; wait $jones && wait $smith";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string printed = read_file("PRN.TXT");
    EXPECT_TRUE(printed == jones + smith || printed == smith + jones)
        << "the two printouts are mixed (" << printed.size() << " bytes)";
}

}  // namespace
}  // namespace orviks
