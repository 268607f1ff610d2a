// The command-line parser and the dispatch of the commands without a screen.
#include "cli/command_line.h"

#include <cstdio>

#include "base/version.h"
#include "cli/batch_commands.h"

namespace orviks {

namespace {

CommandLine error(std::string message) {
    CommandLine command;
    command.kind = CommandLine::Kind::error;
    command.error = std::move(message);
    return command;
}

// Checks a data file name: not empty. A name of any length is taken as it is.
bool check_data_file_name(const std::string& name, CommandLine& command) {
    if (name.empty()) {
        command = error("empty data file name");
        return false;
    }
    return true;
}

struct OptionForm {
    const char* option;
    CommandLine::Kind kind;
    const char* argument_name;  // nullptr when the option takes none
    bool takes_data_file;
    bool reads_its_own_arguments = false;  // the rest go to the command as they are
};

constexpr OptionForm kOptions[] = {
    {"--daily-report", CommandLine::Kind::daily_report, "MM/DD/YY", true},
    {"--calendar", CommandLine::Kind::calendar, "MM/YY", false},
    {"--import", CommandLine::Kind::import, "RECORDFILE", true},
    {"--export", CommandLine::Kind::export_records, "RECORDFILE", true},
    {"--export-ics", CommandLine::Kind::export_calendar, "FILE", false, true},
    {"--help", CommandLine::Kind::help, nullptr, false},
    {"--version", CommandLine::Kind::version, nullptr, false},
};

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    CommandLine command;
    if (arguments.empty()) return command;

    const std::string& first = arguments[0];
    if (first.rfind("--", 0) != 0) {
        std::string name;
        for (size_t i = 0; i < arguments.size(); ++i) {
            if (i > 0) name += ' ';
            name += arguments[i];
        }
        if (!check_data_file_name(name, command)) return command;
        command.data_file = name;
        return command;
    }

    for (const OptionForm& form : kOptions) {
        if (first != form.option) continue;
        size_t next = 1;
        command.kind = form.kind;
        if (form.argument_name) {
            if (arguments.size() < 2) return error(first + ": missing " + form.argument_name);
            command.argument = arguments[1];
            next = 2;
        }
        if (form.reads_its_own_arguments) {
            command.command_arguments.assign(arguments.begin() + static_cast<long>(next), arguments.end());
            return command;
        }
        if (form.takes_data_file && arguments.size() > next) {
            if (!check_data_file_name(arguments[next], command)) return command;
            command.data_file = arguments[next];
            ++next;
        }
        if (arguments.size() > next) return error(first + ": unexpected argument: " + arguments[next]);
        return command;
    }
    return error("unknown option: " + first);
}

std::string usage_text() {
    return "Usage:\n"
           "  orviks [DATAFILE]                           the full-screen activity scheduler\n"
           "  orviks --daily-report MM/DD/YY [DATAFILE]   print the daily activity report\n"
           "  orviks --calendar MM/YY                     print the month calendar\n"
           "  orviks --import RECORDFILE [DATAFILE]       add the records of RECORDFILE\n"
           "  orviks --export RECORDFILE [DATAFILE]       write every record to RECORDFILE\n"
           "  orviks --export-ics FILE [--assignee NAME] [--from MM/DD/YY] [--ics-dates N] [DATAFILE]\n"
           "                                              write the activities as an iCalendar file\n"
           "  orviks --help | --version\n"
           "\n"
           "DATAFILE is ORVIKS.DAT in the current directory when none is given.\n"
           "RECORDFILE holds 178-byte activity records; - is standard output.\n"
           "The calendar (FILE, - for standard output) holds one event per activity that falls\n"
           "due, repeating by its rule to 12/31/87 from its first due date on or after --from\n"
           "(today by default); --assignee keeps one person's activities; --ics-dates N lists\n"
           "the due dates of the N days from --from instead of rules. Appointment times are in\n"
           "the system's time zone (TZ, else /etc/localtime).\n"
           "Years are two digits: 88-99 are 1988-1999, 00-87 are 2000-2087.\n"
           "\n"
           "Keys on the screens:\n"
           "  Up/Down, Tab, Shift+Tab   move on a menu or between fields; Enter chooses\n"
           "  F10                       store the activity;  F9  store it and keep the values\n"
           "  Esc                       leave without storing\n"
           "  Display mode: F1 next, F2 previous, F3 delete, F4 change\n"
           "  Inquiry lists: F1 more, F2 previous, Enter show the activity\n"
           "\n"
           "Printing goes to the destination in the environment variable PRN:\n"
           "  unset or empty   appended to PRN.TXT in the current directory\n"
           "  -                standard output (not from the full-screen program)\n"
           "  |command         piped into the command, run with /bin/sh -c\n"
           "  anything else    appended to that file or device\n";
}

int run_batch_command(const CommandLine& command) {
    switch (command.kind) {
    case CommandLine::Kind::help:
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    case CommandLine::Kind::version:
        std::printf("orviks %s\n", kVersion);
        return 0;
    case CommandLine::Kind::daily_report:
        return run_daily_report_command(command.argument, command.data_file);
    case CommandLine::Kind::calendar:
        return run_calendar_command(command.argument);
    case CommandLine::Kind::import:
        return run_import_command(command.argument, command.data_file);
    case CommandLine::Kind::export_records:
        return run_export_command(command.argument, command.data_file);
    case CommandLine::Kind::export_calendar:
        return run_export_ics_command(command.argument, command.command_arguments);
    case CommandLine::Kind::error:
        std::fprintf(stderr, "orviks: %s (see orviks --help)\n", command.error.c_str());
        return 2;
    case CommandLine::Kind::screen:
        break;
    }
    return 2;
}

}  // namespace orviks
