// What every store shares: the key fields of a record, the statuses and their
// wording in messages, the batch of a whole import, and the choice of engine.
#include "activity/store.h"

#include <cassert>
#include <cstddef>

#include "activity/postgres_store.h"
#include "activity/sqlite_store.h"
#include "activity/store_name.h"

namespace orviks {

// The view points into `record` and is valid only as long as it is. It spans the whole field,
// whatever the field holds, so keys of one kind have equal length.
std::string_view key_field(const ActivityRecord& record, KeyNumber key) {
    switch (key) {
        case kPrimaryKey: return {record.record_key, sizeof record.record_key};
        case kActivityNameKey: return {record.activity_name, sizeof record.activity_name};
        case kAssignedToKey: return {record.assigned_to, sizeof record.assigned_to};
        case kLocationKey: break;
    }
    assert(key == kLocationKey);
    return {record.location, sizeof record.location};
}

// Reads exactly two characters of `code`, so a shorter string must not be passed.
FileStatus make_status(const char* code, std::string detail) {
    FileStatus status;
    status.code[0] = code[0];
    status.code[1] = code[1];
    status.detail = std::move(detail);
    return status;
}

std::string describe_failure(const std::string& name, const FileStatus& status) {
    return display_name(name) + ": " + (status.detail.empty() ? std::string("failure") : status.detail);
}

std::string describe_fatal_failure(const std::string& name, const std::string& operation, const FileStatus& status) {
    // The code has no terminating null, hence the explicit length of 2.
    return describe_failure(name, status) + " (" + operation + ", status " + std::string(status.code, 2) + ")";
}

FileStatus write_all(ActivityStore& store, const std::vector<ActivityRecord>& records, size_t& refused_index) {
    FileStatus status = store.begin_batch();
    BatchRefusal refused;
    for (size_t i = 0; i < records.size() && status.ok(); ++i) status = store.add_to_batch(records[i], refused);
    if (status.ok()) status = store.commit_batch(refused);
    // The refusal may concern a record before the last one added, so the index comes from
    // `refused`, not from the loop: number 3 gives index 2. Without an invalid key, refused_index
    // is left as it was.
    if (status.invalid_key()) refused_index = refused.number - 1;
    // Covers a failure at any stage, the begin and the commit included, so that no batch stays
    // under way.
    if (!status.ok()) store.abandon_batch();
    return status;
}

std::unique_ptr<ActivityStore> make_store(const std::string& name) {
    if (names_server(name)) return std::make_unique<PostgresStore>();
    return std::make_unique<SqliteStore>();
}

}  // namespace orviks
