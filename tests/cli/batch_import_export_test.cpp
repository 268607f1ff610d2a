// The commands orviks --import and --export: exit statuses, the one-line
// summary (on standard error when the records go to standard output) and the
// message naming the file on failure.
#include <gtest/gtest.h>

#include <string>

#include "cli/batch_commands.h"
#include "tests/support/activity_test_support.h"

namespace orviks {
namespace {

using test::bytes_of;
using test::make_record;
using test::read_bytes;
using test::write_bytes;

// GoogleTest builds a new fixture for each test, so each starts in its own scratch directory
// without a data file. The commands run within one test share data, which lets an export read what
// the import before it stored.
class ImportExportCommand : public testing::Test {
protected:
    int run(int (*command)(const std::string&, const std::string&), const std::string& record_file,
            const std::string& data_file) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = command(record_file, data_file);
        // Fetching the text also ends the capture, so messages of later expectations reach the
        // real output. Both strings hold the last run only.
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    // Must stay declared before data, whose initialiser calls it: members are built in declaration
    // order.
    test::ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    const std::string records = bytes_of({make_record("10000000", "A"), make_record("20000000", "B")});
    std::string out, err;
};

bool is_one_line(const std::string& text) {
    // The empty check is needed: for an empty text both find and size() - 1 give npos, and the
    // comparison alone would accept it.
    return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST_F(ImportExportCommand, ImportAndExportSummariseOnStandardOutput) {
    write_bytes(directory.file("in.rec"), records);
    EXPECT_EQ(run(run_import_command, directory.file("in.rec"), data), 0);
    EXPECT_TRUE(is_one_line(out)) << out;
    EXPECT_NE(out.find("imported 2 records"), std::string::npos) << out;
    EXPECT_EQ(err, "");

    EXPECT_EQ(run(run_export_command, directory.file("out.rec"), data), 0);
    EXPECT_TRUE(is_one_line(out)) << out;
    EXPECT_NE(out.find("exported 2 records"), std::string::npos) << out;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(read_bytes(directory.file("out.rec")) == records);
}

TEST_F(ImportExportCommand, AnExportToStandardOutputCarriesTheRecordsAlone) {
    write_bytes(directory.file("in.rec"), records);
    // Ends the test on failure, as the export below needs the stored records.
    ASSERT_EQ(run(run_import_command, directory.file("in.rec"), data), 0);
    EXPECT_EQ(run(run_export_command, "-", data), 0);
    EXPECT_TRUE(out == records) << out.size() << " bytes";
    EXPECT_TRUE(is_one_line(err)) << err;
    EXPECT_NE(err.find("exported 2 records"), std::string::npos) << err;
}

TEST_F(ImportExportCommand, FailuresExitWith1AndNameTheFile) {
    std::string spoiled = records;
    // Byte 185 falls in the second record, so the message must name record 2.
    spoiled[178 + 7] = 'X';
    write_bytes(directory.file("bad.rec"), spoiled);
    EXPECT_EQ(run(run_import_command, directory.file("bad.rec"), data), 1);
    EXPECT_TRUE(is_one_line(err)) << err;
    EXPECT_NE(err.find(directory.file("bad.rec")), std::string::npos) << err;
    EXPECT_NE(err.find("record 2"), std::string::npos) << err;
    EXPECT_EQ(out, "");
    // The first record is good, yet no data file may remain. The export below relies on that: it
    // must fail over the missing data file and name it, not out.rec.
    EXPECT_FALSE(test::file_exists(data));

    EXPECT_EQ(run(run_export_command, directory.file("out.rec"), data), 1);
    EXPECT_TRUE(is_one_line(err)) << err;
    EXPECT_NE(err.find(data), std::string::npos) << err;
    EXPECT_EQ(out, "");
    EXPECT_FALSE(test::file_exists(data));
}

}  // namespace
}  // namespace orviks
