// The console: the one narrow interface through which the screen routines
// reach a screen, a keyboard and a clock. The real terminal implements it over
// the terminal library; tests implement it in memory with a scripted keyboard
// and a fixed clock.
#pragma once

#include <cstdint>

#include "base/clock.h"
#include "screen/cell_screen.h"

namespace orviks {

class Console : public Clock {
public:
    // Text screen.
    virtual void write_cells(int first_cell, const uint8_t* characters, int count,
                             uint8_t attribute) = 0;
    virtual void write_attributes(int first_cell, uint8_t attribute, int count) = 0;
    virtual void set_cursor(int row, int column) = 0;
    virtual void put_at_cursor(uint8_t character, uint8_t attribute) = 0;
    virtual void bell() = 0;
    // The cells as they stand, for redrawing and for tests.
    virtual const CellScreen& screen() const = 0;

    // Sends the screen as it stands to the display now. Reading a key does this
    // by itself; call it before work that takes a while, so that a message such
    // as the printing notice is seen while the work runs.
    virtual void present() = 0;

    // Keyboard: waits for one key. An ordinary key gives its character code; an
    // extended key gives 0 and, on the next call, its scan code.
    virtual int read_key() = 0;
};

// A console whose text screen is an in-memory CellScreen; the real terminal
// and the test console share it and differ in the keyboard, bell and display.
class CellConsole : public Console {
public:
    void write_cells(int first_cell, const uint8_t* characters, int count,
                     uint8_t attribute) override {
        cells_.write_cells(first_cell, characters, count, attribute);
    }
    void write_attributes(int first_cell, uint8_t attribute, int count) override {
        cells_.write_attributes(first_cell, attribute, count);
    }
    void set_cursor(int row, int column) override { cells_.set_cursor(row, column); }
    void put_at_cursor(uint8_t character, uint8_t attribute) override {
        cells_.put_at_cursor(character, attribute);
    }
    const CellScreen& screen() const override { return cells_; }

protected:
    CellScreen cells_;
};

// Thrown out of read_key when the program must end at once: a signal (Ctrl+C,
// SIGTERM, SIGHUP) ends it with status 128 + signal, after every owner of a
// resource has been unwound.
struct ConsoleInterrupted {
    int signal_number;
};

}  // namespace orviks
