// The title screen.
#include "app/title_screen.h"

#include <cstring>
#include <string>

#include "app/screen_operations.h"
#include "base/version.h"

namespace orviks {

namespace {

// The name ORVIKS in block letters, five rows of 52 cells: six letters seven
// cells wide, two blank cells between them. A '.' is a drawn cell; it is shown
// as the character code 1.
constexpr const char* kBanner[5] = {
    " .....   ......   ..   ..  .......  ..   ..   ......",
    "..   ..  ..   ..  ..   ..    ...    ..  ..   ..     ",
    "..   ..  ......    .. ..     ...    .....     ..... ",
    "..   ..  ..  ..    .. ..     ...    ..  ..        ..",
    " .....   ..   ..    ...    .......  ..   ..  ...... ",
};
constexpr const char* kBannerDescriptors[5] = {"0615520000", "0715520000", "0815520000",
                                               "0915520000", "1015520000"};

constexpr const char* kProgramLine = "An Activity Scheduling Program";
constexpr const char* kContinuePrompt = "Any key to continue";
// The two notices: what the program is (39 characters) and its version (19).
constexpr const char* kNoticeWhat = "Recurring activities, reminders, totals";
constexpr const char* kNoticeVersionLead = "ORVIKS version ";

static_assert(std::char_traits<char>::length(kNoticeWhat) == 39);
// The version notice, 19 characters: the lead, the version, blanks.
std::string version_notice() {
    std::string notice = std::string(kNoticeVersionLead) + kVersion;
    notice.resize(19, ' ');
    return notice;
}

}  // namespace

void show_title_screen(App& app) {
    std::memset(&app.request.descriptor, '0', sizeof app.request.descriptor);
    std::memset(app.request.text, ' ', sizeof app.request.text);
    draw_frame(app);

    for (int line = 0; line < 5; ++line) {
        std::string text = kBanner[line];
        for (char& c : text)
            if (c == '.') c = '\x01';
        show_field(app, kBannerDescriptors[line], text);
    }

    show_field(app, "1325300100", kProgramLine);
    show_field(app, "2429300100", kContinuePrompt);
    show_field(app, "1711390100", kNoticeWhat);
    show_field(app, "1752190100", version_notice());
    show_file_name(app);

    // Any key the field editor takes, as typing or as an exit, ends the wait.
    edit_field(app, "2478010000110", "");
}

}  // namespace orviks
