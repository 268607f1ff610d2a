// ORVIKS, the activity scheduler: the program entry. Commands without a screen
// run and return their status; otherwise the data file is opened first (so a
// refused name or file never takes the terminal), then the screens run on the
// real terminal, which is restored on every way out.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "main/app.h"
#include "main/command_line.h"
#include "main/fatal_error.h"
#include "main/screen_program.h"
#include "terminal/terminal_console.h"

namespace {

using namespace orviks;

// A console that forwards to the real terminal, which starts only when
// start() is called: the program's state (and its open data file) exists
// before the terminal is taken.
class DeferredTerminal : public Console {
public:
    void start() { terminal_ = std::make_unique<TerminalConsole>(); }
    void restore() {
        if (terminal_) terminal_->restore();
    }

    void write_cells(int first_cell, const uint8_t* characters, int count,
                     uint8_t attribute) override {
        terminal_->write_cells(first_cell, characters, count, attribute);
    }
    void write_attributes(int first_cell, uint8_t attribute, int count) override {
        terminal_->write_attributes(first_cell, attribute, count);
    }
    void set_cursor(int row, int column) override { terminal_->set_cursor(row, column); }
    void put_at_cursor(uint8_t character, uint8_t attribute) override {
        terminal_->put_at_cursor(character, attribute);
    }
    void bell() override { terminal_->bell(); }
    const CellScreen& screen() const override { return terminal_->screen(); }
    void present() override { terminal_->present(); }
    int read_key() override { return terminal_->read_key(); }
    std::string today_yymmdd() const override { return clock_.today_yymmdd(); }
    std::string time_of_day_hhmmsshh() const override { return clock_.time_of_day_hhmmsshh(); }

private:
    std::unique_ptr<TerminalConsole> terminal_;
    SystemClock clock_;
};

int run_full_screen(const std::string& data_file_name) {
    DeferredTerminal console;
    try {
        App app(console);
        set_data_file_name(app, data_file_name);
        open_data_file(app);
        console.start();
        run_screen_program(app);
        console.restore();
        return 0;
    } catch (const ConsoleInterrupted& interrupted) {
        console.restore();
        return 128 + interrupted.signal_number;
    } catch (const FatalFileError& failure) {
        console.restore();
        std::fprintf(stderr, "orviks: %s\n", failure.what());
        return 1;
    } catch (const std::exception& failure) {
        console.restore();
        std::fprintf(stderr, "orviks: %s\n", failure.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine command = parse_command_line(arguments);
    if (command.kind != CommandLine::Kind::screen) return run_batch_command(command);
    return run_full_screen(command.data_file);
}
