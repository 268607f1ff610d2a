// The main program's screen operations on its one shared field request.
#include "app/screen_operations.h"

#include <cstring>
#include <string>

#include "base/dates.h"
#include "base/version.h"
#include "screen/accptfld.h"
#include "screen/box_drawing.h"
#include "screen/dispfld.h"

namespace orviks {

namespace {

// The mark in the last place of a data file name too long for the file-name
// line: "»".
constexpr uint8_t kNameGoesOn = 0xAF;

// The program title on the header line, the version after it.
constexpr const char* kHeaderTitle = "O r v i k s ";


// Descriptors begin with a row of exactly two digits, so row 7 must become "07". Holds for rows 0
// to 99.
std::string two_digit_row(int row) {
    char text[3] = {static_cast<char>('0' + row / 10), static_cast<char>('0' + row % 10), 0};
    return text;
}

// One 80-character frame row at column 1: a first character, 78 fill
// characters and a last character.
void show_frame_row(App& app, int row, uint8_t first, uint8_t fill, uint8_t last) {
    std::string line(80, static_cast<char>(fill));
    line.front() = static_cast<char>(first);
    line.back() = static_cast<char>(last);
    // For row 7 the descriptor is 0701800000: row 07, column 01, 80 places, then four zeros.
    show_field(app, two_digit_row(row) + "01800000", line);
}

}  // namespace

void display_field(App& app) {
    DISPFLD(app.console, app.request);
    std::memset(app.request.text, ' ', sizeof app.request.text);
}

// Overwrites both the descriptor and the text of the shared request, so a caller that still needs
// a value typed there must copy it before showing anything else.
void show_field(App& app, std::string_view display_descriptor, std::string_view text) {
    app.request.descriptor.set_display(display_descriptor);
    app.request.set_blank_text(text);
    display_field(app);
}

void accept_field(App& app) { ACCPTFLD(app.console, app.request); }

int edit_field(App& app, std::string_view input_descriptor, std::string_view value) {
    app.request.descriptor.set_input(input_descriptor);
    app.request.set_blank_text(value);
    accept_field(app);
    return app.request.descriptor.exit_key;
}

void reset_attribute_flags(App& app) {
    FieldDescriptor& descriptor = app.request.descriptor;
    // The flags are the character '0', not the number zero.
    descriptor.reverse = descriptor.bold = descriptor.blink = descriptor.bell = '0';
}

void clear_screen(App& app) {
    for (int row = 1; row <= kScreenRows; ++row) show_field(app, two_digit_row(row) + "01800000");
}

// Covers columns 2 to 79, so the frame's side bars on row 24 stay.
void clear_message_line(App& app) { show_field(app, "2402780000"); }

void draw_frame(App& app) {
    clear_screen(app);
    show_frame_row(app, 1, box::kTopLeft, box::kHorizontal, box::kTopRight);
    show_frame_row(app, 3, box::kTeeLeft, box::kHorizontal, box::kTeeRight);
    show_frame_row(app, 2, box::kVertical, ' ', box::kVertical);
    for (int row = 4; row <= 22; ++row) show_frame_row(app, row, box::kVertical, ' ', box::kVertical);
    show_frame_row(app, 24, box::kVertical, ' ', box::kVertical);
    show_frame_row(app, 23, box::kTeeLeft, box::kHorizontal, box::kTeeRight);
    show_frame_row(app, 25, box::kBottomLeft, box::kHorizontal, box::kBottomRight);
    // The header comes last because drawing frame row 2 blanks the line it stands on.
    show_header(app);
}

void show_header(App& app) {
    show_field(app, "0202780000");
    reset_attribute_flags(app);
    show_field(app, "0203150000", std::string(kHeaderTitle) + kVersion);

    std::string yymmdd = app.console.today_yymmdd();
    // Turns YYMMDD into MM/DD/YY: 240315 becomes 03/15/24. There is no terminating null, so the
    // view below states its length of 8.
    const char today[8] = {yymmdd[2], yymmdd[3], '/', yymmdd[4], yymmdd[5], '/', yymmdd[0], yymmdd[1]};
    std::memcpy(app.today_text, today, sizeof app.today_text);
    show_field(app, "0260080000", std::string_view(app.today_text, 8));

    int yy = std::stoi(yymmdd.substr(0, 2));
    int mm = std::stoi(yymmdd.substr(2, 2));
    int dd = std::stoi(yymmdd.substr(4, 2));
    show_field(app, "0269090000", weekday_name(compute_weekday(yy, mm, dd)));
}

std::string shown_file_name(const std::string& name) {
    // A short name is padded to the full width, so it wipes out a longer one shown before it.
    if (name.size() <= static_cast<size_t>(kDataFileNameLength)) {
        std::string shown = name;
        shown.resize(kDataFileNameLength, ' ');
        return shown;
    }
    // A longer name shows its start, the last place a mark that it goes on.
    return name.substr(0, kDataFileNameLength - 1) + static_cast<char>(kNameGoesOn);
}

void show_file_name(App& app) {
    std::string line = "File Name:" + shown_file_name(app.data_file_name);
    // The label's 10 characters, the name's 40 and these 10 blanks fill the 60 places of the
    // descriptor.
    line.append(10, ' ');
    show_field(app, "2203600100", line);
}

void show_select_prompt(App& app) {
    // The prompt covers 48 places from column 2, so the end of a longer message would remain
    // without this.
    clear_message_line(app);
    show_field(app, "2402480100", " Select item using up/down arrow keys then Enter");
}

void clear_work_area(App& app) {
    // Row 22 also carries the file-name line, which has to be shown again afterwards.
    for (int row = 4; row <= 22; ++row) show_field(app, two_digit_row(row) + "02780000");
}

// The order of the arguments changes here from year first to year last; all are int, so the
// compiler would not notice a mix-up.
int compute_weekday(int yy, int mm, int dd) { return day_of_week(mm, dd, yy); }

}  // namespace orviks
