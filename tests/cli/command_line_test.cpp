// The command line: every form it takes, each refusal with its exact message
// (and exit status 2), the options a command may have in its table, and the
// help text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace orviks {
namespace {

using Kind = CommandLine::Kind;

// Each argument is set in its own brackets so that a failure message shows where one ends and the
// next begins: {"my", "file.dat"} gives [my][file.dat], an empty argument gives [], and an empty
// list gives no text at all.
std::string shown(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& a : arguments) text += "[" + a + "]";
    return text;
}

// These rows go through the parser alone and no command is run, so a value such as 13/45/89 only
// has to land in the right field. Words that belong to no option are joined by one space into a
// single data file name: "my" and "file.dat" become "my file.dat".
TEST(CommandLineParser, Forms) {
    // The expected result of one accepted command line. data_file is ORVIKS.DAT wherever the
    // arguments name no file, even for help, version and calendar; argument holds the date, month
    // or record file and is empty when there is none.
    struct Case {
        std::vector<std::string> arguments;
        Kind kind;
        std::string data_file;
        std::string argument;
    } cases[] = {
        {{}, Kind::screen, "ORVIKS.DAT", ""},
        {{"my", "file.dat"}, Kind::screen, "my file.dat", ""},
        {{std::string(40, 'a')}, Kind::screen, std::string(40, 'a'), ""},
        // A name of any length is taken as it is, never cut.
        {{std::string(41, 'a')}, Kind::screen, std::string(41, 'a'), ""},
        {{std::string(20, 'a'), std::string(20, 'b')}, Kind::screen,
         std::string(20, 'a') + " " + std::string(20, 'b'), ""},
        {{std::string(300, 'c')}, Kind::screen, std::string(300, 'c'), ""},
        {{"postgresql://kim@db.example/plans"}, Kind::screen, "postgresql://kim@db.example/plans", ""},
        {{"03/14/89"}, Kind::screen, "03/14/89", ""},
        // A name beginning with '-': after "--", or as ./NAME.
        {{"--"}, Kind::screen, "ORVIKS.DAT", ""},
        {{"--", "-plans.dat"}, Kind::screen, "-plans.dat", ""},
        {{"--", "my", "-plans"}, Kind::screen, "my -plans", ""},
        {{"--", "--help"}, Kind::screen, "--help", ""},
        {{"./-plans.dat"}, Kind::screen, "./-plans.dat", ""},
        // The daily report: the date when the argument looks like one, the
        // data file otherwise.
        {{"--daily-report"}, Kind::daily_report, "ORVIKS.DAT", ""},
        {{"--daily-report", "01/02/89"}, Kind::daily_report, "ORVIKS.DAT", "01/02/89"},
        {{"--daily-report", "01/02/89", "x.dat"}, Kind::daily_report, "x.dat", "01/02/89"},
        {{"--daily-report", "PLANS.DAT"}, Kind::daily_report, "PLANS.DAT", ""},
        {{"--daily-report", "1/5/27"}, Kind::daily_report, "ORVIKS.DAT", "1/5/27"},
        {{"--daily-report", "2027-01-05", "x.dat"}, Kind::daily_report, "x.dat", "2027-01-05"},
        {{"--daily-report", "13/45/89"}, Kind::daily_report, "ORVIKS.DAT", "13/45/89"},  // refused when run
        {{"--daily-report=01/02/89", "x.dat"}, Kind::daily_report, "x.dat", "01/02/89"},
        {{"--daily-report=PLANS.DAT"}, Kind::daily_report, "ORVIKS.DAT", "PLANS.DAT"},  // refused when run
        {{"--daily-report", "--", "-plans.dat"}, Kind::daily_report, "-plans.dat", ""},
        {{"--daily-report", "01/02/89", "--", "-plans.dat"}, Kind::daily_report, "-plans.dat", "01/02/89"},
        {{"--daily-report", "--", "01/02/89"}, Kind::daily_report, "ORVIKS.DAT", "01/02/89"},
        {{"--daily-report", "./2027"}, Kind::daily_report, "./2027", ""},
        {{"--calendar"}, Kind::calendar, "ORVIKS.DAT", ""},
        {{"--calendar", "02/98"}, Kind::calendar, "ORVIKS.DAT", "02/98"},
        {{"--calendar", "1/27"}, Kind::calendar, "ORVIKS.DAT", "1/27"},
        {{"--calendar=2026-02"}, Kind::calendar, "ORVIKS.DAT", "2026-02"},
        // A record file is the next argument as it is.
        {{"--import", "in.rec"}, Kind::import, "ORVIKS.DAT", "in.rec"},
        {{"--import=in.rec", "x.dat"}, Kind::import, "x.dat", "in.rec"},
        {{"--import", "-"}, Kind::import, "ORVIKS.DAT", "-"},
        {{"--import", "-in.rec", "--", "-x.dat"}, Kind::import, "-x.dat", "-in.rec"},
        {{"--export", "-", "x.dat"}, Kind::export_records, "x.dat", "-"},
        {{"--export=-"}, Kind::export_records, "ORVIKS.DAT", "-"},
        {{"--export", "out", std::string(41, 'x')}, Kind::export_records, std::string(41, 'x'), "out"},
        {{"--help"}, Kind::help, "ORVIKS.DAT", ""},
        {{"-h"}, Kind::help, "ORVIKS.DAT", ""},
        {{"--version"}, Kind::version, "ORVIKS.DAT", ""},
        {{"-V"}, Kind::version, "ORVIKS.DAT", ""},
    };
    // All three fields are compared for every row with EXPECT, so one wrong row does not hide
    // those after it.
    for (const Case& c : cases) {
        const CommandLine command = parse_command_line(c.arguments);
        // The parser's error text is added to the message because a row refused by mistake fails
        // here first, and that text tells why.
        EXPECT_EQ(command.kind, c.kind) << shown(c.arguments) << ": " << command.error;
        EXPECT_EQ(command.data_file, c.data_file) << shown(c.arguments);
        EXPECT_EQ(command.argument, c.argument) << shown(c.arguments);
    }
}

// Each refusal is followed through two steps: the parser has to return Kind::error with the text,
// and run_batch_command has to turn that result into one line on standard error. Changing a
// message in the parser therefore means changing its row here, to the letter.
TEST(CommandLineParser, RefusalsSayWhatAndExitWithStatusTwo) {
    // The common ending for refused words that begin with a single '-', such as -x or -plans.dat;
    // words beginning with "--" point to --help instead. The lone "-" has a different wording, so
    // its rows spell it out. It is a plain character pointer, so the text before it must be a
    // std::string for + to join them.
    constexpr const char* kDashHint = "; a data file name beginning with '-' needs -- or ./ before it";
    // error is the bare message; the program name in front and the line end are added where the
    // printed text is compared.
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--import"}, "--import: missing RECORDFILE (see orviks --help)"},
        {{"--import="}, "--import: missing RECORDFILE (see orviks --help)"},
        {{"--export", ""}, "--export: missing RECORDFILE (see orviks --help)"},
        {{"--daily-report="}, "--daily-report: missing DATE (see orviks --help)"},
        {{"--calendar="}, "--calendar: missing MONTH (see orviks --help)"},
        {{"--help=yes"}, "--help: takes no value (see orviks --help)"},
        {{"--frobnicate"}, "--frobnicate: unknown option (see orviks --help)"},
        {{"--frobnicate=3"}, "--frobnicate: unknown option (see orviks --help)"},
        {{"-x"}, std::string("-x: unknown option") + kDashHint},
        {{"-plans.dat"}, std::string("-plans.dat: unknown option") + kDashHint},
        {{"-hV"}, std::string("-hV: unknown option") + kDashHint},
        {{"-"}, "-: a data file name beginning with '-' needs -- or ./ before it"},
        {{"my", "-plans"}, std::string("-plans: unknown option") + kDashHint},
        {{"plans.dat", "--daily-report"}, "--daily-report: must be the first argument (see orviks --help)"},
        {{"plans.dat", "--help"}, "--help: must be the first argument (see orviks --help)"},
        {{"--import", "in.rec", "-V"}, "-V: must be the first argument (see orviks --help)"},
        {{"--import", "in.rec", "-"}, "-: a data file name beginning with '-' needs -- or ./ before it"},
        {{"--import", "in.rec", "x.dat", "y.dat"}, "y.dat: unexpected argument (see orviks --help)"},
        {{"--daily-report", "01/02/89", "a", "b"}, "b: unexpected argument (see orviks --help)"},
        {{"--daily-report", "PLANS.DAT", "01/02/89"},
         "01/02/89: unexpected argument (the DATE comes before the data file)"},
        {{"--daily-report", "01/02/89", "2027"},
         "2027: unexpected argument (a data file name of digits, / and - is written ./2027)"},
        {{"--daily-report=01/02/89", "03/04/89"},
         "03/04/89: unexpected argument (a data file name of digits, / and - is written ./03/04/89)"},
        {{"--calendar", "02/98", "x.dat"}, "x.dat: unexpected argument (--calendar takes no data file)"},
        {{"--calendar", "PLANS.DAT"}, "PLANS.DAT: unexpected argument (--calendar takes no data file)"},
        {{"--calendar", ""}, "'': unexpected argument (--calendar takes no data file)"},
        {{"--version", "x"}, "x: unexpected argument (see orviks --help)"},
        {{"-h", "x"}, "x: unexpected argument (see orviks --help)"},
        {{""}, "DATAFILE: the name is empty"},
        {{"--import", "in.rec", ""}, "DATAFILE: the name is empty"},
    };
    // Parsing happens before the capture starts, so the captured text is what run_batch_command
    // writes and nothing from the parser.
    for (const Case& c : cases) {
        const CommandLine command = parse_command_line(c.arguments);
        EXPECT_EQ(command.kind, Kind::error) << shown(c.arguments);
        EXPECT_EQ(command.error, c.error) << shown(c.arguments);
        ::testing::internal::CaptureStderr();
        // This has to stay an EXPECT: control must reach GetCapturedStderr below, which ends the
        // capture. Leaving the test in between would keep standard error captured, and the next
        // capture in the process would abort.
        EXPECT_EQ(run_batch_command(command), 2) << shown(c.arguments);
        // The whole output is compared, so a second line, a missing line end or an added hint
        // fails as well as a wrong message.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orviks: " + c.error + "\n");
    }
}

// A command with further options, as a table row gives them: each takes its
// value as the next argument or after '=', anywhere after the command option
// and before "--".
TEST(CommandLineParser, ACommandsOwnOptionsTakeTheirValues) {
    // The second text of each pair is the word a refusal uses for the missing value: --tag without
    // one gives "--tag: missing NAME".
    constexpr OptionForm kCollectOptions[] = {{"--tag", "NAME"}, {"--from", "DATE"}};
    // This table takes the place of the program's own for the test, so the rules for options are
    // checked without depending on a real command. The --help row is needed for the refusal of
    // "--collect out --help": with it in the table the word is a known command in the wrong place,
    // and not an unknown option.
    const CommandForm forms[] = {
        {"--collect", 0, Kind::export_records, ValueUse::required, "FILE", true, kCollectOptions},
        {"--help", 'h', Kind::help, ValueUse::none, nullptr, false, {}},
    };
    using Options = std::map<std::string, std::string>;
    // A row with an error text expects a refusal; its options and data_file are left empty because
    // they are not compared. A row with an empty error expects success and has all its fields
    // checked.
    struct Case {
        std::vector<std::string> arguments;
        Options options;
        std::string data_file;
        std::string error;
    } cases[] = {
        {{"--collect", "out"}, {}, "ORVIKS.DAT", ""},
        {{"--collect", "out", "--tag", "KIM", "--from=2026-01-05", "x.dat"},
         {{"--tag", "KIM"}, {"--from", "2026-01-05"}}, "x.dat", ""},
        {{"--collect", "out", "x.dat", "--tag", "KIM"}, {{"--tag", "KIM"}}, "x.dat", ""},
        {{"--collect", "out", "--tag", "-x"}, {{"--tag", "-x"}}, "ORVIKS.DAT", ""},
        {{"--collect", "out", "--tag=a=b"}, {{"--tag", "a=b"}}, "ORVIKS.DAT", ""},
        {{"--collect", "out", "--", "--tag"}, {}, "--tag", ""},
        {{"--collect", "out", "--tag"}, {}, "", "--tag: missing NAME (see orviks --help)"},
        {{"--collect", "out", "--tag="}, {}, "", "--tag: missing NAME (see orviks --help)"},
        {{"--collect", "out", "--tag", "A", "--tag", "B"}, {}, "", "--tag: given twice"},
        {{"--collect", "out", "--colour", "red"}, {}, "", "--colour: unknown option (see orviks --help)"},
        {{"--collect", "out", "--help"}, {}, "", "--help: must be the first argument (see orviks --help)"},
        {{"--tag", "KIM"}, {}, "", "--tag: unknown option (see orviks --help)"},
    };
    // The accepted rows also fix how a value is cut out: --tag=a=b splits at the first '=' and
    // keeps "a=b", and "--tag -x" takes "-x" as the value although it begins with '-'. After "--"
    // even --tag is a data file name.
    for (const Case& c : cases) {
        const CommandLine command = parse_command_line(forms, c.arguments);
        // The expected error decides which checks apply, so a row that should be refused but is
        // accepted fails on its kind.
        if (!c.error.empty()) {
            EXPECT_EQ(command.kind, Kind::error) << shown(c.arguments);
            EXPECT_EQ(command.error, c.error) << shown(c.arguments);
            // The other fields of a refused command are not part of what this test fixes, so they
            // are skipped.
            continue;
        }
        // Kind::export_records is simply what the --collect row of the table carries; the parser
        // has to hand it on from there.
        EXPECT_EQ(command.kind, Kind::export_records) << shown(c.arguments) << ": " << command.error;
        // Every accepted row gives "out" as the value of --collect, so the expected argument needs
        // no field in Case.
        EXPECT_EQ(command.argument, "out") << shown(c.arguments);
        // The maps are compared whole, so an option that was not given but turns up in the result
        // fails too.
        EXPECT_EQ(command.options, c.options) << shown(c.arguments);
        EXPECT_EQ(command.data_file, c.data_file) << shown(c.arguments);
    }
}

// Here the program's own table is used. The line mixes both ways of giving a value, --from with
// '=' and the other two as the next argument, and puts the data file after them, so a value taken
// wrongly would shift what follows.
TEST(CommandLineParser, TheCalendarExportTakesItsOptionsInEitherForm) {
    const CommandLine command = parse_command_line(
        {"--export-ics", "-", "--from=2026-01-05", "--assignee", "Müller", "--ics-dates", "30", "x.dat"});
    // The checks below make sense only for an accepted command, so the test stops here otherwise
    // and shows the parser's message.
    ASSERT_EQ(command.kind, Kind::export_calendar) << command.error;
    EXPECT_EQ(command.argument, "-");
    EXPECT_EQ(command.data_file, "x.dat");
    // The parentheses around the map are needed: the macro would otherwise split its text at the
    // commas, as braces do not protect them.
    EXPECT_EQ(command.options, (std::map<std::string, std::string>{
                                   {"--from", "2026-01-05"}, {"--assignee", "Müller"}, {"--ics-dates", "30"}}));
    EXPECT_EQ(parse_command_line({"--export-ics"}).error, "--export-ics: missing FILE (see orviks --help)");
    // Having options of its own does not make a command lenient: a name outside its list is
    // refused even when a value follows it.
    EXPECT_EQ(parse_command_line({"--export-ics", "a.ics", "--zone", "UTC"}).error,
              "--zone: unknown option (see orviks --help)");
}

// The help is searched for fixed pieces of text, so it may be rearranged freely as long as each
// piece stays spelled as it is here.
TEST(CommandLineParser, HelpNamesEveryFormTheKeysAndThePrinter) {
    std::string help = usage_text();
    for (const char* wanted : {"--daily-report [DATE] [DATAFILE]", "--calendar [MONTH]", "--import RECORDFILE",
                               "--export RECORDFILE", "--export-ics FILE", "--assignee NAME", "--from DATE",
                               "--ics-dates N", "-h | --help", "-V | --version", "YYYY-MM-DD", "YYYY-MM",
                               "--", "./", "=", "F10", "Esc", "Ctrl+U", "PRN", "PRN_CHARSET=cp437"})
        EXPECT_NE(help.find(wanted), std::string::npos) << wanted;
    // The names come from the program's table, so a command added there without a word in the help
    // fails here with no change to this test.
    for (const CommandForm& form : command_forms()) EXPECT_NE(help.find(form.name), std::string::npos) << form.name;
}

}  // namespace
}  // namespace orviks
