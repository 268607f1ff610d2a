// The inquiries: browsing the activities by activity name, by assignee or by
// location, from a box of the key's distinct values to a list of activities.
#pragma once

#include "app/app.h"

namespace orviks {

enum class InquiryKind { activities = 1, assignments = 2, locations = 3 };

// The whole inquiry; returns when the user leaves the value box.
void run_inquiry(App& app, InquiryKind kind);

}  // namespace orviks
