// The key timer of the screen program: runs the real program on a
// pseudo-terminal over a data file and times each key of the paths that
// matter on a large file, from the moment the key is written to the last
// byte the program draws in answer (the program then waits for the next key
// again). Each answer is checked on an emulated screen, so a key that did
// something else fails the run instead of giving a figure.
//
//   time_screen_keys --program PATH --data-file PATH [--deep-page N]
//       [--back-pages N] [--display-visits N] [--box-runs N]
//       [--report-runs N] [--title TEXT]
//
// Paths: the list by location, F1 from page 1 to the deep page, F2 back from
// there, Enter (Display mode) and Esc back to that page; each value box
// opened with the data file dropped from the page cache, in a new program
// with the file cached, and again in the same program; typing the first
// letters of a value in a value box; the daily report from the menu. The
// table gives, per path, the keys timed, the median and the worst time.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_session.h"

namespace {

// What an xterm-256color terminal sends for the keys, in keypad mode.
constexpr std::string_view kEnter = "\r";
constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kDown = "\x1bOB";
constexpr std::string_view kF1 = "\x1bOP";
constexpr std::string_view kF2 = "\x1bOQ";

constexpr std::chrono::milliseconds kKeyLimit{120000};
constexpr std::chrono::milliseconds kReportLimit{1800000};
constexpr int kMenuMovesAtMost = 20;
constexpr int kListFirstRow = 5, kListLastRow = 22;
constexpr int kMessageRow = 24;
constexpr const char* kPrinterFile = "SCREEN-PRN.TXT";

struct Options {
    std::string program;
    std::string data_file;
    std::string title;
    int deep_page = 920;
    int back_pages = 20;
    int display_visits = 10;
    int box_runs = 5;
    int report_runs = 3;
};

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "time_screen_keys: %s\n", problem.c_str());
    std::fprintf(stderr,
                 "usage: time_screen_keys --program PATH --data-file PATH [--deep-page N] [--back-pages N]\n"
                 "       [--display-visits N] [--box-runs N] [--report-runs N] [--title TEXT]\n");
    std::exit(2);
}

Options parse_options(int argc, char** argv) {
    Options options;
    const std::map<std::string, int*> numbers = {
        {"--deep-page", &options.deep_page},       {"--back-pages", &options.back_pages},
        {"--display-visits", &options.display_visits}, {"--box-runs", &options.box_runs},
        {"--report-runs", &options.report_runs}};
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) usage(name + " needs a value");
        const std::string value = argv[i + 1];
        if (name == "--program") options.program = value;
        else if (name == "--data-file") options.data_file = value;
        else if (name == "--title") options.title = value;
        else if (numbers.count(name)) *numbers.at(name) = std::atoi(value.c_str());
        else usage("unknown option " + name);
    }
    if (options.program.empty() || options.data_file.empty()) usage("--program and --data-file are needed");
    // The program runs in the data file's directory and opens it by its name.
    options.program = std::filesystem::absolute(options.program).string();
    options.data_file = std::filesystem::absolute(options.data_file).string();
    if (!std::filesystem::is_regular_file(options.data_file)) usage("no data file " + options.data_file);
    if (options.back_pages < 1 || options.deep_page <= options.back_pages) usage("--deep-page must exceed --back-pages");
    return options;
}

// The times of each path, in the order the paths were first timed.
class Timings {
public:
    void add(const std::string& path, double ms) {
        if (!by_path_.count(path)) order_.push_back(path);
        by_path_[path].push_back(ms);
    }
    void print() const {
        int width = 4;
        for (const std::string& path : order_) width = std::max(width, static_cast<int>(path.size()));
        std::printf("  %-*s %5s %9s %9s\n", width, "path", "keys", "median ms", "worst ms");
        for (const std::string& path : order_) {
            std::vector<double> times = by_path_.at(path);
            std::sort(times.begin(), times.end());
            const size_t n = times.size();
            const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
            std::printf("  %-*s %5zu %9.1f %9.1f\n", width, path.c_str(), n, median, times.back());
        }
    }

private:
    std::vector<std::string> order_;
    std::map<std::string, std::vector<double>> by_path_;
};

// A file open for reading, closed when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    size_t size() const {
        struct stat status {};
        return fstat(fd_, &status) == 0 ? static_cast<size_t>(status.st_size) : 0;
    }

private:
    int fd_;
};

// A shared read-only mapping of a whole file, unmapped when it goes.
class FileMapping {
public:
    FileMapping(const ReadOnlyFile& file, size_t size)
        : size_(size), address_(size > 0 ? mmap(nullptr, size, PROT_READ, MAP_SHARED, file.fd(), 0) : MAP_FAILED) {}
    ~FileMapping() {
        if (address_ != MAP_FAILED) munmap(address_, size_);
    }
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    bool is_mapped() const { return address_ != MAP_FAILED; }
    void* address() const { return address_; }

private:
    size_t size_;
    void* address_;
};

// The share of the file's pages in the page cache, from 0 to 1.
double cached_share(const std::string& path) {
    const ReadOnlyFile file(path);
    if (!file.is_open()) return 0;
    const size_t size = file.size();
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = (size + page - 1) / page;
    const FileMapping mapping(file, size);
    if (pages == 0 || !mapping.is_mapped()) return 0;
    std::vector<unsigned char> resident(pages);
    if (mincore(mapping.address(), size, resident.data()) != 0) return 0;
    const auto cached = std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
    return static_cast<double>(cached) / static_cast<double>(pages);
}

// Drops the file (and its write-ahead log) from the page cache.
void drop_from_page_cache(const std::string& path) {
    for (const std::string& name : {path, path + "-wal"}) {
        const ReadOnlyFile file(name);
        if (file.is_open()) posix_fadvise(file.fd(), 0, 0, POSIX_FADV_DONTNEED);
    }
}

// One run of the screen program, driven key by key.
class ScreenRun {
public:
    ScreenRun(const Options& options, Timings& timings)
        : timings_(timings),
          session_({options.program, std::filesystem::path(options.data_file).filename().string()},
                   {"TERM=xterm-256color", "LC_ALL=C.UTF-8", std::string("PRN=") + kPrinterFile},
                   std::filesystem::path(options.data_file).parent_path().string()) {
        session_.press("", {kKeyLimit});
        expect("Any key to continue", "the title screen");
        key("x", "Main Menu");
    }

    // Presses a key and checks that the screen then shows the text; returns
    // the time of the answer in milliseconds.
    double key(std::string_view bytes, std::string_view expected, std::chrono::milliseconds limit = kKeyLimit) {
        last_ = session_.press(bytes, {limit});
        expect(expected, describe(bytes));
        return last_.last_byte_ms;
    }

    // A key whose answer is long: it is complete once the screen shows the
    // text and the program waits again; the distinct texts of the message
    // row on the way are kept.
    double long_key(std::string_view bytes, std::string_view expected, std::vector<std::string>& message_rows) {
        last_ = session_.press(bytes, {kReportLimit, expected, kMessageRow, &message_rows});
        expect(expected, describe(bytes));
        return last_.last_byte_ms;
    }

    // Moves a menu's bar down to the option (timing each move).
    void bar_to(std::string_view option) {
        for (int moves = 0; moves <= kMenuMovesAtMost; ++moves) {
            const int row = session_.screen().find_row(option);
            if (row == 0) fail("the menu has no option \"" + std::string(option) + "\"");
            if (session_.screen().text_marked(row, option)) return;
            timings_.add("Down, a menu bar", key(kDown, option));
        }
        fail("the bar never reached \"" + std::string(option) + "\"");
    }

    const KeyAnswer& last_answer() const { return last_; }
    std::string list_body() const { return session_.screen().rows_text(kListFirstRow, kListLastRow); }
    bool shows(std::string_view text) const { return session_.screen().contains(text); }
    std::string message_row() const { return session_.screen().row_text(kMessageRow); }
    SessionEnd finish() { return session_.finish(); }

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + "\nthe screen:\n" + session_.screen().text());
    }

private:
    static std::string describe(std::string_view bytes) {
        if (bytes == kEnter) return "Enter";
        if (bytes == kEsc) return "Esc";
        if (bytes == kDown) return "Down";
        if (bytes == kF1) return "F1";
        if (bytes == kF2) return "F2";
        return "key \"" + std::string(bytes) + "\"";
    }
    void expect(std::string_view text, const std::string& after) const {
        if (!session_.screen().contains(text))
            fail("after " + after + " the screen does not show \"" + std::string(text) + "\"");
    }

    Timings& timings_;
    PtySession session_;
    KeyAnswer last_;
};

void note_peak(long& peak_kb, const SessionEnd& end) { peak_kb = std::max(peak_kb, end.peak_kb); }

void go_to_inquiry_menu(ScreenRun& run) {
    run.bar_to("Inquiries");
    run.key(kEnter, "Inquiry Menu");
}

// The list by location: F1 page by page to the deep page, F2 back, and the
// visits to Display mode and back from the page reached.
void time_location_list(const Options& options, Timings& timings, long& peak_kb) {
    ScreenRun run(options, timings);
    go_to_inquiry_menu(run);
    run.bar_to("Locations");
    run.key(kEnter, "Previous");
    run.key(kEnter, "Location Name - ");  // the first value is under the bar
    const std::string value_label = "Location Name - ";

    std::vector<std::string> pages(static_cast<size_t>(options.deep_page + 1));
    pages[1] = run.list_body();
    const int deep_from = options.deep_page - options.back_pages + 1;
    std::fprintf(stderr, "  F1 to page %d ...\n", options.deep_page);
    for (int page = 2; page <= options.deep_page; ++page) {
        const double ms = run.key(kF1, value_label);
        if (run.shows(" No more")) run.fail("the list ends before page " + std::to_string(page));
        pages[static_cast<size_t>(page)] = run.list_body();
        if (pages[static_cast<size_t>(page)] == pages[static_cast<size_t>(page - 1)])
            run.fail("F1 did not change the page (page " + std::to_string(page) + ")");
        timings.add("list by location: F1 next page, pages 2-" + std::to_string(options.deep_page), ms);
        if (deep_from > 2 && page >= deep_from)
            timings.add("list by location: F1 next page, pages " + std::to_string(deep_from) + "-" +
                            std::to_string(options.deep_page),
                        ms);
    }
    const int back_to = options.deep_page - options.back_pages;
    std::fprintf(stderr, "  F2 back to page %d ...\n", back_to);
    for (int page = options.deep_page - 1; page >= back_to; --page) {
        const double ms = run.key(kF2, value_label);
        if (run.list_body() != pages[static_cast<size_t>(page)])
            run.fail("F2 did not show page " + std::to_string(page) + " as F1 had shown it");
        timings.add("list by location: F2 previous page, pages " + std::to_string(options.deep_page - 1) + "-" +
                        std::to_string(back_to),
                    ms);
    }
    std::fprintf(stderr, "  Display mode and back at page %d ...\n", back_to);
    for (int visit = 0; visit < options.display_visits; ++visit) {
        timings.add("list by location: Enter, Display mode from page " + std::to_string(back_to),
                    run.key(kEnter, "Display Mode"));
        const double ms = run.key(kEsc, value_label);
        if (run.list_body() != pages[static_cast<size_t>(back_to)])
            run.fail("Esc from Display mode did not show page " + std::to_string(back_to) + " again");
        timings.add("list by location: Esc, back from Display mode to page " + std::to_string(back_to), ms);
    }
    timings.add("list by location: Esc, back to the value box", run.key(kEsc, "Previous"));
    note_peak(peak_kb, run.finish());
}

struct BoxKind {
    const char* option;      // in the inquiry menu
    const char* path_name;   // in the table
};

// Each value box opened in a new program with the data file dropped from the
// page cache just before the key, then again in the same program; and in a
// new program with the file cached.
void time_value_boxes(const Options& options, Timings& timings, long& peak_kb, double& cached_after_drop) {
    const BoxKind kinds[] = {{"Activities", "activities"}, {"Assignments", "assignments"}, {"Locations", "locations"}};
    for (const BoxKind& kind : kinds) {
        std::fprintf(stderr, "  value box of the %s ...\n", kind.path_name);
        const std::string path = std::string("value box of the ") + kind.path_name;
        for (int run_number = 0; run_number < options.box_runs; ++run_number) {
            {
                ScreenRun run(options, timings);
                go_to_inquiry_menu(run);
                run.bar_to(kind.option);
                drop_from_page_cache(options.data_file);
                cached_after_drop = std::max(cached_after_drop, cached_share(options.data_file));
                timings.add(path + ", cold (file not in the page cache)", run.key(kEnter, "Previous"));
                timings.add("Esc, value box to the inquiry menu", run.key(kEsc, "Inquiry Menu"));
                run.bar_to(kind.option);
                timings.add(path + ", warm (again, same program)", run.key(kEnter, "Previous"));
                note_peak(peak_kb, run.finish());
            }
            {
                ScreenRun run(options, timings);
                go_to_inquiry_menu(run);
                run.bar_to(kind.option);
                timings.add(path + ", new program (file cached)", run.key(kEnter, "Previous"));
                note_peak(peak_kb, run.finish());
            }
        }
    }
}

// Typing the first letters of a value in the value box of the activities
// (the benchmark's records name them ACT000 to ACT299), 5 runs: "ACT1" at
// once (four keys, one answer: the box of ACT100 in place of the first
// box), "5" (the box of ACT150) and "7" (the bar to ACT157 on that box). A
// key that changes nothing on the screen cannot be timed, hence the first
// three letters together.
void time_typing(const Options& options, Timings& timings, long& peak_kb) {
    std::fprintf(stderr, "  typing in the value box of the activities ...\n");
    const std::string jump_path = "value box of the activities: typing, to another box";
    for (int run_number = 0; run_number < options.box_runs; ++run_number) {
        ScreenRun run(options, timings);
        go_to_inquiry_menu(run);
        run.bar_to("Activities");
        run.key(kEnter, "Previous");
        timings.add(jump_path + " (ACT1, four keys at once)", run.key("ACT1", "ACT100"));
        timings.add(jump_path + " (5 after ACT1)", run.key("5", "ACT150"));
        timings.add("value box of the activities: typing, on the same box (7 after ACT15)", run.key("7", "ACT157"));
        note_peak(peak_kb, run.finish());
    }
}

// Types the two digits of a date field, each a key of its own.
void type_digits(ScreenRun& run, std::string_view digits) {
    for (char digit : digits) run.key(std::string(1, digit), "Enter report date");
}

off_t file_size(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// The daily report of 03/14/89 from the report menu: the Enter on the year
// until the report menu waits again; also the first thing drawn after it and
// the texts row 24 showed meanwhile.
void time_daily_report(const Options& options, Timings& timings, long& peak_kb, std::vector<std::string>& progress) {
    const std::string printer = (std::filesystem::path(options.data_file).parent_path() / kPrinterFile).string();
    ScreenRun run(options, timings);
    run.bar_to("Reports");
    run.key(kEnter, "Report Menu");
    for (int report = 0; report < options.report_runs; ++report) {
        std::fprintf(stderr, "  daily report %d of %d ...\n", report + 1, options.report_runs);
        run.bar_to("Daily Activity Report");
        run.key(kEnter, "Enter report date");
        type_digits(run, "03");
        run.key(kEnter, "Enter report date");
        type_digits(run, "14");
        run.key(kEnter, "Enter report date");
        type_digits(run, "89");
        if (!run.shows("3/14/89")) run.fail("the report date is not 03/14/89");
        std::filesystem::remove(printer);
        std::vector<std::string> message_rows;
        const double ms = run.long_key(kEnter, "Select item", message_rows);
        if (file_size(printer) <= 0) run.fail("the report printed nothing into " + printer);
        timings.add("daily report 03/14/89 from the menu: Enter, to the menu again", ms);
        timings.add("daily report 03/14/89 from the menu: Enter, to the first drawing",
                    run.last_answer().first_byte_ms);
        progress = message_rows;
    }
    std::filesystem::remove(printer);
    note_peak(peak_kb, run.finish());
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    Timings timings;
    long peak_kb = 0;
    double cached_after_drop = 0;
    std::vector<std::string> progress;
    try {
        time_location_list(options, timings, peak_kb);
        time_value_boxes(options, timings, peak_kb, cached_after_drop);
        time_typing(options, timings, peak_kb);
        time_daily_report(options, timings, peak_kb, progress);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "time_screen_keys: %s\n", failure.what());
        return 1;
    }
    std::printf("screen program%s%s: time per key, from the key written to the last byte drawn\n",
                options.title.empty() ? "" : " over ", options.title.c_str());
    timings.print();
    std::printf("  Esc alone waits 25 ms for the rest of a key sequence: the Esc figures include it.\n");
    std::printf("  page cache after the drop: at most %.1f%% of the data file\n", cached_after_drop * 100);
    std::printf("  row 24 during the last report:");
    for (const std::string& text : progress) {
        std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
        std::printf(" [%s]", shown.c_str());
    }
    std::printf("\n  peak resident size of the screen program: %.1f MB\n", peak_kb / 1024.0);
    return 0;
}
