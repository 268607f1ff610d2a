// The list stage of the inquiries: every activity holding one value of the
// inquiry key, 18 lines a page, with a selection bar, paging with F1 and F2,
// and Enter opening the selected activity in Display mode. Also the key
// fields an inquiry kind works on, shared with the value box.
#pragma once

#include <array>
#include <string>

#include "activity/activity_record.h"
#include "activity/store.h"
#include "app/app.h"
#include "app/inquiry.h"

namespace orviks {

inline constexpr int kInquiryValueLength = 10;
inline constexpr int kListLineLength = 78;
inline constexpr int kListPageLines = 18;

// One value of an inquiry key, as stored in the record (blank padded).
using InquiryValue = std::array<char, kInquiryValueLength>;

// The alternate key an inquiry browses by.
KeyNumber inquiry_key_number(InquiryKind kind);
// The field of the inquiry key in a record (10 characters).
char* inquiry_key_field(ActivityRecord& record, InquiryKind kind);
const char* inquiry_key_field(const ActivityRecord& record, InquiryKind kind);
InquiryValue inquiry_value_of(const ActivityRecord& record, InquiryKind kind);

// The 78-character list line of a record: the two other key fields, the start
// of the description, the frequency, the day of month, the weekday, week and
// month flags as their letters and digits, and the priority.
std::string build_list_line(const ActivityRecord& record, InquiryKind kind);

// Row 2: the key label and the chosen value; row 4: the column headings.
void show_list_heading(App& app, InquiryKind kind, const InquiryValue& value);

// The list of the activities with the chosen value. Returns on Esc, when no
// record holds the value (any more), or when the selected line has no record.
void show_inquiry_list(App& app, InquiryKind kind, const InquiryValue& value);

}  // namespace orviks
