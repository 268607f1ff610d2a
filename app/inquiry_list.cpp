// The list stage of the inquiries. A page is read from the data file in the
// order of the inquiry key, from the first record of the chosen value on: the
// next page goes on from the file position after the last line shown. The
// previous page and the page shown again after Display mode are built anew
// from the file position remembered before the page's first record, when
// that record still comes next there; otherwise (it was deleted or moved in
// Display mode) from the start of the value, passing over records up to the
// remembered first record of that page.
#include "app/inquiry_list.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/fatal_error.h"
#include "app/maintenance.h"
#include "app/mode_line.h"
#include "app/screen_operations.h"
#include "screen/keys.h"

namespace orviks {

namespace {

// Screen texts of the list.
constexpr std::string_view kActivityLabelDescriptor = "0225160000";
constexpr std::string_view kActivityLabel = "Activity Name - ";
constexpr std::string_view kLocationLabelDescriptor = "0225160000";
constexpr std::string_view kLocationLabel = "Location Name - ";
constexpr std::string_view kAssigneeLabelDescriptor = "0222190000";
constexpr std::string_view kAssigneeLabel = "Assigned To Name - ";
constexpr std::string_view kChosenValueDescriptor = "0241100100";
constexpr std::string_view kColumnHeadingsDescriptor = "0402780100";
constexpr std::string_view kKeyLineFirstDescriptor = "2402230100";
constexpr std::string_view kKeyLineFirst = " F1-More  F2-Previous  ";
constexpr std::string_view kKeyLineSecondDescriptor = "2425450100";
constexpr std::string_view kKeyLineSecond = "Enter-Display Detail  Esc-Exit  Up/Down Arrow";
constexpr std::string_view kNoMoreDescriptor = "2403081001";
constexpr std::string_view kNoMore = " No more";
constexpr std::string_view kNoPreviousDescriptor = "2412121001";
constexpr std::string_view kNoPrevious = " No previous";
constexpr std::string_view kHeaderLineDescriptor = "0202780000";

// Column headings: the two other fields by kind, then the rest.
constexpr std::string_view kActivitiesHeadings = "Assigned   Location  ";
constexpr std::string_view kAssignmentsHeadings = "Activity   Location  ";
constexpr std::string_view kLocationsHeadings = "Activity   Assigned  ";
constexpr std::string_view kScheduleHeadings = " Description        D Dt smtwtfs 1234L";
constexpr std::string_view kMonthHeadings = " jfmamjjasond Pri";
static_assert(kActivitiesHeadings.size() == 21 && kAssignmentsHeadings.size() == 21 &&
              kLocationsHeadings.size() == 21);
static_assert(kScheduleHeadings.size() == 38 && kMonthHeadings.size() == 17);

// The letters and digits that stand for set flags on a list line.
constexpr std::string_view kWeekdayLetters = "smtwtfs";
constexpr std::string_view kWeekLetters = "12345";
constexpr std::string_view kMonthLetters = "jfmamjjasond";

constexpr int kDescriptionShown = 18;

using RecordKey = std::array<char, 8>;

std::string descriptor_for_row(int row, std::string_view rest) {
    std::string descriptor{static_cast<char>('0' + row / 10), static_cast<char>('0' + row % 10)};
    descriptor.append(rest);
    return descriptor;
}

// The two other key fields of a kind, in their column order.
struct OtherFields {
    const char* first;
    const char* second;
};

OtherFields other_fields(const ActivityRecord& record, InquiryKind kind) {
    switch (kind) {
    case InquiryKind::activities: return {record.assigned_to, record.location};
    case InquiryKind::assignments: return {record.activity_name, record.location};
    case InquiryKind::locations: break;
    }
    return {record.activity_name, record.assigned_to};
}

void append_flags(std::string& line, const char* flags, std::string_view letters) {
    for (size_t i = 0; i < letters.size(); ++i) line += flag_is_set(flags[i]) ? letters[i] : ' ';
}

// One line of the line table: the text shown and the record_key of the record
// on it. A line no record has filled is blank and opens nothing.
struct ListEntry {
    std::string line = std::string(kListLineLength, ' ');
    RecordKey record_key{};
    bool filled = false;
};

class InquiryList {
public:
    InquiryList(App& app, InquiryKind kind, const InquiryValue& value)
        : app_(app), kind_(kind), value_(value) {}

    void run();

private:
    bool build_remembered_page();
    bool build_at_remembered_position();
    bool build_from_value_start();
    bool fill_page();
    void finish_page();
    void reset_lines() { lines_.fill(ListEntry{}); }
    void show_line(int number, bool selected);
    bool holds_value(const ActivityRecord& record) const {
        return std::memcmp(inquiry_key_field(record, kind_), value_.data(), value_.size()) == 0;
    }
    bool open_selected_activity();
    void next_page();
    void previous_page();
    void restart_at_first_page();
    FileStatus checked(const FileStatus& status, const char* operation) {
        return check_file_status(status, app_.data_file_name, operation);
    }

    App& app_;
    const InquiryKind kind_;
    const InquiryValue value_;

    // Where each page seen starts: its first record_key, and the file
    // position just before that record.
    struct PageStart {
        RecordKey first_key{};
        StorePosition before;
    };
    std::vector<PageStart> page_starts_;
    int page_ = 1;
    bool end_ = false;          // the page ran into the end of the file or another value
    bool seek_ = false;         // the next build passes over records to the page's first one
    // The next build starts at the remembered position and its first record
    // must be the page's first one.
    bool at_position_ = false;
    int remembered_line_ = 0;   // the line to select again after Display mode; 0 none
    std::array<ListEntry, kListPageLines> lines_{};
    int line_count_ = 0;
    int selected_ = 1;
};

void InquiryList::run() {
    app_.console.set_cursor(24, 79);
    if (!build_from_value_start()) return;
    for (;;) {
        show_line(selected_, true);
        int code = read_key(app_);
        const bool extended = code == keys::kExtended;
        if (extended) code = read_key(app_);

        if (extended && code == keys::kF1) {
            if (end_) {
                show_field(app_, kNoMoreDescriptor, kNoMore);
                continue;
            }
            next_page();
        } else if (extended && code == keys::kF2) {
            if (page_ == 1) {
                show_field(app_, kNoPreviousDescriptor, kNoPrevious);
                continue;
            }
            previous_page();
            if (!build_remembered_page()) return;
        } else if (!extended && code == keys::kEsc) {
            clear_work_area(app_);
            return;
        } else if (!extended && code == keys::kEnter) {
            remembered_line_ = selected_;
            if (!open_selected_activity()) {
                clear_work_area(app_);
                return;
            }
            // The page is built again from its first record, the same line selected.
            reset_lines();
            show_field(app_, kHeaderLineDescriptor);
            clear_work_area(app_);
            show_header(app_);
            if (!build_remembered_page()) return;
        } else if ((extended && (code == keys::kUp || code == keys::kShiftTab))) {
            show_line(selected_, false);
            selected_ = selected_ > 1 ? selected_ - 1 : std::max(line_count_, 1);
        } else if ((extended && code == keys::kDown) || (!extended && code == keys::kTab)) {
            show_line(selected_, false);
            selected_ = selected_ < line_count_ ? selected_ + 1 : 1;
        }
        // Every other key is ignored.
    }
}

// Builds the current page again: from the position remembered before its
// first record, or from the start of the value when that record does not
// come next there (and on page 1).
bool InquiryList::build_remembered_page() {
    if (page_ != 1 && build_at_remembered_position()) return true;
    seek_ = page_ != 1;
    return build_from_value_start();
}

// False, with nothing shown, when the record after the remembered position
// is not the page's first record any more.
bool InquiryList::build_at_remembered_position() {
    end_ = false;
    app_.data_file.restore_position(page_starts_[page_ - 1].before);
    at_position_ = true;
    const bool built = fill_page();
    at_position_ = false;
    if (!built) return false;
    show_list_heading(app_, kind_, value_);
    finish_page();
    return true;
}

// Positions the file at the first record of the value and builds the page
// (passing over records to its first one when the seek flag is set). When that
// first record is gone, the list starts again at page 1. False when no record
// holds the value any more.
bool InquiryList::build_from_value_start() {
    for (;;) {
        end_ = false;
        const std::string_view value(value_.data(), value_.size());
        FileStatus status = checked(app_.data_file.start_equal(inquiry_key_number(kind_), value), "start equal");
        if (!status.ok()) return false;
        show_list_heading(app_, kind_, value_);
        if (fill_page()) break;
        restart_at_first_page();
    }
    finish_page();
    return true;
}

void InquiryList::restart_at_first_page() {
    page_ = 1;
    page_starts_.clear();
    seek_ = false;
    remembered_line_ = 0;
}

// Reads the lines of the page from the file position on. False when the seek
// for the page's first record met the end of the value before finding it, or
// when the record at a remembered position is not the page's first.
bool InquiryList::fill_page() {
    int number = 1;
    while (number <= kListPageLines) {
        const StorePosition before = app_.data_file.position();
        FileStatus status = checked(app_.data_file.read_next(app_.record), "read next");
        if (status.at_end()) {
            end_ = true;
            if (seek_ || at_position_) return false;
            break;
        }
        const ActivityRecord& record = app_.record;
        if (at_position_) {
            if (!holds_value(record) ||
                std::memcmp(record.record_key, page_starts_[page_ - 1].first_key.data(), sizeof record.record_key) != 0)
                return false;
            at_position_ = false;
        }
        if (seek_) {
            if (!holds_value(record)) return false;
            if (std::memcmp(record.record_key, page_starts_[page_ - 1].first_key.data(), sizeof record.record_key) != 0)
                continue;
            seek_ = false;
        }
        if (!holds_value(record)) {
            end_ = true;
            break;
        }
        ListEntry& entry = lines_[number - 1];
        entry.line = build_list_line(record, kind_);
        std::memcpy(entry.record_key.data(), record.record_key, sizeof record.record_key);
        entry.filled = true;
        show_line(number, false);
        if (number == 1) {
            if (page_starts_.size() < static_cast<size_t>(page_)) page_starts_.resize(page_);
            page_starts_[page_ - 1] = {entry.record_key, before};
        }
        ++number;
    }
    line_count_ = number - 1;
    return true;
}

// The page is complete: select line 1, or the remembered line (the last line
// when the page has fewer), and show the key line.
void InquiryList::finish_page() {
    selected_ = 1;
    if (remembered_line_ > 0) selected_ = std::clamp(remembered_line_, 1, std::max(line_count_, 1));
    remembered_line_ = 0;
    clear_message_line(app_);
    show_field(app_, kKeyLineFirstDescriptor, kKeyLineFirst);
    show_field(app_, kKeyLineSecondDescriptor, kKeyLineSecond);
}

void InquiryList::show_line(int number, bool selected) {
    assert(number >= 1 && number <= kListPageLines);
    show_field(app_, descriptor_for_row(number + 4, selected ? "02781000" : "02780000"),
               lines_[number - 1].line);
}

void InquiryList::next_page() {
    reset_lines();
    clear_work_area(app_);
    show_list_heading(app_, kind_, value_);
    ++page_;
    fill_page();  // no seek is pending here, so the page is always built
    finish_page();
}

void InquiryList::previous_page() {
    reset_lines();
    clear_work_area(app_);
    show_list_heading(app_, kind_, value_);
    --page_;
    seek_ = true;
}

// Reads the record of the selected line and shows it in Display mode. False
// when the line has no record or the record is gone.
bool InquiryList::open_selected_activity() {
    assert(selected_ >= 1 && selected_ <= kListPageLines);
    const ListEntry& entry = lines_[selected_ - 1];
    if (!entry.filled) return false;
    const std::string_view record_key(entry.record_key.data(), entry.record_key.size());
    FileStatus status = checked(app_.data_file.read_by_key(record_key, app_.record), "read by key");
    if (!status.ok()) return false;
    browse_activities(app_, Direction::stay);
    return true;
}

}  // namespace

KeyNumber inquiry_key_number(InquiryKind kind) {
    switch (kind) {
    case InquiryKind::activities: return kActivityNameKey;
    case InquiryKind::assignments: return kAssignedToKey;
    case InquiryKind::locations: break;
    }
    return kLocationKey;
}

const char* inquiry_key_field(const ActivityRecord& record, InquiryKind kind) {
    switch (kind) {
    case InquiryKind::activities: return record.activity_name;
    case InquiryKind::assignments: return record.assigned_to;
    case InquiryKind::locations: break;
    }
    return record.location;
}

char* inquiry_key_field(ActivityRecord& record, InquiryKind kind) {
    return const_cast<char*>(inquiry_key_field(static_cast<const ActivityRecord&>(record), kind));
}

InquiryValue inquiry_value_of(const ActivityRecord& record, InquiryKind kind) {
    InquiryValue value;
    std::memcpy(value.data(), inquiry_key_field(record, kind), value.size());
    return value;
}

std::string build_list_line(const ActivityRecord& record, InquiryKind kind) {
    const OtherFields others = other_fields(record, kind);
    std::string line;
    line.reserve(kListLineLength);
    line.append(others.first, kInquiryValueLength);
    line += ' ';
    line.append(others.second, kInquiryValueLength);
    line += ' ';
    line.append(record.description, kDescriptionShown);
    line += ' ';
    line += record.frequency[0];
    line += ' ';
    line.append(record.day_of_month, sizeof record.day_of_month);
    line += ' ';
    append_flags(line, record.weekday_flags, kWeekdayLetters);
    line += ' ';
    append_flags(line, record.week_of_month_flags, kWeekLetters);
    line += ' ';
    append_flags(line, record.month_flags, kMonthLetters);
    line += ' ';
    line.append(record.priority, sizeof record.priority);
    line.append(3, ' ');
    return line;
}

void show_list_heading(App& app, InquiryKind kind, const InquiryValue& value) {
    std::string headings;
    switch (kind) {
    case InquiryKind::activities:
        show_field(app, kActivityLabelDescriptor, kActivityLabel);
        headings = kActivitiesHeadings;
        break;
    case InquiryKind::assignments:
        show_field(app, kAssigneeLabelDescriptor, kAssigneeLabel);
        headings = kAssignmentsHeadings;
        break;
    case InquiryKind::locations:
        show_field(app, kLocationLabelDescriptor, kLocationLabel);
        headings = kLocationsHeadings;
        break;
    }
    show_field(app, kChosenValueDescriptor, std::string_view(value.data(), value.size()));
    headings.append(kScheduleHeadings);
    headings.append(kMonthHeadings);
    headings.append(2, ' ');
    show_field(app, kColumnHeadingsDescriptor, headings);
}

void show_inquiry_list(App& app, InquiryKind kind, const InquiryValue& value) {
    InquiryList(app, kind, value).run();
}

}  // namespace orviks
