// Where printed lines go: the printer, or a test's collection of lines. The
// reports print to a sink and never know which.
#pragma once

#include <string_view>

namespace orviks {

class LineSink {
public:
    virtual ~LineSink() = default;
    // The line (trailing blanks may be left off), then a line end. False when
    // it could not be sent; nothing more should be sent then.
    virtual bool write_line(std::string_view line) = 0;
    // Advances to a new page.
    virtual bool page_eject() = 0;
};

}  // namespace orviks
