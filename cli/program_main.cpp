// ORVIKS, the activity scheduler: the program entry. Commands without a screen
// run and return their status; otherwise the terminal is checked (so a refused
// start creates nothing), the data file is opened (so a refused name or file
// never takes the terminal), then the screens run on the real terminal, which
// is restored on every way out.
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activity/store.h"
#include "app/app.h"
#include "app/screen_program.h"
#include "cli/command_line.h"
#include "terminal/terminal_check.h"
#include "terminal/terminal_console.h"

namespace {

using namespace orviks;

// A terminal that cannot be used refuses the start before the data file is
// opened, which would create it. The data file is opened before the terminal
// is taken; the terminal is handed back (the console's end) before any report
// of a failure.
int run_full_screen(const std::string& data_file_name) {
    if (const std::optional<std::string> refusal = terminal_refusal()) {
        std::fprintf(stderr, "orviks: %s\n", refusal->c_str());
        return 1;
    }
    const std::unique_ptr<ActivityStore> data_file = make_store(data_file_name);
    try {
        open_data_file(*data_file, data_file_name);
        TerminalConsole console;
        App app(console, *data_file);
        set_data_file_name(app, data_file_name);
        run_screen_program(app);
        return 0;
    } catch (const ConsoleInterrupted& interrupted) {
        return 128 + interrupted.signal_number;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "orviks: %s\n", failure.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // One memory pool for every thread: a report's threads are new at each
    // report, and with a pool each, memory one of them freed would stay
    // with its pool while the next report's threads take more elsewhere, so
    // a session of many reports would keep more than one report needs.
    // They allocate seldom, so sharing the pool costs nothing that shows.
    mallopt(M_ARENA_MAX, 1);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine command = parse_command_line(arguments);
    if (command.kind != CommandLine::Kind::screen) return run_batch_command(command);
    return run_full_screen(command.data_file);
}
