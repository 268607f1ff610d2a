// How far a daily report from the menu is, on row 24 in place of the
// printing message (" Printing report - 41% "), while the rest of the
// screen stays as it is: drawn again only when the figure rises, and at most
// ten times a second, the first time a tenth of a second after the message.
#pragma once

#include <chrono>
#include <functional>

#include "app/app.h"

namespace orviks {

class ReportProgressLine {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Made as the printing message is shown; `now` tells the time (the
    // steady clock unless a test gives another).
    explicit ReportProgressLine(App& app, Clock now = &std::chrono::steady_clock::now);

    // The report is `percent` (0-100) done.
    void show(int percent);

private:
    App& app_;
    Clock now_;
    int shown_ = -1;
    std::chrono::steady_clock::time_point shown_at_{};
};

}  // namespace orviks
