// The one check of a record that moves through a record file: what an import
// refuses and an export will not write. A fuzz target can call it on any 178
// bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "activity/activity_record.h"

namespace orviks {

// Why record number `number` (from 1, in its file) cannot be imported or
// exported, naming it by number and key; empty when it can. Refused: a
// record_key that is not eight digits, a digit field (priority, the hours
// and minutes of time to complete and of the appointment, day of month,
// reminder days, money) holding anything but digits and blanks, a frequency
// other than D, W or M, and a control byte (below 32, or 127) in the
// activity name, assignee, location or description.
std::string check_record(const ActivityRecord& record, size_t number);

// "record N, key "K"": how a message names a record.
std::string record_label(size_t number, const ActivityRecord& record);

// A key as a message shows it: printable ASCII as it is, other bytes as \xNN.
std::string printable_key(std::string_view key);

}  // namespace orviks
