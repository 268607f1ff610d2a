// The inquiries: the table of the distinct values of the inquiry key, read in
// ascending key order when an inquiry starts, and the value box that offers
// them 12 at a time with its More, Previous and Inquiry Menu options. A value
// picked there opens the list of its activities.
#include "app/inquiry.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/fatal_error.h"
#include "app/inquiry_list.h"
#include "app/screen_operations.h"

namespace orviks {

namespace {

constexpr int kValuesPerBox = 12;
constexpr int kFixedOptions = 3;  // More, Previous, Inquiry Menu

constexpr int kMoreOption = 1;
constexpr int kPreviousOption = 2;
constexpr int kInquiryMenuOption = 3;
constexpr int kFirstValueOption = 4;

constexpr std::string_view kMore = " More";
constexpr std::string_view kNoMore = " NO More";
constexpr std::string_view kPrevious = " Previous";
constexpr std::string_view kNoPrevious = " NO Previous";
constexpr std::string_view kInquiryMenu = " Inquiry Menu";

constexpr uint8_t kBoxTop = 3, kBoxLeft = 50, kBoxWidth = 14, kBoxAttribute = 0x0F;

std::string_view box_title(InquiryKind kind) {
    switch (kind) {
    case InquiryKind::activities: return " Activities    ";
    case InquiryKind::assignments: return " Assignments   ";
    case InquiryKind::locations: break;
    }
    return " Locations     ";
}

bool value_is_greater(const InquiryValue& value, const InquiryValue& than) {
    return std::memcmp(value.data(), than.data(), value.size()) > 0;
}

// Every distinct value of the inquiry key in ascending key order: each start
// greater than the value just read passes over all the records that hold it.
std::vector<InquiryValue> build_value_table(App& app, InquiryKind kind) {
    std::vector<InquiryValue> values;
    const KeyNumber key = inquiry_key_number(kind);
    // Bytes of value 0: no stored key is smaller.
    std::string after(kInquiryValueLength, '\0');
    const std::string& file = app.data_file_name;
    for (;;) {
        if (!check_file_status(app.data_file.start_greater(key, after), file, "start greater").ok()) break;
        if (!check_file_status(app.data_file.read_next(app.record), file, "read next").ok()) break;
        InquiryValue value = inquiry_value_of(app.record, kind);
        // Each value read is greater than the one before; a file that answered
        // otherwise would never end this loop.
        if (!values.empty() && !value_is_greater(value, values.back())) break;
        values.push_back(value);
        after.assign(value.data(), value.size());
    }
    return values;
}

// The value box for the values from page_start (1, 13, 25, ...).
struct ValueBoxPage {
    int page_start;
    int option_count;
    bool more;      // values beyond this box
    bool previous;  // values before it
};

ValueBoxPage fill_value_box(App& app, InquiryKind kind, const std::vector<InquiryValue>& values,
                            int page_start, int start_option) {
    const int count = static_cast<int>(values.size());
    ValueBoxPage page;
    page.page_start = page_start;
    page.option_count = std::min(count - page_start + 1, kValuesPerBox) + kFixedOptions;
    page.more = page_start + page.option_count - kFixedOptions <= count;
    page.previous = page_start > 1;

    MenuBlock& box = app.menu;
    box.action = MenuBlock::kDrawAndChoose;
    box.top = kBoxTop;
    box.left = kBoxLeft;
    box.width = kBoxWidth;
    box.start_option = static_cast<uint8_t>(start_option);
    box.choice = 0;
    box.attribute = kBoxAttribute;
    box.option_count = static_cast<uint8_t>(page.option_count);
    box.escape_choice = kInquiryMenuOption;
    box.clear_texts();
    box.set_title(box_title(kind));
    box.set_option(kMoreOption, page.more ? kMore : kNoMore);
    box.set_option(kPreviousOption, page.previous ? kPrevious : kNoPrevious);
    box.set_option(kInquiryMenuOption, kInquiryMenu);
    for (int option = kFirstValueOption; option <= page.option_count; ++option) {
        const InquiryValue& value = values[page_start + option - kFirstValueOption - 1];
        box.set_option(option, std::string_view(value.data(), value.size()));
    }
    return page;
}

void erase_value_box(App& app) {
    app.menu.action = MenuBlock::kErase;
    app.menus.MENU(app.menu);
}

}  // namespace

void run_inquiry(App& app, InquiryKind kind) {
    const std::vector<InquiryValue> values = build_value_table(app, kind);
    int start_option = kFirstValueOption;
    int page_start = 1;
    for (;;) {
        const ValueBoxPage page = fill_value_box(app, kind, values, page_start, start_option);
        show_header(app);
        show_select_prompt(app);
        app.menus.MENU(app.menu);
        const int choice = app.menu.choice;
        if (choice != kInquiryMenuOption) start_option = choice;

        if (choice == kMoreOption) {
            if (!page.more) continue;
            erase_value_box(app);
            page_start += kValuesPerBox;
        } else if (choice == kPreviousOption) {
            if (!page.previous) continue;
            erase_value_box(app);
            page_start -= kValuesPerBox;
        } else if (choice == kInquiryMenuOption) {
            erase_value_box(app);
            return;
        } else if (choice >= kFirstValueOption && choice <= page.option_count) {
            erase_value_box(app);
            show_inquiry_list(app, kind, values[page_start + choice - kFirstValueOption - 1]);
        }
    }
}

}  // namespace orviks
