// The command-line parser, driven by the table of commands, and the dispatch
// of the commands without a screen.
#include "cli/command_line.h"

#include <cstdio>
#include <optional>

#include "base/clock.h"
#include "base/dates.h"
#include "base/version.h"
#include "cli/batch_commands.h"

namespace orviks {

namespace {

using Kind = CommandLine::Kind;

// Starts with a blank because it is appended straight onto a reason, as in "unknown option (see
// orviks --help)".
constexpr const char* kHelpHint = " (see orviks --help)";
constexpr const char* kDashNameHint = "; a data file name beginning with '-' needs -- or ./ before it";

// The options of --export-ics, each with a value.
constexpr OptionForm kCalendarExportOptions[] = {{"--assignee", "NAME"}, {"--from", "DATE"}, {"--ics-dates", "N"}};

// A new command needs a row here, a case in run_batch_command and, because the help is written by
// hand, its lines in usage_text. The last member is a view of an options array, which must have
// static storage as kCalendarExportOptions has.
constexpr CommandForm kCommands[] = {
    {"--daily-report", 0, Kind::daily_report, ValueUse::date, "DATE", true, {}},
    {"--calendar", 0, Kind::calendar, ValueUse::date, "MONTH", false, {}},
    {"--import", 0, Kind::import, ValueUse::required, "RECORDFILE", true, {}},
    {"--export", 0, Kind::export_records, ValueUse::required, "RECORDFILE", true, {}},
    {"--export-ics", 0, Kind::export_calendar, ValueUse::required, "FILE", true, kCalendarExportOptions},
    {"--help", 'h', Kind::help, ValueUse::none, nullptr, false, {}},
    {"--version", 'V', Kind::version, ValueUse::none, nullptr, false, {}},
};

// The full-screen program: no option names it, its operands are the data file.
constexpr CommandForm kScreen{"", 0, Kind::screen, ValueUse::none, nullptr, true, {}};

// Builds a fresh CommandLine, so assigning the result over a half-filled command also drops its
// data file, argument and options. An empty name is shown as '' to keep the message readable:
// --help "" gives "'': unexpected argument (see orviks --help)".
CommandLine refused(const std::string& name, const std::string& reason) {
    CommandLine command;
    command.kind = Kind::error;
    command.error = (name.empty() ? "''" : name) + ": " + reason;
    return command;
}

// An argument that is an option: "-" alone and "--" are not.
bool is_option(const std::string& argument) {
    // The size test comes first, so an empty argument is no option and argument[0] is read only
    // when there is something after it.
    return argument.size() > 1 && argument[0] == '-' && argument != "--";
}

// An option argument as its name and, after '=', its value.
struct OptionArgument {
    std::string name;
    // No value means there was no '='; an empty string means '=' with nothing after it. The parser
    // relies on the difference: --calendar alone is this month, --calendar= is refused.
    std::optional<std::string> value;
};

// Cuts at the first '=' of an argument beginning with "--", so --assignee=a=b gives the value
// "a=b". A short form is never cut: -h=x stays whole and then matches no command.
OptionArgument split_option(const std::string& argument) {
    const size_t equals = argument.find('=');
    if (argument.rfind("--", 0) != 0 || equals == std::string::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// Returns a pointer into the caller's table, or nullptr. Names must match whole; no abbreviation
// is accepted.
const CommandForm* find_command(std::span<const CommandForm> forms, const std::string& name) {
    for (const CommandForm& form : forms) {
        if (name == form.name) return &form;
        // The length test keeps joined letters out: -hV is not taken for -h.
        if (form.short_name != 0 && name.size() == 2 && name[0] == '-' && name[1] == form.short_name) return &form;
    }
    return nullptr;
}

const OptionForm* find_option(const CommandForm& form, const std::string& name) {
    for (const OptionForm& option : form.options)
        if (name == option.name) return &option;
    return nullptr;
}

// Why an option argument is none of the command's.
std::string not_an_option(std::span<const CommandForm> forms, const std::string& argument) {
    // The argument may carry a value, so its name is split off before the lookup. With
    // --export-ics out.ics --help the answer is "must be the first argument"; with an empty table
    // every option is reported as unknown.
    if (find_command(forms, split_option(argument).name) != nullptr)
        return std::string("must be the first argument") + kHelpHint;
    // A single dash may well be the start of a file name, so -x gets the advice on data file
    // names, while --x is pointed to the help.
    return std::string("unknown option") + (argument.rfind("--", 0) == 0 ? kHelpHint : kDashNameHint);
}

// Reads the arguments after the command option: the command's options with
// their values into command.options, and the operands, in order.
bool read_options_and_operands(std::span<const CommandForm> forms, const CommandForm& form,
                               const std::vector<std::string>& arguments, size_t next, CommandLine& command,
                               std::vector<std::string>& operands) {
    // Set by the first "--", which is itself dropped. After it everything is an operand, including
    // a second "--", a lone "-" and names such as -x.dat.
    bool options_ended = false;
    while (next < arguments.size()) {
        const std::string& argument = arguments[next++];
        if (!options_ended && argument == "--") {
            options_ended = true;
            continue;
        }
        if (options_ended || !is_option(argument)) {
            // A lone "-" means standard input or output for a record file, which was taken before
            // this loop, so here it is refused rather than opened as a data file named "-". After
            // "--" it is accepted as a name.
            if (!options_ended && argument == "-") {
                command = refused(argument, "a data file name beginning with '-' needs -- or ./ before it");
                return false;
            }
            operands.push_back(argument);
            continue;
        }
        const OptionArgument given = split_option(argument);
        const OptionForm* option = find_option(form, given.name);
        if (option == nullptr) {
            command = refused(given.name, not_an_option(forms, argument));
            return false;
        }
        // The next argument is taken whatever it looks like: --from --assignee gives --from the
        // value "--assignee". The value stays empty when nothing follows, so one test below covers
        // --from at the end, --from= and --from "".
        std::string value;
        if (given.value) value = *given.value;
        else if (next < arguments.size()) value = arguments[next++];
        if (value.empty()) {
            command = refused(given.name, std::string("missing ") + option->value_name + kHelpHint);
            return false;
        }
        // Checked before the map is written, since the assignment below would silently replace the
        // earlier value.
        if (command.options.count(given.name) != 0) {
            command = refused(given.name, "given twice");
            return false;
        }
        command.options[given.name] = value;
    }
    return true;
}

// Why an operand has no place.
std::string unexpected(const CommandForm& form, const std::string& operand, bool after_data_file) {
    // The order of the tests picks the most helpful message. A second operand of --calendar hears
    // that it takes no data file. For --daily-report MY.DAT 1/5/27 the date is said to come before
    // the data file, while for --daily-report 1/5/27 2/5/27 the second date is offered the
    // spelling ./2/5/27.
    std::string reason = "unexpected argument";
    if (form.value == ValueUse::date && !form.takes_data_file)
        return reason + " (" + form.name + " takes no data file)";
    if (form.value == ValueUse::date && looks_like_date_argument(operand))
        return reason + (after_data_file ? std::string(" (the ") + form.value_name + " comes before the data file)"
                                         : std::string(" (a data file name of digits, / and - is written ./") +
                                               operand + ")");
    return reason + kHelpHint;
}

// Gives the operands their places: the date or month, then the data file
// (the whole of them, joined by blanks, for the full-screen program). An
// operand that looks like a date is never a command's data file.
bool place_operands(const CommandForm& form, bool value_given, std::vector<std::string> operands,
                    CommandLine& command) {
    // Counts the operands already placed; whatever is left at the end is refused.
    size_t used = 0;
    // A date joined by '=' leaves no place for a second one, so after --daily-report=1/5/27 an
    // operand that looks like a date is not taken here.
    if (form.value == ValueUse::date && !value_given && used < operands.size() &&
        looks_like_date_argument(operands[used]))
        command.argument = operands[used++];
    // Turns orviks MY FILE.DAT into the single operand "MY FILE.DAT" and starts counting again, so
    // that the data file step below handles it like any other name.
    if (form.kind == Kind::screen && used < operands.size()) {
        std::string name = operands[used++];
        while (used < operands.size()) name += " " + operands[used++];
        operands = {name};
        used = 0;
    }
    bool data_file_given = false;
    if (form.takes_data_file && used < operands.size() &&
        !(form.value == ValueUse::date && looks_like_date_argument(operands[used]))) {
        // An empty name is refused here instead of falling back to the default, which stays in
        // command.data_file only when no operand takes the data file's place.
        if (operands[used].empty()) {
            command = refused("DATAFILE", "the name is empty");
            return false;
        }
        command.data_file = operands[used++];
        data_file_given = true;
    }
    // The first operand without a place is the one reported.
    if (used == operands.size()) return true;
    command = refused(operands[used], unexpected(form, operands[used], data_file_given));
    return false;
}

}  // namespace

// The table has static storage, so the returned view stays valid for the whole run.
std::span<const CommandForm> command_forms() { return kCommands; }

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    return parse_command_line(command_forms(), arguments);
}

CommandLine parse_command_line(std::span<const CommandForm> forms, const std::vector<std::string>& arguments) {
    // Stays in force when the first argument is no option, including "--", which is then left for
    // read_options_and_operands to consume. This form has no options, so any option met later is
    // refused.
    const CommandForm* form = &kScreen;
    size_t next = 0;
    std::optional<std::string> value;
    if (!arguments.empty() && is_option(arguments[0])) {
        const OptionArgument given = split_option(arguments[0]);
        form = find_command(forms, given.name);
        // The lookup has just failed, so the empty table gives the same answer: unknown option.
        if (form == nullptr) return refused(given.name, not_an_option({}, arguments[0]));
        value = given.value;
        next = 1;
    }

    CommandLine command;
    command.kind = form->kind;
    if (form->value == ValueUse::none && value) return refused(form->name, std::string("takes no value") + kHelpHint);
    // Taken as it stands, before options are read, which is how --export - reaches standard
    // output.
    if (form->value == ValueUse::required && !value && next < arguments.size()) value = arguments[next++];
    // A required value must be there and not empty; a date may be absent but not empty. With
    // ValueUse::none this is never true, because a given value was refused above, so the null
    // value_name is never put into a message.
    const bool missing = form->value == ValueUse::required ? !value || value->empty() : value && value->empty();
    if (missing) return refused(form->name, std::string("missing ") + form->value_name + kHelpHint);
    if (value) command.argument = *value;

    std::vector<std::string> operands;
    // The result of place_operands can be ignored: on failure either step has already replaced
    // command with the refusal, which is returned below.
    if (read_options_and_operands(forms, *form, arguments, next, command, operands))
        place_operands(*form, value.has_value(), std::move(operands), command);
    return command;
}

// One literal, not built from kCommands, so a change to the table has to be repeated here.
std::string usage_text() {
    return "Usage:\n"
           "  orviks [DATAFILE]                         the full-screen activity scheduler\n"
           "  orviks --daily-report [DATE] [DATAFILE]   print the daily activity report\n"
           "  orviks --calendar [MONTH]                 print the month calendar\n"
           "  orviks --import RECORDFILE [DATAFILE]     add the records of RECORDFILE\n"
           "  orviks --export RECORDFILE [DATAFILE]     write every record to RECORDFILE\n"
           "  orviks --export-ics FILE [--assignee NAME] [--from DATE] [--ics-dates N] [DATAFILE]\n"
           "                                            write the activities as an iCalendar file\n"
           "  orviks -h | --help                        show this help\n"
           "  orviks -V | --version                     show the version\n"
           "\n"
           "DATAFILE is ORVIKS.DAT in the current directory when none is given; a name\n"
           "beginning with - is written after -- or as ./-NAME.\n"
           "DATE is MM/DD/YY or YYYY-MM-DD, month and day with one digit or two (1/5/27);\n"
           "today when none is given. A day past the month's end is its last day.\n"
           "MONTH is MM/YY or YYYY-MM; this month when none is given.\n"
           "Two-digit years 88-99 are 1988-1999, 00-87 are 2000-2087; four-digit years\n"
           "run from 1988 to 2087.\n"
           "An option's value follows it, or is joined to it by =: --daily-report=1/5/27.\n"
           "RECORDFILE holds 178-byte activity records; - is standard input or output.\n"
           "The calendar (FILE, - for standard output) holds one event per activity that falls\n"
           "due, repeating by its rule to 12/31/87 from its first due date on or after --from\n"
           "(today by default); --assignee keeps one person's activities; --ics-dates N lists\n"
           "the due dates of the N days from --from instead of rules. Appointment times are in\n"
           "the system's time zone (TZ, else /etc/localtime).\n"
           "\n"
           "Keys on the screens:\n"
           "  Up/Down, Tab, Shift+Tab   move on a menu or between fields; Enter chooses\n"
           "  F10                       store the activity;  F9  store it and keep the values\n"
           "  Esc                       leave without storing\n"
           "  In a field: Delete, Home, End; Ctrl+U blanks it\n"
           "  Display mode: F1 next, F2 previous, F3 delete, F4 change\n"
           "  Inquiry lists: F1 more, F2 previous, Enter show the activity\n"
           "\n"
           "Printing goes to the destination in the environment variable PRN:\n"
           "  unset or blank   appended to PRN.TXT in the current directory\n"
           "  -                standard output (not from the full-screen program)\n"
           "  |command         piped into the command, run with /bin/sh -c\n"
           "  anything else    appended to that file or device\n"
           "Printouts are in UTF-8; PRN_CHARSET=cp437 sends the code page 437 bytes.\n";
}

int run_batch_command(const CommandLine& command) {
    // One clock is handed to the commands that depend on the current day.
    const SystemClock clock;
    switch (command.kind) {
    case Kind::help:
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    case Kind::version:
        std::printf("orviks %s\n", kVersion);
        return 0;
    case Kind::daily_report:
        return run_daily_report_command(command.argument, command.data_file, clock);
    case Kind::calendar:
        return run_calendar_command(command.argument, clock);
    case Kind::import:
        return run_import_command(command.argument, command.data_file);
    case Kind::export_records:
        return run_export_command(command.argument, command.data_file);
    case Kind::export_calendar:
        // Gets the whole command, as it also needs the values in command.options.
        return run_export_ics_command(command, clock);
    case Kind::error:
        // The program's name is added here because command.error leaves it out: "orviks: --from:
        // given twice". The message goes to standard error, keeping standard output for results.
        std::fprintf(stderr, "orviks: %s\n", command.error.c_str());
        return 2;
    // Not a batch command; main runs it elsewhere, and a call with it ends with status 2, as a
    // refused command line does.
    case Kind::screen:
        break;
    }
    return 2;
}

}  // namespace orviks
