// Killed at any moment, the data file keeps everything the program had
// confirmed. A child process runs the real screens on a scripted console (adds
// stored with F9, changes of the location with F4 and F10, deletes with F3 and
// F10) or imports record files, and reports each operation to the parent
// before it starts and once it has returned. The parent kills it with SIGKILL
// after a random delay, then checks that the file passes integrity_check (on
// SQLite) and that an export holds exactly the confirmed operations, with the
// one that was under way either done whole or not at all. The figures of the
// runs are printed at the end. It runs on each engine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "activity/record_file.h"
#include "activity/store.h"
#include "app/maintenance.h"
#include "app/screen_program.h"
#include "screen/keys.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/memory_console.h"
#include "tests/support/store_engines.h"

namespace orviks {
namespace {

namespace fs = std::filesystem;

// What the test follows of each activity: its name and its location.
struct Held {
    std::string name;
    std::string location;
    friend bool operator==(const Held&, const Held&) = default;
};
using Model = std::map<std::string, Held>;  // by record_key

// One operation as the child reports it: a letter (A add, C change, D delete,
// I import), then the fields, separated by '|'. A line "begin ..." comes before
// the operation starts, "done ..." once it has returned.
struct Operation {
    char kind = 0;
    std::string key;       // A, C, D: the record_key; I: the first record_key
    std::string name;      // A: the activity name; I: the number of records
    std::string location;  // A, C: the location
};

std::string encode(const Operation& op) {
    return std::string(1, op.kind) + "|" + op.key + "|" + op.name + "|" + op.location;
}

Operation decode(const std::string& text) {
    Operation op;
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == '|') parts.emplace_back();
        else parts.back() += c;
    }
    parts.resize(4);
    op.kind = parts[0].empty() ? 0 : parts[0][0];
    op.key = parts[1];
    op.name = parts[2];
    op.location = parts[3];
    return op;
}

std::string padded(const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The records of an import that starts at a record_key, each its own name.
std::vector<ActivityRecord> import_batch(int first, int count) {
    std::vector<ActivityRecord> records;
    for (int i = 0; i < count; ++i) {
        char key[9];
        std::snprintf(key, sizeof key, "%08d", first + i);
        records.push_back(test::make_record(key, "IMP" + std::to_string(first + i), "Imp", "Batch"));
    }
    return records;
}

void apply(Model& model, const Operation& op) {
    switch (op.kind) {
        case 'A': model[op.key] = {op.name, op.location}; break;
        case 'C': model[op.key].location = op.location; break;
        case 'D': model.erase(op.key); break;
        case 'I':
            for (const ActivityRecord& record : import_batch(std::stoi(op.key), std::stoi(op.name)))
                model[std::string(record.key_text())] = {trimmed(std::string(record.activity_name, 10)),
                                                         trimmed(std::string(record.location, 10))};
            break;
        default: break;
    }
}

// ---- the child -------------------------------------------------------------

class Reporter {
public:
    explicit Reporter(int fd) : fd_(fd) {}
    void say(const char* phase, const Operation& op) const {
        const std::string line = std::string(phase) + " " + encode(op) + "\n";
        // One write of a short line into a pipe is never split.
        if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
    }

private:
    int fd_;
};

// Runs screen operations on the data file for ever (until killed), choosing
// each at random from the activities it knows of.
[[noreturn]] void run_screen_operations(const std::string& data_file, const Model& known, unsigned seed,
                                        const Reporter& reporter) {
    std::mt19937 random(seed);
    MemoryConsole console("261231", "12000000");
    const std::unique_ptr<ActivityStore> store = make_store(data_file);
    App app(console, *store);
    set_data_file_name(app, data_file);
    open_data_file(app);
    std::vector<std::string> keys;
    for (const auto& [key, held] : known) keys.push_back(key);
    for (int n = 0;; ++n) {
        const unsigned pick = random() % 4;
        if (keys.size() < 3 || pick < 2) {
            // Add: the required fields, F9 (the record, its new key included,
            // stays in the working record), then Esc.
            const std::string name = "N" + std::to_string(seed % 1000) + "-" + std::to_string(n);
            const std::string location = "L" + std::to_string(random() % 100000);
            console.type(name).key(keys::kEnter).type("Anna").key(keys::kEnter);
            console.type(location).key(keys::kEnter).type("Crash test").key(keys::kEnter);
            console.extended(keys::kF9).key(keys::kEsc);
            reporter.say("begin", {'A', "", padded(name, 10), location});
            add_activities(app);
            reporter.say("done", {'A', std::string(app.record.key_text()), name, location});
            keys.emplace_back(app.record.key_text());
            continue;
        }
        const size_t index = random() % keys.size();
        std::memcpy(app.record.record_key, keys[index].data(), 8);
        if (!app.data_file.read_by_key(app.record.key_text(), app.record).ok()) _exit(4);
        if (pick == 2) {
            // Change: F4, two fields on, a new location of ten characters, F10, Esc.
            char location[11];
            std::snprintf(location, sizeof location, "C%09u", static_cast<unsigned>(random() % 1000000000));
            console.extended(keys::kF4).key(keys::kEnter).key(keys::kEnter).type(location);
            console.extended(keys::kF10).key(keys::kEsc);
            reporter.say("begin", {'C', keys[index], "", location});
            browse_activities(app, Direction::stay);
            reporter.say("done", {'C', keys[index], "", location});
        } else {
            // Delete: F3, F10, then Esc on the record that follows.
            console.extended(keys::kF3).extended(keys::kF10).key(keys::kEsc);
            reporter.say("begin", {'D', keys[index], "", ""});
            browse_activities(app, Direction::stay);
            reporter.say("done", {'D', keys[index], "", ""});
            keys.erase(keys.begin() + static_cast<long>(index));
        }
    }
}

// Imports batches of new records for ever (until killed).
[[noreturn]] void run_imports(const std::string& data_file, const std::string& record_file, int first_key,
                              const Reporter& reporter) {
    for (int first = first_key;; first += 200) {
        const std::vector<ActivityRecord> batch = import_batch(first, 200);
        test::write_bytes(record_file, test::bytes_of(batch));
        const Operation op{'I', std::to_string(first), "200", ""};
        reporter.say("begin", op);
        if (!import_record_file(record_file, data_file).ok) _exit(5);
        reporter.say("done", op);
    }
}

// ---- the parent ------------------------------------------------------------

// What one run reported: the operations done, and the one begun but not done.
struct RunReport {
    std::vector<Operation> done;
    std::optional<Operation> under_way;
};

RunReport read_report(const std::string& text) {
    RunReport report;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;  // a line cut off by the kill never is: writes are whole
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.rfind("begin ", 0) == 0) {
            report.under_way = decode(line.substr(6));
        } else if (line.rfind("done ", 0) == 0) {
            report.done.push_back(decode(line.substr(5)));
            report.under_way.reset();
        }
    }
    return report;
}

// What the file holds, read through an export.
Model exported(const std::string& data_file, const std::string& export_file) {
    const TransferResult result = export_record_file(export_file, data_file);
    EXPECT_TRUE(result.ok) << result.message;
    const std::string bytes = test::read_bytes(export_file);
    Model model;
    for (size_t at = 0; at + ActivityRecord::kSize <= bytes.size(); at += ActivityRecord::kSize) {
        ActivityRecord record;
        std::memcpy(record.bytes(), bytes.data() + at, ActivityRecord::kSize);
        model[std::string(record.key_text())] = {trimmed(std::string(record.activity_name, 10)),
                                                 trimmed(std::string(record.location, 10))};
    }
    return model;
}

// An add under way has no key yet: it counts as done when the file holds
// exactly one activity more, of its name and location, than the model.
bool add_under_way_is_in(const Model& before, const Operation& add, const Model& found) {
    if (found.size() != before.size() + 1) return false;
    for (const auto& [key, held] : found) {
        if (before.count(key)) continue;
        return held == Held{trimmed(add.name), add.location};
    }
    return false;
}

struct Figures {
    int runs = 0;
    int under_way_done = 0;
    int under_way_not_done = 0;
    int losses = 0;
};

class CrashTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        const std::unique_ptr<ActivityStore> data = make_store(data_file);
        ASSERT_TRUE(data->open(data_file, OpenMode::read_write).ok());
        data->close();
    }

    // Starts a child that runs `body` with the write end of a pipe, kills it
    // after `delay`, and returns what it reported.
    template <typename Body>
    RunReport run_and_kill(std::chrono::microseconds delay, Body body) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            body(Reporter(fds[1]));
        }
        ::close(fds[1]);
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + delay;
        char buffer[4096];
        bool killed = false;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (!killed && left.count() <= 0) {
                ::kill(child, SIGKILL);
                killed = true;
            }
            pollfd readable{fds[0], POLLIN, 0};
            ::poll(&readable, 1, killed ? 1000 : static_cast<int>(std::max<long>(left.count(), 1)));
            if (readable.revents & (POLLIN | POLLHUP)) {
                const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
                if (got > 0) text.append(buffer, static_cast<size_t>(got));
                if (got == 0) break;
            }
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself with status " << status;
        return read_report(text);
    }

    // Checks the file after a run and moves the model on to what it holds.
    void check_after(const RunReport& report, Figures& figures) {
        ++figures.runs;
        if (GetParam() == test::Engine::sqlite) {
            EXPECT_EQ(test::integrity_check(data_file), "ok");
        }
        for (const Operation& op : report.done) apply(model, op);
        const Model found = exported(data_file, directory.file("export.rec"));
        if (found == model) {
            if (report.under_way) ++figures.under_way_not_done;
            return;
        }
        if (report.under_way) {
            Model with = model;
            if (report.under_way->kind == 'A') {
                if (add_under_way_is_in(model, *report.under_way, found)) {
                    ++figures.under_way_done;
                    model = found;
                    return;
                }
            } else {
                apply(with, *report.under_way);
                if (found == with) {
                    ++figures.under_way_done;
                    model = with;
                    return;
                }
            }
        }
        ++figures.losses;
        ADD_FAILURE() << "run " << figures.runs << ": the file holds " << found.size()
                      << " activities, the confirmed operations " << model.size();
        model = found;
    }

    test::ScratchDirectory directory;
    const test::ScratchDataFile file{GetParam()};
    const std::string data_file = file.engine() == test::Engine::sqlite ? directory.file("CRASH.DAT") : file.name();
    Model model;
};

constexpr int kScreenRuns = 40;
constexpr int kImportRuns = 25;

TEST_P(CrashTest, KilledScreenOperationsAndImportsLoseNothingConfirmed) {
    std::mt19937 random(20261231);
    Figures screens, imports;
    for (int run = 0; run < kScreenRuns; ++run) {
        const auto delay = std::chrono::microseconds(2000 + random() % 150000);
        const unsigned seed = random();
        const Model known = model;
        const RunReport report = run_and_kill(delay, [&](const Reporter& reporter) {
            run_screen_operations(data_file, known, seed, reporter);
        });
        check_after(report, screens);
    }
    for (int run = 0; run < kImportRuns; ++run) {
        const auto delay = std::chrono::microseconds(1000 + random() % 60000);
        const int first_key = 50000000 + run * 100000;
        const RunReport report = run_and_kill(delay, [&](const Reporter& reporter) {
            run_imports(data_file, directory.file("batch.rec"), first_key, reporter);
        });
        check_after(report, imports);
    }
    EXPECT_EQ(screens.losses + imports.losses, 0);
    for (const auto& [what, figures] : {std::pair{"screen operations", screens}, {"imports", imports}})
        std::printf("killed %s: %d runs; under way at the kill: %d found done, %d not done; losses: %d\n",
                    what, figures.runs, figures.under_way_done, figures.under_way_not_done, figures.losses);
    std::printf("activities at the end: %zu\n", model.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, CrashTest, testing::ValuesIn(test::kEngines),
                         [](const testing::TestParamInfo<test::Engine>& info) {
                             return test::engine_name(info.param);
                         });

}  // namespace
}  // namespace orviks
