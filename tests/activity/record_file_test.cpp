// Record files in and out of the data file: a byte-for-byte round trip, the
// refusals of an import (each leaving the data file as it was), where an
// export writes, and an import killed half-way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "activity/record_file.h"
#include "activity/sqlite_store.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/store_engines.h"

namespace orviks {
namespace {

using test::bytes_of;
using test::file_exists;
using test::key_of;
using test::make_record;
using test::read_bytes;
using test::ScratchDirectory;
using test::stored_keys;
using test::write_bytes;

// Gives a record_key as text. The 08 is a minimum width, so 42 becomes 00000042 while a number of
// nine digits would stay nine long; the callers here keep to at most eight.
std::string eight_digits(long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08ld", value);
    return text;
}

// Records whose flags, reserved bytes and week-of-year bytes together hold
// every byte value, whose text fields hold every byte an import takes there
// (all but the control bytes), whose frequencies are D, W and M, and whose
// digit fields mix digits and blanks.
std::vector<ActivityRecord> varied_records(int count) {
    // Takes its values from the index i alone, so two calls with the same count give the same
    // records. It takes at least 256 records for the byte fields to reach each value; the round
    // trip asks for 300.
    std::vector<ActivityRecord> records;
    for (int i = 0; i < count; ++i) {
        // The step of 7919 keeps the keys distinct and ascending: record 0 has 10000000, record 1
        // has 10007919 and record 299 has 12367781, still eight digits.
        ActivityRecord record = make_record(eight_digits(10000000L + 7919L * i));
        auto fill_bytes = [&](char* field, size_t width, int seed) {
            // From one record to the next a given byte moves on by 31, which shares no factor with
            // 256, so within 256 records each position has held all byte values. The seed sets the
            // fields apart from one another within a record.
            for (size_t k = 0; k < width; ++k) field[k] = static_cast<char>((i * 31 + seed + k) % 256);
        };
        // The 223 bytes that are no control byte: 32 to 126 and 128 to 255.
        auto fill_text = [&](char* field, size_t width, int seed) {
            for (size_t k = 0; k < width; ++k) {
                // 223 is prime, so steps of 31 reach all 223 allowed bytes at each position within
                // 223 records. Value 94 gives 126 and value 95 gives 128, which leaves out 127,
                // the delete byte.
                const int value = static_cast<int>((i * 31 + seed + k) % 223);
                field[k] = static_cast<char>(value < 95 ? 32 + value : 128 + (value - 95));
            }
        };
        fill_text(record.activity_name, 10, 0);
        fill_text(record.assigned_to, 10, 50);
        fill_text(record.location, 10, 100);
        fill_text(record.description, 80, 150);
        fill_bytes(record.reserved_after_description, 5, 7);
        fill_bytes(record.reserved_marker, 1, 9);
        fill_bytes(record.appointment_half, 2, 11);
        // Frequency and digit pattern both go by i modulo 3, so D comes with a leading blank, W
        // with a trailing blank and M with two digits.
        record.frequency[0] = "DWM"[i % 3];
        fill_bytes(record.weekday_flags, 7, 17);
        fill_bytes(record.week_of_month_flags, 5, 19);
        fill_bytes(record.month_flags, 12, 23);
        for (int k = 0; k < 7; ++k)
            record.week_of_year_flags[k] = static_cast<uint8_t>((i + 41 * k) % 256);
        const char* digits = (i % 3 == 0) ? " 5" : (i % 3 == 1) ? "5 " : "42";
        std::memcpy(record.priority, digits, 2);
        std::memcpy(record.day_of_month, digits, 2);
        // Odd records have blanks both in front of and between the digits; an import that trimmed
        // or reformatted numbers would not give these six bytes back.
        std::memcpy(record.money_required, i % 2 ? "  1 99" : "123456", 6);
        records.push_back(record);
    }
    return records;
}

// Works on its own copy, so the caller's order stays as it was. The comparison takes exactly eight
// bytes because the next field follows the key directly, with no terminating zero between them.
std::vector<ActivityRecord> sorted_by_key(std::vector<ActivityRecord> records) {
    std::sort(records.begin(), records.end(), [](const ActivityRecord& a, const ActivityRecord& b) {
        return std::memcmp(a.record_key, b.record_key, 8) < 0;
    });
    return records;
}

class RecordFileRoundTripOnEachEngine : public testing::TestWithParam<test::Engine> {};

TEST_P(RecordFileRoundTripOnEachEngine, ExportGivesBackEveryImportedByteInRecordKeyOrder) {
    ScratchDirectory directory;
    const test::ScratchDataFile data(GetParam()), copy(GetParam());
    std::vector<ActivityRecord> records = varied_records(300);
    // varied_records gives ascending keys, so without the shuffle an export in import order would
    // pass as well. The fixed seed keeps the order the same from run to run.
    std::shuffle(records.begin(), records.end(), std::mt19937(4));
    write_bytes(directory.file("in.rec"), bytes_of(records));

    const TransferResult imported = import_record_file(directory.file("in.rec"), data.name());
    ASSERT_TRUE(imported.ok) << imported.message;
    EXPECT_EQ(imported.record_count, 300u);

    const TransferResult exported = export_record_file(directory.file("out.rec"), data.name());
    ASSERT_TRUE(exported.ok) << exported.message;
    EXPECT_EQ(exported.record_count, 300u);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 53,400 bytes (300
    // records of 178).
    EXPECT_TRUE(read_bytes(directory.file("out.rec")) == bytes_of(sorted_by_key(records)));

    // And once more through a second data file.
    ASSERT_TRUE(import_record_file(directory.file("out.rec"), copy.name()).ok);
    // out.rec is already in key order, so this time input and output must be identical without any
    // sorting.
    ASSERT_TRUE(export_record_file(directory.file("again.rec"), copy.name()).ok);
    EXPECT_TRUE(read_bytes(directory.file("again.rec")) == read_bytes(directory.file("out.rec")));
}

// The engine's name becomes the end of the test's name, so a failure tells which engine it came
// from.
INSTANTIATE_TEST_SUITE_P(Engines, RecordFileRoundTripOnEachEngine, testing::ValuesIn(test::kEngines),
                         [](const testing::TestParamInfo<test::Engine>& info) {
                             return test::engine_name(info.param);
                         });

// The import has to come first: an export refuses a data file that does not exist, so an import of
// zero records must still create one.
TEST(RecordFileRoundTrip, AnEmptyFileImportsNothingAndAnEmptyDataFileExportsNothing) {
    ScratchDirectory directory;
    write_bytes(directory.file("empty.rec"), "");
    const TransferResult imported =
        import_record_file(directory.file("empty.rec"), directory.file("ORVIKS.DAT"));
    ASSERT_TRUE(imported.ok) << imported.message;
    EXPECT_EQ(imported.record_count, 0u);
    // The old text must be gone afterwards: an export of no records still replaces the file,
    // leaving it with zero bytes.
    write_bytes(directory.file("out.rec"), "old contents");
    ASSERT_TRUE(export_record_file(directory.file("out.rec"), directory.file("ORVIKS.DAT")).ok);
    EXPECT_EQ(read_bytes(directory.file("out.rec")), "");
}

TEST(RecordFileImport, AddsToTheStoredRecords) {
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    write_bytes(directory.file("a.rec"), bytes_of({make_record("20000000", "A")}));
    // The two records stand in descending key order, so key order and order of arrival differ: by
    // key 10000000 comes first, by arrival it comes last.
    write_bytes(directory.file("b.rec"),
                bytes_of({make_record("30000000", "A"), make_record("10000000", "A")}));
    ASSERT_TRUE(import_record_file(directory.file("a.rec"), data).ok);
    ASSERT_TRUE(import_record_file(directory.file("b.rec"), data).ok);
    EXPECT_EQ(stored_keys(data), (std::vector<std::string>{"10000000", "20000000", "30000000"}));

    // Duplicates of the name keep the order of the imports and of the file.
    SqliteStore file;
    ASSERT_TRUE(file.open(data, OpenMode::read_only).ok());
    // All three records are named A. start_equal finds the first of them in the name index and
    // read_next then walks on until its status is no longer ok.
    ASSERT_TRUE(file.start_equal(kActivityNameKey, key_field(make_record("", "A"), kActivityNameKey)).ok());
    std::vector<std::string> by_name;
    ActivityRecord record;
    while (file.read_next(record).ok()) by_name.push_back(key_of(record));
    EXPECT_EQ(by_name, (std::vector<std::string>{"20000000", "30000000", "10000000"}));
}

// An import into a data file with no records builds the alternate keys'
// indexes once at its end; a refused one leaves them as they were, and the
// file opens and takes a later import.
TEST(RecordFileImport, IntoAnEmptyDataFileAllOrNothingWithItsIndexes) {
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    {
        // Opening for read and write creates the data file with its indexes and no records. The
        // store is gone at the end of the block, before the snapshot of the bytes is taken.
        SqliteStore file;
        ASSERT_TRUE(file.open(data, OpenMode::read_write).ok());
    }
    const std::string data_before = read_bytes(data);
    // The third record repeats the key of the first, so the fault comes to light after two good
    // records. The names differ, which shows that the record_key alone makes the clash.
    write_bytes(directory.file("twice.rec"),
                bytes_of({make_record("20000000", "B"), make_record("10000000", "A"), make_record("20000000", "C")}));
    const TransferResult refused = import_record_file(directory.file("twice.rec"), data);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.message.find("the same record_key as record 1"), std::string::npos) << refused.message;
    // Byte equality is stricter than finding no records: a dropped or rebuilt index would show
    // here too.
    EXPECT_TRUE(read_bytes(data) == data_before);

    // The two records named B stand with the higher key first. Reading them back as 30000000,
    // 20000000 proves that the indexes built at the end keep file order among duplicates, not key
    // order.
    write_bytes(directory.file("good.rec"),
                bytes_of({make_record("30000000", "B"), make_record("10000000", "A"), make_record("20000000", "B")}));
    ASSERT_TRUE(import_record_file(directory.file("good.rec"), data).ok);
    SqliteStore file;
    ASSERT_TRUE(file.open(data, OpenMode::read_only).ok());
    ASSERT_TRUE(file.start_equal(kActivityNameKey, key_field(make_record("", "B"), kActivityNameKey)).ok());
    std::vector<std::string> by_name;
    ActivityRecord record;
    while (file.read_next(record).ok()) by_name.push_back(key_of(record));
    EXPECT_EQ(by_name, (std::vector<std::string>{"30000000", "20000000"}));
}

// A valid record file of three records, changed by each case into one that
// must be refused.
struct Refusal {
    // Also serves as the end of the test's name, where GoogleTest takes letters, digits and
    // underscores but no blanks.
    std::string name;
    // Edits the bytes of the whole file in place, before they are written to disk.
    std::function<void(std::string& bytes)> spoil;
    // Pieces that must all occur in the message, in any order.
    std::vector<std::string> message_holds;
};

// GoogleTest finds this by argument lookup and prints the case by its name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// Overwrites text in place. Records count from 1, as in the messages, and offsets from 0: put(b,
// 2, 38, "x") changes byte 1 * 178 + 38 = 216. The length stays the same as long as the text fits
// in the file, so a case tests its own fault and not the size check.
void put(std::string& bytes, int record, size_t offset, const std::string& text) {
    bytes.replace(static_cast<size_t>(record - 1) * 178 + offset, text.size(), text);
}

std::vector<Refusal> refusals() {
    // Three records make 534 bytes, hence 535 and 533 in the size cases. Positions in the messages
    // count from 1 within the field: activity_name starts at offset 8, so offset 12 is position 5,
    // and description starts at 40, so offset 119 is its last, position 80. A control byte is
    // expected as visible text, backslash, x and two hex digits.
    std::vector<Refusal> cases = {
        {"one_byte_too_many", [](std::string& b) { b += 'x'; }, {"535", "178"}},
        {"one_byte_too_few", [](std::string& b) { b.pop_back(); }, {"533", "178"}},
        {"record_key_with_a_letter", [](std::string& b) { put(b, 2, 0, "1200000A"); },
         {"record 2", "1200000A", "eight digits"}},
        {"record_key_with_a_blank", [](std::string& b) { put(b, 3, 0, "1200003 "); },
         {"record 3", "\"1200003 \"", "eight digits"}},
        {"record_key_with_a_control_byte", [](std::string& b) { put(b, 1, 3, std::string(1, '\x01')); },
         {"record 1", "120\\x010001", "eight digits"}},
        {"record_key_twice_in_the_file", [](std::string& b) { put(b, 3, 0, "12000001"); },
         {"record 3", "12000001", "record 1"}},
        {"record_key_already_stored", [](std::string& b) { put(b, 2, 0, "99000000"); },
         {"record 2", "99000000", "already in"}},
        {"frequency_other_than_D_W_or_M", [](std::string& b) { put(b, 2, 136, "d"); },
         {"record 2", "12000002", "frequency is \"d\", not D, W or M"}},
        {"escape_in_the_activity_name", [](std::string& b) { put(b, 2, 12, "\x1b"); },
         {"record 2", "12000002", "activity_name holds the control byte \\x1B at position 5"}},
        {"delete_byte_in_assigned_to", [](std::string& b) { put(b, 3, 18, "\x7f"); },
         {"record 3", "12000003", "assigned_to holds the control byte \\x7F"}},
        {"line_feed_in_the_location", [](std::string& b) { put(b, 1, 37, "\n"); },
         {"record 1", "12000001", "location holds the control byte \\x0A at position 10"}},
        {"form_feed_in_the_description", [](std::string& b) { put(b, 2, 119, "\f"); },
         {"record 2", "12000002", "description holds the control byte \\x0C at position 80"}},
    };
    // The field's label as the message tells it, and the offset of the field's first byte. Hours
    // and minutes are told apart, so each has its own entry.
    const std::pair<const char*, size_t> digit_fields[] = {
        {"priority", 38},
        {"time_to_complete hours", 125},
        {"time_to_complete minutes", 127},
        {"appointment_time hours", 130},
        {"appointment_time minutes", 132},
        {"day_of_month", 137},
        {"reminder_days", 163},
        {"money_required", 169},
    };
    for (const auto& [field, offset] : digit_fields) {
        std::string name = std::string("letter_in_") + field;
        // Blanks are not allowed in a test name: "time_to_complete hours" becomes
        // letter_in_time_to_complete_hours. The message is still searched for the label with its
        // blank.
        std::replace(name.begin(), name.end(), ' ', '_');
        // A lambda cannot capture a structured binding in C++17, so the offset goes through a
        // plain variable. It is captured by value because the case outlives the loop.
        const size_t at = offset;
        cases.push_back({name, [at](std::string& b) { put(b, 2, at, "x"); },
                         {"record 2", "12000002", field}});
    }
    return cases;
}

class RecordFileRefusal : public testing::TestWithParam<Refusal> {};

// Runs each spoilt file against two targets, a data file with one record and a path where no file
// is, since a refusal must neither change the first nor create the second.
TEST_P(RecordFileRefusal, RefusesTheWholeImportAndLeavesTheDataFileAsItWas) {
    const Refusal& refusal = GetParam();
    ScratchDirectory directory;
    std::string bytes = bytes_of({make_record("12000001", "A"), make_record("12000002", "B"),
                                  make_record("12000003", "C")});
    refusal.spoil(bytes);
    const std::string record_file = directory.file("in.rec");
    write_bytes(record_file, bytes);

    // Into an existing data file: nothing of it changes.
    const std::string data = directory.file("ORVIKS.DAT");
    // Key 99000000 is the one that the case record_key_already_stored runs into; for the other
    // cases it is the record that must survive.
    write_bytes(directory.file("stored.rec"), bytes_of({make_record("99000000", "Z")}));
    ASSERT_TRUE(import_record_file(directory.file("stored.rec"), data).ok);
    // Taken after the good import and with in.rec already written, so a journal or temporary file
    // left behind by the refused import would show as an extra name.
    const std::vector<std::string> names_before = directory.names();
    const std::string data_before = read_bytes(data);

    const TransferResult result = import_record_file(record_file, data);
    EXPECT_FALSE(result.ok);
    // rfind with start position 0 can match at the very beginning only, so this checks that the
    // message starts with the path of the record file.
    EXPECT_EQ(result.message.rfind(record_file + ": ", 0), 0u) << result.message;
    for (const std::string& piece : refusal.message_holds)
        EXPECT_NE(result.message.find(piece), std::string::npos) << result.message;
    EXPECT_EQ(directory.names(), names_before);
    EXPECT_TRUE(read_bytes(data) == data_before);
    EXPECT_EQ(stored_keys(data), std::vector<std::string>{"99000000"});

    // Into a data file that does not exist: it is not created (a duplicate
    // of a stored key cannot happen there, and that import succeeds).
    const std::string missing = directory.file("NEW.DAT");
    const TransferResult into_new = import_record_file(record_file, missing);
    // With nothing stored, 99000000 is just another valid key and the three records go in. The
    // check on the directory's names is left out here, since NEW.DAT now exists.
    if (refusal.name == "record_key_already_stored") {
        EXPECT_TRUE(into_new.ok) << into_new.message;
    } else {
        EXPECT_FALSE(into_new.ok);
        EXPECT_FALSE(file_exists(missing));
        // The same list as before the first import: neither of the two refusals may leave a file.
        EXPECT_EQ(directory.names(), names_before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordFileRefusal, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// A record file of 1,300 records (a store may send them on in groups
// before it learns how the ones before fared), spoilt by each case: the
// fault told is the first in the order of the records, the same on each
// engine, and nothing is stored.
struct FirstFault {
    const char* name;
    std::function<void(std::string& bytes)> spoil;
    // These pieces name the record number and mostly its key as well, so a message about a later
    // fault in the same file does not match.
    std::vector<std::string> message_holds;
};

void PrintTo(const FirstFault& fault, std::ostream* out) { *out << fault.name; }

// The test numbers its records so that record n has key 12000000 + n. Each case puts its faults at
// chosen distances, to catch an import that checks ahead of what it has stored and tells a later
// fault first.
const FirstFault kFirstFaults[] = {
    {"twice_far_apart", [](std::string& b) { put(b, 1100, 0, "12000003"); },
     {"record 1100, key \"12000003\": the same record_key as record 3"}},
    {"twice_then_a_bad_record_soon_after",
     [](std::string& b) {
         // Record 10 repeats a key, which shows when it is stored, while record 20 has a letter in
         // its priority, which shows from its bytes alone. Record 10 must be told although the
         // other fault can be found without the store.
         put(b, 10, 0, "12000002");
         put(b, 20, 38, "x");
     },
     {"record 10, key \"12000002\": the same record_key as record 2"}},
    {"stored_then_a_bad_record",
     [](std::string& b) {
         // The key clashes with the record stored beforehand, and the very next record has a bad
         // frequency. The earlier clash must win here too.
         put(b, 700, 0, "99000000");
         put(b, 701, 136, "d");
     },
     {"record 700, key \"99000000\": the record_key is already in"}},
    {"a_bad_record_then_twice",
     [](std::string& b) {
         // The reverse order: the bad bytes come first and the repeated key right after, so the
         // frequency is the fault to tell.
         put(b, 5, 136, "d");
         put(b, 6, 0, "12000001");
     },
     {"record 5", "frequency is \"d\""}},
    {"twice_as_the_last_record", [](std::string& b) { put(b, 1300, 0, "12000001"); },
     {"record 1300, key \"12000001\": the same record_key as record 1"}},
};

// Combine pairs each engine with each fault, so the same expected message is held against all the
// engines.
class RecordFileFirstFault : public testing::TestWithParam<std::tuple<test::Engine, FirstFault>> {};

TEST_P(RecordFileFirstFault, IsTheOneToldAndNothingIsStored) {
    const auto& [engine, fault] = GetParam();
    ScratchDirectory directory;
    const test::ScratchDataFile data(engine);
    // Gives the stored_then_a_bad_record case its key to clash with, and is the one record that
    // must be left in all cases.
    write_bytes(directory.file("stored.rec"), bytes_of({make_record("99000000", "Z")}));
    ASSERT_TRUE(import_record_file(directory.file("stored.rec"), data.name()).ok);

    std::vector<ActivityRecord> records;
    // Counting from 1 makes key and record number agree: record 3 has key 12000003, as the
    // expected messages assume.
    for (int i = 1; i <= 1300; ++i) records.push_back(make_record(eight_digits(12000000L + i)));
    std::string bytes = bytes_of(records);
    fault.spoil(bytes);
    write_bytes(directory.file("in.rec"), bytes);
    const TransferResult result = import_record_file(directory.file("in.rec"), data.name());
    EXPECT_FALSE(result.ok);
    for (const std::string& piece : fault.message_holds)
        EXPECT_NE(result.message.find(piece), std::string::npos) << result.message;
    EXPECT_EQ(stored_keys(data.name()), std::vector<std::string>{"99000000"});
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordFileFirstFault,
                         testing::Combine(testing::ValuesIn(test::kEngines), testing::ValuesIn(kFirstFaults)),
                         [](const testing::TestParamInfo<std::tuple<test::Engine, FirstFault>>& info) {
                             return std::string(test::engine_name(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(RecordFileImport, AMissingRecordFileOrAForeignDataFileIsRefused) {
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    // The path of the data file is still free here, so the check below shows that an unreadable
    // record file is found out before a data file is created.
    TransferResult result = import_record_file(directory.file("none.rec"), data);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("none.rec"), std::string::npos);
    EXPECT_FALSE(file_exists(data));

    // The record file is valid this time, so the refusal can come from the data file alone. Its
    // text must survive: an import may not overwrite a file that is not its own.
    write_bytes(data, "not a database at all, but somebody's notes\n");
    write_bytes(directory.file("in.rec"), bytes_of({make_record("12000000")}));
    result = import_record_file(directory.file("in.rec"), data);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(data + ": not an ORVIKS data file"), std::string::npos)
        << result.message;
    EXPECT_EQ(read_bytes(data), "not a database at all, but somebody's notes\n");
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"ORVIKS.DAT", "in.rec"}));
}

class RecordFileExport : public testing::Test {
protected:
    void SetUp() override {
        // Imported with the higher key first, while expected has key order, so an export in order
        // of arrival fails the comparisons below. If the ASSERT fails, GoogleTest skips the test's
        // body.
        write_bytes(directory.file("in.rec"),
                    bytes_of({make_record("20000000", "B"), make_record("10000000", "A")}));
        ASSERT_TRUE(import_record_file(directory.file("in.rec"), data).ok);
        expected = bytes_of({make_record("10000000", "A"), make_record("20000000", "B")});
    }

    ScratchDirectory directory;
    // Built from directory, so it must stay declared after it: members are initialized in the
    // order of their declaration.
    const std::string data = directory.file("ORVIKS.DAT");
    std::string expected;
};

TEST_F(RecordFileExport, ReplacesAnExistingFileAndLeavesNothingElseBehind) {
    const std::string out = directory.file("out.rec");
    // Longer than the 356 bytes of the two exported records, so a write over the old contents
    // without cutting them off would leave a tail of o's.
    write_bytes(out, std::string(1000, 'o'));
    ::chmod(out.c_str(), 0640);
    const TransferResult result = export_record_file(out, data);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.record_count, 2u);
    EXPECT_TRUE(read_bytes(out) == expected);
    struct stat info;
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission and special bits. 0640 differs from
    // the 0644 that a newly created file commonly gets.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"ORVIKS.DAT", "in.rec", "out.rec"}));
}

TEST_F(RecordFileExport, FollowsASymbolicLinkToItsFile) {
    std::filesystem::create_directory(directory.file("backups"));
    write_bytes(directory.file("backups/latest.rec"), "the backup before");
    // A relative target is resolved from the directory that holds the link, not from the working
    // directory of the process.
    std::filesystem::create_symlink("backups/latest.rec", directory.file("link.rec"));
    const TransferResult result = export_record_file(directory.file("link.rec"), data);
    ASSERT_TRUE(result.ok) << result.message;
    // The link must still be a link: renaming a finished file over its path would replace it and
    // leave the backup old.
    EXPECT_TRUE(std::filesystem::is_symlink(directory.file("link.rec")));
    EXPECT_TRUE(read_bytes(directory.file("backups/latest.rec")) == expected);
}

TEST_F(RecordFileExport, ALinkToNothingIsRefusedWithAPlainMessage) {
    std::filesystem::create_symlink("backups/none.rec", directory.file("link.rec"));
    const TransferResult result = export_record_file(directory.file("link.rec"), data);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              directory.file("link.rec") + ": is a symbolic link to a file that does not exist");
    // The link is still there and no backups directory or temporary file has appeared.
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"ORVIKS.DAT", "in.rec", "link.rec"}));
}

TEST_F(RecordFileExport, RefusesTheDataFileItselfUnderAnyName) {
    std::filesystem::create_symlink("ORVIKS.DAT", directory.file("link.dat"));
    // A hard link has a path of its own that resolves to itself, so comparing resolved paths would
    // miss it; it takes the identity of the file to see that both names are one.
    std::filesystem::create_hard_link(data, directory.file("hard.dat"));
    const std::string before = read_bytes(data);
    for (const char* name : {"ORVIKS.DAT", "link.dat", "hard.dat"}) {
        const TransferResult result = export_record_file(directory.file(name), data);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_NE(result.message.find("data file itself"), std::string::npos) << result.message;
    }
    EXPECT_TRUE(read_bytes(data) == before);
    EXPECT_EQ(stored_keys(data), (std::vector<std::string>{"10000000", "20000000"}));
}

TEST_F(RecordFileExport, AMissingDataFileIsNotCreated) {
    const TransferResult result =
        export_record_file(directory.file("out.rec"), directory.file("NONE.DAT"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("NONE.DAT"), std::string::npos);
    EXPECT_FALSE(file_exists(directory.file("NONE.DAT")));
    // The output file must not appear either, or a failed export could be taken for an empty
    // backup.
    EXPECT_FALSE(file_exists(directory.file("out.rec")));
}

TEST_F(RecordFileExport, WritesStraightIntoAPipe) {
    const std::string fifo = directory.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // The reader needs its own thread: opening a FIFO blocks until the other end is opened too, so
    // one thread doing both in turn would hang.
    std::thread reader([&] { received = read_bytes(fifo); });
    const TransferResult result = export_record_file(fifo, data);
    // Joined before received is looked at; until then the other thread may still be writing to it.
    reader.join();
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(received == expected);
    struct stat info;
    // Uses lstat, which looks at the path itself and does not follow a link that might have taken
    // its place.
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is not replaced by a file";
}

TEST(RecordFileExportToAPipe, AReaderThatGoesAwayIsAnErrorNotASignal) {
    // More records than a pipe holds, into a pipe whose reader closes it.
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    std::vector<ActivityRecord> records;
    // 1000 records are 178,000 bytes, more than the 65,536 a Linux pipe holds by default, so the
    // export cannot finish into the pipe's buffer alone.
    for (int i = 0; i < 1000; ++i) records.push_back(make_record(eight_digits(10000000L + i)));
    write_bytes(directory.file("in.rec"), bytes_of(records));
    ASSERT_TRUE(import_record_file(directory.file("in.rec"), data).ok);
    const std::string fifo = directory.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opens the pipe, which lets the writer's open go on, and closes it without reading. A write
    // to a pipe with no reader raises SIGPIPE, whose default action would end the whole test
    // program, so the export has to turn it into an error result.
    std::thread reader([&] { ::close(::open(fifo.c_str(), O_RDONLY)); });
    const TransferResult result = export_record_file(fifo, data);
    reader.join();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(fifo + ": cannot be written"), std::string::npos) << result.message;
}

// A process killed in the middle of a large import leaves none or all of its
// records, in a file that passes SQLite's integrity check and that a
// read-only open (an export) reads at once.
TEST(RecordFileImport, AKilledImportLeavesNoneOrAllOfItsRecords) {
    ScratchDirectory directory;
    const std::string data = directory.file("ORVIKS.DAT");
    // These keys sort below all those of the large import, which start at 10000000, so 00000001 is
    // the first key whatever the outcome.
    write_bytes(directory.file("stored.rec"),
                bytes_of({make_record("00000001"), make_record("00000002"), make_record("00000003")}));
    ASSERT_TRUE(import_record_file(directory.file("stored.rec"), data).ok);

    constexpr int kCount = 200000;
    {
        std::string bytes;
        bytes.reserve(static_cast<size_t>(kCount) * 178);
        std::vector<long> keys(kCount);
        for (int i = 0; i < kCount; ++i) keys[i] = 10000000L + i;
        // Shuffled keys make the import insert all over the key order instead of appending at its
        // end.
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
        for (long key : keys) {
            // 97 names and 13 values for the second text give long runs of duplicates in the
            // 200,000 records.
            const ActivityRecord record = make_record(eight_digits(key), "N" + std::to_string(key % 97),
                                                      "P" + std::to_string(key % 13));
            bytes.append(record.bytes(), 178);
        }
        write_bytes(directory.file("large.rec"), bytes);
    }

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const TransferResult result = import_record_file(directory.file("large.rec"), data);
        // Leaves with _exit so that the child does not flush output buffers copied from the parent
        // or run its exit handlers and the rest of the tests.
        _exit(result.ok ? 0 : 1);
    }
    // Wait until the import's transaction has written well into the log.
    const std::string log = data + "-wal";
    bool mid_way = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < give_up) {
        struct stat info;
        // 8 MiB is well short of the 35.6 million bytes of the record file, so most of the import
        // should still lie ahead at this point.
        if (::stat(log.c_str(), &info) == 0 && info.st_size > 8 * 1024 * 1024) {
            mid_way = true;
            break;
        }
        int status;
        // If the child has ended by itself there is nothing left to catch; mid_way stays false and
        // the test reports it.
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(pid, SIGKILL);
    // Starts at 0, which reads as a normal exit: if the loop has already collected the child, the
    // next waitpid fails, leaves this untouched, and the WIFSIGNALED check fails as it should.
    int status = 0;
    // Waits for the child to be really gone, so that its file locks are released before the data
    // file is opened again.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(mid_way) << "the import was not caught writing";
    EXPECT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";

    const std::vector<std::string> keys = stored_keys(data);
    // Both ends are allowed because the commit may land between the last look at the log and the
    // kill. Any count between 3 and 200,003 would mean a transaction was split.
    EXPECT_TRUE(keys.size() == 3 || keys.size() == 3 + kCount) << keys.size() << " records";
    EXPECT_EQ(keys.front(), "00000001");
    std::printf("after the kill: %zu records (%s)\n", keys.size(),
                keys.size() == 3 ? "none of the import" : "all of the import");
    EXPECT_EQ(test::integrity_check(data), "ok");
    const TransferResult exported = export_record_file(directory.file("backup.rec"), data);
    ASSERT_TRUE(exported.ok) << exported.message;
    EXPECT_EQ(exported.record_count, keys.size());
}

}  // namespace
}  // namespace orviks
