// The progress figure of a report on row 24.
#include "app/report_progress.h"

#include <cstdio>
#include <string>

#include "app/screen_operations.h"

namespace orviks {

namespace {

// Where the printing message stands, and how the figure reads there.
constexpr const char* kProgressDescriptor = "2440311010";
constexpr const char* kProgressFormat = " Printing report - %d%% ";
constexpr std::chrono::milliseconds kLeastInterval{100};

}  // namespace

// The printing message counts as the first drawing: a report that ends
// within a tenth of a second shows nothing else.
ReportProgressLine::ReportProgressLine(App& app, Clock now)
    : app_(app), now_(std::move(now)), shown_at_(now_()) {}

void ReportProgressLine::show(int percent) {
    if (percent <= shown_) return;
    const auto now = now_();
    if (now - shown_at_ < kLeastInterval) return;
    char text[40];
    std::snprintf(text, sizeof text, kProgressFormat, percent);
    show_field(app_, kProgressDescriptor, text);
    app_.console.present();
    shown_ = percent;
    shown_at_ = now;
}

}  // namespace orviks
