// The command line: every form it takes, each refusal (a one-line message and
// exit status 2), and the help text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace orviks {
namespace {

TEST(CommandLineParser, Forms) {
    using Kind = CommandLine::Kind;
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
        {{"--daily-report", "01/02/89"}, Kind::daily_report, "ORVIKS.DAT", "01/02/89"},
        {{"--daily-report", "01/02/89", "x.dat"}, Kind::daily_report, "x.dat", "01/02/89"},
        {{"--daily-report"}, Kind::error, "ORVIKS.DAT", ""},
        {{"--daily-report", "01/02/89", "a", "b"}, Kind::error, "ORVIKS.DAT", ""},
        {{"--calendar", "02/98"}, Kind::calendar, "ORVIKS.DAT", "02/98"},
        {{"--calendar", "02/98", "x.dat"}, Kind::error, "ORVIKS.DAT", ""},
        {{"--import", "in.rec"}, Kind::import, "ORVIKS.DAT", "in.rec"},
        {{"--export", "-", "x.dat"}, Kind::export_records, "x.dat", "-"},
        {{"--export", "out", std::string(41, 'x')}, Kind::export_records, std::string(41, 'x'), "out"},
        // --export-ics reads the arguments after FILE itself.
        {{"--export-ics", "x.ics"}, Kind::export_calendar, "ORVIKS.DAT", "x.ics"},
        {{"--export-ics", "-", "--from", "01/02/89", "x.dat"}, Kind::export_calendar, "ORVIKS.DAT", "-"},
        {{"--export-ics"}, Kind::error, "ORVIKS.DAT", ""},
        {{"--help"}, Kind::help, "ORVIKS.DAT", ""},
        {{"--version"}, Kind::version, "ORVIKS.DAT", ""},
        {{"--version", "x"}, Kind::error, "ORVIKS.DAT", ""},
        {{"--frobnicate"}, Kind::error, "ORVIKS.DAT", ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += "[" + a + "]";
        CommandLine command = parse_command_line(c.arguments);
        EXPECT_EQ(command.kind, c.kind) << shown;
        if (c.kind == Kind::error) {
            EXPECT_FALSE(command.error.empty()) << shown;
            EXPECT_EQ(command.error.find('\n'), std::string::npos) << shown;
            EXPECT_EQ(run_batch_command(command), 2) << shown;
        } else {
            EXPECT_EQ(command.data_file, c.data_file) << shown;
            EXPECT_EQ(command.argument, c.argument) << shown;
            if (c.kind == Kind::export_calendar) {
                EXPECT_EQ(command.command_arguments,
                          std::vector<std::string>(c.arguments.begin() + 2, c.arguments.end()))
                    << shown;
            }
        }
    }
}

TEST(CommandLineParser, HelpNamesEveryFormTheKeysAndThePrinter) {
    std::string help = usage_text();
    for (const char* wanted : {"--daily-report MM/DD/YY", "--calendar MM/YY", "--import RECORDFILE",
                               "--export RECORDFILE", "--export-ics FILE", "--assignee NAME", "--from MM/DD/YY",
                               "--ics-dates N", "--help", "--version", "F10", "Esc", "PRN"})
        EXPECT_NE(help.find(wanted), std::string::npos) << wanted;
}

}  // namespace
}  // namespace orviks
