// A console held wholly in memory, for tests: the cells can be read back, the
// keyboard plays a script of keys, the clock is fixed, and bells and sends of
// the screen are counted (with a copy of the screen at each send).
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"

namespace orviks {

// Thrown when a routine asks for a key after the script has run out, so that a
// test whose script is too short fails instead of waiting for ever.
struct KeyScriptExhausted : std::runtime_error {
    KeyScriptExhausted() : std::runtime_error("the scripted keyboard has no more keys") {}
};

class MemoryConsole : public CellConsole {
public:
    explicit MemoryConsole(std::string today_yymmdd = "890101",
                           std::string time_hhmmsshh = "12000000")
        : today_(std::move(today_yymmdd)), time_(std::move(time_hhmmsshh)) {}

    // The keyboard script: ordinary keys by their code, extended keys as 0 and
    // the scan code.
    MemoryConsole& type(std::string_view characters);  // ordinary keys, one per byte
    MemoryConsole& key(int code);                      // one ordinary key
    MemoryConsole& extended(int scan_code);            // one extended key
    size_t keys_left() const { return script_.size(); }
    // Called when a key is read, before it is handed out (a test can look at the
    // screen at that moment); the argument is the key about to be returned.
    std::function<void(int)> on_key_read;

    // The clock.
    void set_today(std::string yymmdd) { today_ = std::move(yymmdd); }
    void set_time_of_day(std::string hhmmsshh) { time_ = std::move(hhmmsshh); }
    std::string today_yymmdd() const override { return today_; }
    std::string time_of_day_hhmmsshh() const override { return time_; }

    void bell() override { ++bells_; }
    int bells() const { return bells_; }

    void present() override { presented_.push_back(cells_); }
    const std::vector<CellScreen>& presented() const { return presented_; }

    int read_key() override;

    // Reading the screen back.
    std::string text(int row, int first_column, int length) const {
        return cells_.text(row, first_column, first_column + length - 1);
    }
    uint8_t attribute(int row, int column) const { return cells_.at(row, column).attribute; }

private:
    std::deque<int> script_;
    std::string today_;
    std::string time_;
    int bells_ = 0;
    std::vector<CellScreen> presented_;
};

}  // namespace orviks
