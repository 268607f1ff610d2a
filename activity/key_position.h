// A position of a store as every engine remembers it between calls: a key
// value and a write order in the order of the key of reference, never an open
// cursor or transaction. Which seek a sequential read makes from it is stated
// here once, for every engine.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "activity/store.h"

namespace orviks::key_position {

// Write orders that stand before and after every stored duplicate of a value:
// start equal positions before the first record of the value, start greater
// after the last.
inline constexpr int64_t kBeforeDuplicates = INT64_MIN;
inline constexpr int64_t kAfterDuplicates = INT64_MAX;

// Where a position stands in the order of the key of reference.
enum class Place { start, end, point };

struct Position {
    Place place = Place::start;
    std::string key;         // the key's bytes at the point
    int64_t order = 0;       // the write order at the point (0 on the primary key)
    std::string record_key;  // the record standing at the point; empty for a start
};

// The seeks of a sequential read in the order of one key.
enum class Seek {
    first,   // the first record
    last,    // the last record
    after,   // the first record after the point (key, order)
    before,  // the last record before the point
    from,    // primary key only: the first record at or after the key
    up_to,   // primary key only: the last record at or before the key
};

// The seek of a read next from a position that is not at the end. On the
// primary key a start equal includes its value; on the alternate keys the
// write order does that.
inline Seek seek_for_next(KeyNumber key, const Position& position) {
    if (position.place != Place::point) return Seek::first;
    return key == kPrimaryKey && position.order == kBeforeDuplicates ? Seek::from : Seek::after;
}

// The seek of a read previous from a position that is not at the start. On
// the primary key a start greater leaves its value before the position; on
// the alternate keys the write order does that.
inline Seek seek_for_previous(KeyNumber key, const Position& position) {
    if (position.place != Place::point) return Seek::last;
    return key == kPrimaryKey && position.order == kAfterDuplicates ? Seek::up_to : Seek::before;
}

// The seek of a start: the first record at or after the value (equal on the
// primary key), or after every duplicate of it; and the position it leaves.
inline Seek seek_for_start(KeyNumber key, bool greater) {
    return key == kPrimaryKey && !greater ? Seek::from : Seek::after;
}
inline Position start_position(const std::string& value, bool greater) {
    return {Place::point, value, greater ? kAfterDuplicates : kBeforeDuplicates, {}};
}

inline Position end_of_file() { return {Place::end, {}, 0, {}}; }

// The bytes of one of a record's keys, as a position holds them.
inline std::string key_bytes(const ActivityRecord& record, int key) {
    return std::string(key_field(record, static_cast<KeyNumber>(key)));
}

// After a rewrite a position at the rewritten record stays with it, wherever
// its new key value and write order in the key of reference (`orders`, one
// per key) place it.
inline void follow_rewritten_record(Position& position, KeyNumber key, const ActivityRecord& record,
                                    const std::array<int64_t, 4>& orders) {
    if (position.place != Place::point || position.record_key != key_bytes(record, kPrimaryKey)) return;
    position.key = key_bytes(record, key);
    position.order = orders[key];
}

inline StorePosition to_store_position(KeyNumber key, const Position& position) {
    return {key, static_cast<int>(position.place), position.key, position.order, position.record_key};
}

inline Position from_store_position(const StorePosition& position) {
    return {static_cast<Place>(position.place), position.key_value, position.order, position.record_key};
}

}  // namespace orviks::key_position
