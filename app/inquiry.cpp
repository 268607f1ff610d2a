// The inquiries: the value box that offers the distinct values of the
// inquiry key 12 at a time, in ascending key order, with its More, Previous
// and Inquiry Menu options, and typing that jumps to the first value that
// begins with the letters typed. The values come from the key's own index,
// only as far as the box pages reach; once read, they stay as they were for
// the rest of the inquiry. A value picked there opens the list of its
// activities.
#include "app/inquiry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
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

InquiryValue value_of(const std::string& bytes) {
    InquiryValue value;
    value.fill(' ');
    std::memcpy(value.data(), bytes.data(), std::min(bytes.size(), value.size()));
    return value;
}

std::string_view text_of(const InquiryValue& value) { return {value.data(), value.size()}; }

// The distinct values of the inquiry key read so far: a run of consecutive
// values in key order, which grows at either end as the box pages reach
// past it, and is read afresh around the value a jump lands on.
class ValueWindow {
public:
    ValueWindow(App& app, InquiryKind kind) : app_(app), key_(inquiry_key_number(kind)) {}

    // Starts with the first values of all.
    void start() {
        values_.clear();
        from_first_ = true;
        to_last_ = false;
        read_later(kValuesPerBox + 1);
    }

    // Makes sure the values from index `first` on are read for a whole box
    // and one more (to know whether there are more).
    void reach(size_t first) {
        const size_t wanted = first + kValuesPerBox + 1;
        if (!to_last_ && values_.size() < wanted) read_later(wanted - values_.size());
    }
    // Reads up to `count` values before the first one read; returns how many
    // came (the index of what was the first value).
    size_t reach_back(size_t count) {
        if (from_first_ || values_.empty()) return 0;
        std::vector<std::string> earlier;
        distinct(text_of(values_.front()), Toward::earlier, count, earlier);
        if (earlier.size() < count) from_first_ = true;
        std::vector<InquiryValue> before;
        for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) before.push_back(value_of(*it));
        values_.insert(values_.begin(), before.begin(), before.end());
        return before.size();
    }

    // Where the first value not before `wanted` is, as far as the values read
    // tell: known (its index, or none when every value is before it), or
    // not known without reading the index.
    enum class Found { at_index, none, not_known };
    Found find(const std::string& wanted, size_t& index) const {
        const auto not_before = std::lower_bound(values_.begin(), values_.end(), wanted,
                                                 [](const InquiryValue& value, const std::string& text) {
                                                     return text_of(value) < std::string_view(text);
                                                 });
        if ((not_before == values_.begin() && !from_first_) || (not_before == values_.end() && !to_last_))
            return Found::not_known;
        if (not_before == values_.end()) return Found::none;
        index = static_cast<size_t>(not_before - values_.begin());
        return Found::at_index;
    }

    // The first stored value not before `wanted` (a value is 10 bytes, so one
    // after a shorter text is not before it either).
    bool first_not_before(const std::string& wanted, std::string& first) {
        std::vector<std::string> found;
        if (wanted.size() < kInquiryValueLength) {
            distinct(wanted, Toward::later, 1, found);
        } else {
            distinct(wanted, Toward::earlier, 1, found);
            const std::string before = found.empty() ? std::string() : found.front();
            distinct(before, Toward::later, 1, found);
        }
        if (found.empty()) return false;
        first = found.front();
        return true;
    }

    // The window read afresh from the value on (index 0).
    void restart_at(const std::string& value) {
        std::vector<std::string> earlier;
        distinct(value, Toward::earlier, 1, earlier);
        values_.assign(1, value_of(value));
        from_first_ = earlier.empty();
        to_last_ = false;
    }

    size_t size() const { return values_.size(); }
    bool from_first() const { return from_first_; }
    const InquiryValue& operator[](size_t index) const { return values_[index]; }

private:
    void read_later(size_t count) {
        std::vector<std::string> later;
        const std::string from = values_.empty() ? std::string() : std::string(text_of(values_.back()));
        distinct(from, Toward::later, count, later);
        if (later.size() < count) to_last_ = true;
        for (const std::string& value : later) values_.push_back(value_of(value));
    }

    void distinct(std::string_view from, Toward toward, size_t count, std::vector<std::string>& values) {
        values.clear();
        check_file_status(app_.data_file.distinct_values(key_, from, toward, count, values), app_.data_file_name,
                          "distinct values");
    }

    App& app_;
    const KeyNumber key_;
    std::vector<InquiryValue> values_;
    bool from_first_ = true;  // the first value read is the first of all
    bool to_last_ = false;    // the last value read is the last of all
};

// The value box for the values from index page_start of the window on.
struct ValueBoxPage {
    size_t page_start;
    int option_count;
    bool more;      // values beyond this box
    bool previous;  // values before it
};

ValueBoxPage fill_value_box(App& app, InquiryKind kind, ValueWindow& values, size_t page_start,
                            int start_option) {
    values.reach(page_start);
    const size_t count = values.size();
    ValueBoxPage page;
    page.page_start = page_start;
    const size_t shown = std::min(count - std::min(count, page_start), static_cast<size_t>(kValuesPerBox));
    page.option_count = static_cast<int>(shown) + kFixedOptions;
    page.more = page_start + shown < count;
    page.previous = page_start > 0 || !values.from_first();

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
    for (int option = kFirstValueOption; option <= page.option_count; ++option)
        box.set_option(option, text_of(values[page_start + static_cast<size_t>(option - kFirstValueOption)]));
    return page;
}

void erase_value_box(App& app) {
    app.menu.action = MenuBlock::kErase;
    app.menus.MENU(app.menu);
}

// The texts a typed beginning is looked for as: as typed, then capitalised,
// in capitals and in small letters, each once.
std::vector<std::string> spellings_of(const std::string& typed) {
    std::string capitalised, capitals, small;
    for (size_t i = 0; i < typed.size(); ++i) {
        const auto c = static_cast<unsigned char>(typed[i]);
        const char upper = static_cast<char>(c < 0x80 ? std::toupper(c) : c);
        const char lower = static_cast<char>(c < 0x80 ? std::tolower(c) : c);
        capitalised += i == 0 ? upper : lower;
        capitals += upper;
        small += lower;
    }
    std::vector<std::string> spellings;
    for (const std::string& text : {typed, capitalised, capitals, small})
        if (std::find(spellings.begin(), spellings.end(), text) == spellings.end()) spellings.push_back(text);
    return spellings;
}

// Where typing the beginning of a value leads: the index in the window of
// the first value that begins with it, in the first spelling that one does.
// When that value lies beyond the values read, the window is read afresh
// from it (`read_afresh`).
bool find_typed(ValueWindow& values, const std::string& typed, size_t& index, bool& read_afresh) {
    read_afresh = false;
    const auto begins_with = [](std::string_view value, const std::string& beginning) {
        return value.substr(0, beginning.size()) == beginning;
    };
    for (const std::string& spelling : spellings_of(typed)) {
        size_t found = 0;
        switch (values.find(spelling, found)) {
        case ValueWindow::Found::at_index:
            if (begins_with(text_of(values[found]), spelling)) {
                index = found;
                return true;
            }
            break;
        case ValueWindow::Found::none:
            break;
        case ValueWindow::Found::not_known: {
            std::string first;
            if (values.first_not_before(spelling, first) && begins_with(first, spelling)) {
                values.restart_at(first);
                read_afresh = true;
                index = 0;
                return true;
            }
            break;
        }
        }
    }
    return false;
}

}  // namespace

void run_inquiry(App& app, InquiryKind kind) {
    ValueWindow values(app, kind);
    values.start();
    int start_option = kFirstValueOption;
    size_t page_start = 0;
    std::string typed;  // the beginning of a value typed so far
    for (;;) {
        const ValueBoxPage page = fill_value_box(app, kind, values, page_start, start_option);
        show_header(app);
        show_select_prompt(app);
        uint8_t character = 0;
        app.menus.choose_or_type(app.menu, character);
        const int choice = app.menu.choice;
        if (choice == MenuSelector::kTypedChoice) {
            // A jump to the first value that begins with what was typed since
            // the bar last moved; a beginning no value has rings the bell and
            // is not kept.
            const int drawn_at = start_option >= 1 && start_option <= page.option_count ? start_option : 1;
            if (app.menu.start_option != drawn_at) typed.clear();
            start_option = app.menu.start_option;
            typed.push_back(static_cast<char>(character));
            if (typed.size() > kInquiryValueLength) typed.resize(kInquiryValueLength);
            size_t index = 0;
            bool read_afresh = false;
            if (!find_typed(values, typed, index, read_afresh)) {
                typed.pop_back();
                app.console.bell();
                continue;
            }
            // A value on the page shown takes the bar there; any other starts
            // its page.
            const size_t on_page = page_start + static_cast<size_t>(page.option_count - kFixedOptions);
            if (read_afresh || index < page_start || index >= on_page) page_start = index;
            start_option = kFirstValueOption + static_cast<int>(index - page_start);
            erase_value_box(app);
            continue;
        }
        typed.clear();
        if (choice != kInquiryMenuOption) start_option = choice;

        if (choice == kMoreOption) {
            if (!page.more) continue;
            erase_value_box(app);
            page_start += kValuesPerBox;
        } else if (choice == kPreviousOption) {
            if (!page.previous) continue;
            erase_value_box(app);
            if (page_start < kValuesPerBox) page_start += values.reach_back(kValuesPerBox - page_start);
            page_start = page_start >= kValuesPerBox ? page_start - kValuesPerBox : 0;
        } else if (choice == kInquiryMenuOption) {
            erase_value_box(app);
            return;
        } else if (choice >= kFirstValueOption && choice <= page.option_count) {
            erase_value_box(app);
            show_inquiry_list(app, kind, values[page_start + static_cast<size_t>(choice - kFirstValueOption)]);
        }
    }
}

}  // namespace orviks
