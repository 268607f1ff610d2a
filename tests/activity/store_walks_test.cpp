// The walks of the store that the inquiries take at scale: the distinct values
// of an alternate key read from its index in both directions, a position
// taken and come back to later, also after a close and an open, and the
// count of the records that the report's progress goes by; on each engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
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

// Fills a value with blanks to the 10 characters of a stored location, as "Yard" gets six. The
// value may not be longer than 10: the subtraction is unsigned and would wrap round to a huge
// count.
std::string padded(const std::string& value) { return value + std::string(10 - value.size(), ' '); }

class StoreWalks : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.open(file.name(), OpenMode::read_write).ok());
        // Locations with duplicates, written out of order.
        const char* rows[][2] = {{"10000000", "Office"}, {"20000000", "Garden"}, {"30000000", "Office"},
                                 {"40000000", "Attic"},  {"50000000", "Garden"}, {"60000000", "Yard"}};
        // The keys rise while the locations jump about, so location order differs from key order.
        // Among equal locations the earlier write comes first: 20000000 before 50000000 in the
        // Garden.
        for (const auto& row : rows) ASSERT_TRUE(store.write(make_record(row[0], "Job", "Ann", row[1])).ok());
    }

    // Uses EXPECT, since a function that returns a value cannot contain ASSERT.
    std::vector<std::string> values(const std::string& from, Toward toward, size_t limit) {
        std::vector<std::string> found;
        EXPECT_TRUE(store.distinct_values(kLocationKey, from, toward, limit, found).ok());
        return found;
    }

    // The order of these three members matters. The store is made from the file and the reference
    // from the store, and destruction runs backwards, so the store is gone before its file is.
    const ScratchDataFile file{GetParam()};
    const std::unique_ptr<ActivityStore> owned = file.store();
    ActivityStore& store = *owned;
};

TEST_P(StoreWalks, DistinctValuesEachOnceNearestFirst) {
    const std::string attic = padded("Attic"), garden = padded("Garden"), office = padded("Office"),
                      yard = padded("Yard");
    // The start value itself is left out: from the Garden toward later come Office and Yard. It
    // need not be stored, as "G" finds the Garden, and an empty one begins at the near end of the
    // direction taken, Attic for later and Yard for earlier.
    struct Case {
        std::string from;
        Toward toward;
        size_t limit;
        std::vector<std::string> expected;
    } cases[] = {
        {"", Toward::later, 10, {attic, garden, office, yard}},
        {"", Toward::later, 2, {attic, garden}},
        {garden, Toward::later, 10, {office, yard}},
        {"G", Toward::later, 1, {garden}},  // a value between the stored ones
        {yard, Toward::later, 10, {}},
        {"", Toward::earlier, 10, {yard, office, garden, attic}},
        {office, Toward::earlier, 10, {garden, attic}},
        {"P", Toward::earlier, 1, {office}},
        {attic, Toward::earlier, 10, {}},
        {"", Toward::later, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(values(c.from, c.toward, c.limit), c.expected)
            << "from \"" << c.from << "\" " << (c.toward == Toward::later ? "later" : "earlier");
}

TEST_P(StoreWalks, DistinctValuesLeaveThePositionAsItWas) {
    ASSERT_TRUE(store.start_equal(kLocationKey, padded("Garden")).ok());
    ActivityRecord record;
    ASSERT_TRUE(store.read_next(record).ok());
    EXPECT_EQ(key_of(record), "20000000");
    // The values are dropped; what counts is that the next read still gives the second Garden
    // record.
    values("", Toward::later, 10);
    ASSERT_TRUE(store.read_next(record).ok());
    EXPECT_EQ(key_of(record), "50000000");
}

TEST_P(StoreWalks, APositionTakenIsComeBackToAlsoAfterAReopen) {
    ASSERT_TRUE(store.start_equal(kLocationKey, padded("Garden")).ok());
    ActivityRecord record;
    ASSERT_TRUE(store.read_next(record).ok());  // 20000000, the first Garden
    const StorePosition taken = store.position();
    // These two reads go on to 50000000 and then out of the Garden to 10000000 in the Office, so
    // restoring the position has a real distance to go back.
    ASSERT_TRUE(store.read_next(record).ok());
    ASSERT_TRUE(store.read_next(record).ok());

    store.restore_position(taken);
    ASSERT_TRUE(store.read_next(record).ok());
    EXPECT_EQ(key_of(record), "50000000") << "the read after the position taken";

    // The position taken is a value held by the test, so it outlives the close and also serves an
    // open in another mode.
    ASSERT_TRUE(store.close().ok());
    ASSERT_TRUE(store.open(file.name(), OpenMode::read_only).ok());
    store.restore_position(taken);
    ASSERT_TRUE(store.read_previous(record).ok());
    EXPECT_EQ(key_of(record), "40000000") << "before the first Garden in location order: the Attic";
}

TEST_P(StoreWalks, CountsTheRecordsAsTheyStand) {
    size_t count = 0;
    ASSERT_TRUE(store.count_records(count).ok());
    EXPECT_EQ(count, 6u);
    ASSERT_TRUE(store.delete_record(make_record("30000000", "Job", "Ann", "Office")).ok());
    ASSERT_TRUE(store.count_records(count).ok());
    EXPECT_EQ(count, 5u);
    // A second file of the same engine, never written to. The count still holds 5 from above, so
    // the 0 must come from the call.
    const ScratchDataFile empty_file{GetParam()};
    const std::unique_ptr<ActivityStore> empty = empty_file.store();
    ASSERT_TRUE(empty->open(empty_file.name(), OpenMode::read_write).ok());
    ASSERT_TRUE(empty->count_records(count).ok());
    EXPECT_EQ(count, 0u);
}

// Runs every test of the suite once for each engine, with the engine's name at the end of the test
// name.
INSTANTIATE_TEST_SUITE_P(Engines, StoreWalks, testing::ValuesIn(test::kEngines),
                         [](const testing::TestParamInfo<Engine>& info) { return test::engine_name(info.param); });

}  // namespace
}  // namespace orviks
