// The positioning rules and statuses of the data file's operations, as scripts
// of operations over a small file: sequential reads in each key's order,
// duplicates of alternate keys in write order, both ends, starts, and reads
// after rewrites, deletes and writes. Every script runs on each engine.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "activity/store.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/store_engines.h"

namespace orviks {
namespace {

using test::key_of;
using test::Engine;
using test::make_record;
using test::ScratchDataFile;

enum class Op { next, previous, by_key, start_equal, start_greater, write, rewrite, remove, reopen };

// One operation with its expected outcome. status is the first character of the two-character
// code: in these scripts '0' is success, '1' is running off either end, and '2' is a key not found
// or already present. key matters to the starts alone.
struct Step {
    Op op;
    std::string argument;  // a record_key (reads by key, writes, rewrites, deletes) or a key value
    KeyNumber key = kPrimaryKey;
    char status = '0';
    std::string read = {};      // the record_key a successful read leaves in the working record
    std::string new_name = {};  // write and rewrite: the activity_name to store
};

// The name serves as both description and test name. Characters other than letters and digits
// become underscores there, so it can be an ordinary sentence.
struct Script {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

// Built by length, since a literal would end at its first zero byte. These bytes sort below every
// letter and digit, so a start greater than them stands before the first record of the chosen
// order. It must be defined above kScripts, because these objects are initialised from top to
// bottom.
const std::string kZeros(10, '\0');

Step next(const std::string& read) { return {Op::next, "", kPrimaryKey, '0', read}; }
Step previous(const std::string& read) { return {Op::previous, "", kPrimaryKey, '0', read}; }
Step next_at_end() { return {Op::next, "", kPrimaryKey, '1'}; }
Step previous_at_start() { return {Op::previous, "", kPrimaryKey, '1'}; }
// A read by key that succeeds must leave the very key it asked for, so the expected record follows
// from the argument; for another status none is expected.
Step by_key(const std::string& key, char status = '0') {
    return {Op::by_key, key, kPrimaryKey, status, status == '0' ? key : ""};
}
// A start only sets the position and the order of reference. It reads no record, so a script shows
// its effect by the next or previous step that follows.
Step start_equal(KeyNumber key, const std::string& value, char status = '0') {
    return {Op::start_equal, value, key, status};
}
Step start_greater(KeyNumber key, const std::string& value, char status = '0') {
    return {Op::start_greater, value, key, status};
}
Step write(const std::string& key, const std::string& name, char status = '0') {
    return {Op::write, key, kPrimaryKey, status, "", name};
}
// An empty name means that the stored activity_name is kept, which lets a script rewrite a record
// without moving it in name order.
Step rewrite(const std::string& key, const std::string& name = "", char status = '0') {
    return {Op::rewrite, key, kPrimaryKey, status, "", name};
}
Step remove(const std::string& key, char status = '0') {
    return {Op::remove, key, kPrimaryKey, status};
}
Step reopen() { return {Op::reopen, ""}; }

// The file every script starts from, written in this order (not record_key
// order), so that write order and key order differ:
//   record_key  activity_name  assigned_to  location
//   30000000    B              P            Y
//   10000000    B              P            X
//   40000000    A              P            X
//   20000000    A              Q            X
// By name: 40 20 (A), 30 10 (B). By assignee: 30 10 40 (P), 20 (Q).
// By location: 10 40 20 (X), 30 (Y).
const ActivityRecord kFixture[] = {
    make_record("30000000", "B", "P", "Y"),
    make_record("10000000", "B", "P", "X"),
    make_record("40000000", "A", "P", "X"),
    make_record("20000000", "A", "Q", "X"),
};

// The scripts treat the position as a place between records in the order of the current key. In
// the script with a moving rewrite, the name order is 40 20 30 10; after 40 is read and renamed
// from A to C it becomes 20 30 10 40. Reads go on from the new place, so next is at the end, and
// previous gives 40 and then 10. A successful start or read by key changes the order of reference;
// a failed one leaves both order and position alone.
const Script kScripts[] = {
    {"after open read next gives the lowest record_key, then record_key order",
     {next("10000000"), next("20000000"), next("30000000"), next("40000000"), next_at_end()}},
    {"read previous after the end gives the last record",
     {next("10000000"), next("20000000"), next("30000000"), next("40000000"), next_at_end(),
      previous("40000000"), previous("30000000")}},
    {"the end stays the end until a read previous",
     {start_greater(kPrimaryKey, "35000000"), next("40000000"), next_at_end(), next_at_end(),
      previous("40000000")}},
    {"read next after the start gives the first record",
     {previous_at_start(), previous_at_start(), next("10000000"), previous_at_start(),
      next("10000000")}},
    {"read previous right after open is at the start",
     {previous_at_start(), next("10000000")}},
    {"after a rewrite reads continue from the rewritten record",
     {next("10000000"), next("20000000"), rewrite("20000000"), next("30000000"),
      previous("20000000")}},
    {"after a delete of the record last read, read next gives its follower",
     {next("10000000"), next("20000000"), remove("20000000"), next("30000000"),
      previous("10000000")}},
    {"after a delete of the last record read previous still works",
     {start_greater(kPrimaryKey, "35000000"), next("40000000"), remove("40000000"), next_at_end(),
      previous("30000000")}},
    {"after a read by key reads continue in record_key order",
     {start_greater(kActivityNameKey, kZeros), next("40000000"), by_key("30000000"),
      next("40000000"), by_key("20000000"), previous("10000000")}},
    {"start greater with zero bytes reads all by activity_name, duplicates in write order",
     {start_greater(kActivityNameKey, kZeros), next("40000000"), next("20000000"),
      next("30000000"), next("10000000"), next_at_end(), previous("10000000")}},
    {"start greater with zero bytes reads all by assigned_to, duplicates in write order",
     {start_greater(kAssignedToKey, kZeros), next("30000000"), next("10000000"), next("40000000"),
      next("20000000"), next_at_end()}},
    {"start greater with zero bytes reads all by location, duplicates in write order",
     {start_greater(kLocationKey, kZeros), next("10000000"), next("40000000"), next("20000000"),
      next("30000000"), next_at_end()}},
    {"start greater with zero bytes has nothing before it",
     {start_greater(kActivityNameKey, kZeros), previous_at_start(), next("40000000")}},
    {"read previous in an alternate order runs the duplicates backwards",
     {start_greater(kActivityNameKey, kZeros), next("40000000"), next("20000000"),
      next("30000000"), next("10000000"), previous("30000000"), previous("20000000"),
      previous("40000000"), previous_at_start()}},
    {"start equal positions before the first duplicate of the value",
     {start_equal(kActivityNameKey, "B"), next("30000000"), next("10000000"), next_at_end()}},
    {"start equal then read previous gives the record before the value",
     {start_equal(kActivityNameKey, "B"), previous("20000000")}},
    {"start greater positions after every duplicate of the value",
     {start_greater(kActivityNameKey, "A"), next("30000000")}},
    {"start greater then read previous gives the last duplicate of the value",
     {start_greater(kActivityNameKey, "A"), previous("20000000")}},
    {"start on the primary key",
     {start_equal(kPrimaryKey, "20000000"), next("20000000"), start_greater(kPrimaryKey, "20000000"),
      next("30000000"), start_greater(kPrimaryKey, "20000000"), previous("20000000"),
      start_equal(kPrimaryKey, "20000000"), previous("10000000"),
      start_greater(kPrimaryKey, "00000000"), next("10000000")}},
    {"a start that finds nothing gives 2 and leaves key and position",
     {next("10000000"), start_equal(kActivityNameKey, "C", '2'),
      start_greater(kActivityNameKey, "B", '2'), start_equal(kPrimaryKey, "25000000", '2'),
      start_greater(kPrimaryKey, "40000000", '2'), next("20000000")}},
    {"a rewrite that moves the record in the order of reference: reads continue from its new place",
     {start_greater(kActivityNameKey, kZeros), next("40000000"), rewrite("40000000", "C"),
      next_at_end(), previous("40000000"), previous("10000000")}},
    {"a rewrite that keeps the value keeps the record's place among its duplicates",
     {start_greater(kActivityNameKey, kZeros), next("40000000"), rewrite("40000000", "A"),
      next("20000000"), previous("40000000")}},
    {"a delete in an alternate order: read next gives the follower",
     {start_greater(kActivityNameKey, kZeros), next("40000000"), remove("40000000"),
      next("20000000"), next("30000000")}},
    {"a duplicate written later comes last among its value",
     {start_equal(kActivityNameKey, "A"), next("40000000"), write("05000000", "A"),
      next("20000000"), next("05000000"), next("30000000")}},
    {"a duplicate written after the last read one was deleted is still read",
     {start_equal(kActivityNameKey, "A"), next("40000000"), next("20000000"), remove("20000000"),
      write("50000000", "A"), next("50000000"), next("30000000")}},
    {"a record written after the position is read next",
     {next("10000000"), write("15000000", "Z"), next("15000000"), next("20000000")}},
    {"statuses of writes, rewrites, deletes and reads by key",
     {write("10000000", "X", '2'), rewrite("50000000", "", '2'), remove("50000000", '2'),
      by_key("50000000", '2'), write("50000000", "X"), by_key("50000000"), remove("50000000"),
      by_key("50000000", '2')}},
    {"a failed read by key leaves key and position",
     {start_greater(kActivityNameKey, kZeros), next("40000000"), by_key("45000000", '2'),
      next("20000000")}},
    {"a close and open start again at the first record_key",
     {start_greater(kLocationKey, kZeros), next("10000000"), next("40000000"), reopen(),
      next("10000000"), next("20000000")}},
    {"write order of duplicates survives a close and open",
     {write("05000000", "A"), reopen(), start_equal(kActivityNameKey, "A"), next("40000000"),
      next("20000000"), next("05000000")}},
};

// The parameter pairs one engine with one script, so a failure names both, and a rule that one
// engine breaks does not hide the other results.
class DataFilePositioning : public testing::TestWithParam<std::tuple<Engine, Script>> {};

// Writes the fixture, closes and opens again, so that each script begins from a fresh open and not
// from wherever the last write left the store. After that every step is run on the same store, as
// the position carried from step to step is the thing under test.
TEST_P(DataFilePositioning, FollowsTheScript) {
    const ScratchDataFile file(std::get<0>(GetParam()));
    const std::string& name = file.name();
    const std::unique_ptr<ActivityStore> store = file.store();
    ActivityStore& data = *store;
    ASSERT_TRUE(data.open(name, OpenMode::read_write).ok());
    for (const ActivityRecord& record : kFixture) ASSERT_TRUE(data.write(record).ok());
    ASSERT_TRUE(data.close().ok());
    ASSERT_TRUE(data.open(name, OpenMode::read_write).ok());

    // No script stores or expects this key, so a working record that was never filled cannot pass
    // for a successful read.
    ActivityRecord working = make_record("99999999", "working");
    const std::vector<Step>& steps = std::get<1>(GetParam()).steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        // The key wanted goes into the working record before the copy is taken. A failed read by
        // key is thus compared with a record that already holds the requested key.
        if (step.op == Op::by_key) test::fill(working.record_key, 8, step.argument);
        const ActivityRecord before = working;
        FileStatus status;
        switch (step.op) {
            case Op::next: status = data.read_next(working); break;
            case Op::previous: status = data.read_previous(working); break;
            case Op::by_key: status = data.read_by_key(working.key_text(), working); break;
            case Op::start_equal:
            case Op::start_greater: {
                ActivityRecord probe = make_record("        ");
                // Picks the field that the chosen key is read from; location is what remains when
                // the other three do not match.
                char* field = step.key == kPrimaryKey ? probe.record_key
                              : step.key == kActivityNameKey ? probe.activity_name
                              : step.key == kAssignedToKey   ? probe.assigned_to
                                                             : probe.location;
                // Copies by length because the value may consist of zero bytes. Only that many
                // bytes are replaced: for "B" just the first, the rest staying as make_record left
                // it. The value must not be longer than the field.
                std::memcpy(field, step.argument.data(), step.argument.size());
                status = step.op == Op::start_equal ? data.start_equal(step.key, key_field(probe, step.key))
                                                    : data.start_greater(step.key, key_field(probe, step.key));
                break;
            }
            // Records written by a script always get P and X, so they differ from one another in
            // record_key and activity_name alone.
            case Op::write: status = data.write(make_record(step.argument, step.new_name, "P", "X")); break;
            case Op::rewrite: {
                // The stored record with a new description (and the new
                // name, if any), read through a second open so that the
                // position of `data` sees only the rewrite.
                ActivityRecord changed = make_record(step.argument);
                const std::unique_ptr<ActivityStore> reader = file.store();
                ASSERT_TRUE(reader->open(name, OpenMode::read_only).ok());
                // The status is not checked, because some scripts rewrite a record that does not
                // exist. For 50000000 the read finds nothing, the record made from the key alone
                // goes on to the rewrite, and that is where the expected '2' must come from.
                reader->read_by_key(changed.key_text(), changed);
                reader->close();
                // Makes the rewrite change something even when no new name is given, so it cannot
                // pass as a rewrite of identical data.
                test::fill(changed.description, sizeof changed.description, "changed");
                if (!step.new_name.empty())
                    test::fill(changed.activity_name, sizeof changed.activity_name, step.new_name);
                status = data.rewrite(changed);
                break;
            }
            // Apart from the record_key the fields are make_record's defaults and need not match
            // what is stored, so the delete has to find its record by key.
            case Op::remove: status = data.delete_record(make_record(step.argument)); break;
            // The close is asserted by itself, since the step's expected status is compared with
            // that of the open. The same store object is used again, so no position or order may
            // outlive the close.
            case Op::reopen:
                ASSERT_TRUE(data.close().ok());
                status = data.open(name, OpenMode::read_write);
                break;
        }
        // ASSERT and not EXPECT: once a step goes wrong the position is no longer the one the
        // script assumes, and later failures would only mislead. The trace set above gives the
        // number of the step, counted from 1.
        ASSERT_EQ(status.first(), step.status) << "status " << std::string(status.code, 2) << " "
                                               << status.detail;
        // Only these three operations are given the working record, so it is examined after them
        // alone.
        const bool reads = step.op == Op::next || step.op == Op::previous || step.op == Op::by_key;
        if (reads && status.ok()) {
            ASSERT_EQ(key_of(working), step.read);
        } else if (reads) {
            // The whole record is compared, not just its key, so that a read which fails after
            // filling in part of the record is caught as well.
            ASSERT_EQ(0, std::memcmp(working.bytes(), before.bytes(), ActivityRecord::kSize))
                << "a read that fails leaves the working record as it was";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, DataFilePositioning,
                         testing::Combine(testing::ValuesIn(test::kEngines), testing::ValuesIn(kScripts)),
                         [](const testing::TestParamInfo<std::tuple<Engine, Script>>& info) {
                             // Builds names like engine_16_start_equal_..., as GoogleTest accepts
                             // only letters, digits and underscores and wants each name to be
                             // unique. The number guards against two sentences that become the
                             // same once their punctuation is replaced.
                             std::string name = test::engine_name(std::get<0>(info.param));
                             // Combine varies its last list fastest, so the remainder is the
                             // script's place in kScripts, counted from 0. With the 30 scripts
                             // here, index 31 gives 1, the second script under the second engine,
                             // and a script keeps its number on every engine.
                             name += "_" + std::to_string(info.index % std::size(kScripts)) + "_";
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold. A sentence such as "start on
                             // the primary key" becomes start_on_the_primary_key.
                             for (const char* c = std::get<1>(info.param).name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
}  // namespace orviks
