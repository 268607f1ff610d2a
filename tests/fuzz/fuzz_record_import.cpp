// fuzz-links: orviks_activity
// fuzz-standalone-runs: 2000
// Fuzzes the record check and the import. The input is cut into 178-byte
// records (the first byte chooses whether they are first mended into records
// the check accepts, field by field, so that both paths are reached, and
// whether a short tail is left over), handed to the import through a memory
// file, into a data file that does not exist yet. The import must succeed
// exactly when a plain reading says it should (a whole number of records,
// every one accepted by check_record, no record_key twice), then hold exactly
// those records; a refused one must create nothing at all.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "activity/record_check.h"
#include "activity/record_file.h"
#include "activity/sqlite_store.h"

namespace {

using namespace orviks;
namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "import fault: %s\n", what.c_str());
    std::abort();
}

// A scratch directory for the whole run, on a memory file system when there is one.
const fs::path& scratch() {
    static const fs::path directory = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "orviks-fuzz-import-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) fail("no scratch directory");
        std::atexit([] { fs::remove_all(scratch()); });
        return fs::path(pattern);
    }();
    return directory;
}

// Mends the record into one the check accepts; `seed` varies the values.
void mend(ActivityRecord& record, uint8_t seed) {
    for (char& c : record.record_key) c = static_cast<char>('0' + static_cast<uint8_t>(c) % 10);
    auto digits = [](char* field, size_t width) {
        for (size_t i = 0; i < width; ++i)
            if (field[i] != ' ') field[i] = static_cast<char>('0' + static_cast<uint8_t>(field[i]) % 10);
    };
    digits(record.priority, sizeof record.priority);
    digits(record.time_to_complete_hours, 2);
    digits(record.time_to_complete_minutes, 2);
    digits(record.appointment_hours, 2);
    digits(record.appointment_minutes, 2);
    digits(record.day_of_month, 2);
    digits(record.reminder_days, 2);
    digits(record.money_required, 6);
    record.frequency[0] = "DWM"[seed % 3];
    auto text = [](char* field, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            const auto byte = static_cast<uint8_t>(field[i]);
            if (byte < 32 || byte == 127) field[i] = static_cast<char>(32 + byte % 95);
        }
    };
    text(record.activity_name, 10);
    text(record.assigned_to, 10);
    text(record.location, 10);
    text(record.description, 80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const uint8_t* bytes = data + 1;
    const size_t count = (size - 1) / ActivityRecord::kSize;
    std::vector<ActivityRecord> records(count);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(records[i].bytes(), bytes + i * ActivityRecord::kSize, ActivityRecord::kSize);
        // Mostly mended, so that imports get through; now and then one left as it came.
        if ((mode & 1) && static_cast<uint8_t>(records[i].bytes()[120]) % 16 != 0)
            mend(records[i], static_cast<uint8_t>(records[i].bytes()[121]));
    }
    std::string file;
    for (const ActivityRecord& record : records) file.append(record.bytes(), ActivityRecord::kSize);
    const bool tail = (mode & 2) && (size - 1) % ActivityRecord::kSize != 0;
    if (tail) file.append(reinterpret_cast<const char*>(bytes) + count * ActivityRecord::kSize,
                          (size - 1) % ActivityRecord::kSize);

    // The plain reading of what the import should do.
    bool acceptable = !tail;
    std::set<std::string> keys;
    for (size_t i = 0; acceptable && i < count; ++i) {
        if (!check_record(records[i], i + 1).empty()) acceptable = false;
        if (!keys.insert(std::string(records[i].key_text())).second) acceptable = false;
    }

    const int fd = ::memfd_create("records", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0)
        fail("no memory file");
    const std::string data_file = (scratch() / "FUZZ.DAT").string();
    const TransferResult result = import_records_from(fd, "records", data_file);
    ::close(fd);

    if (result.ok != acceptable)
        fail(std::string("the import ") + (result.ok ? "took" : "refused") + " a file it should have " +
             (result.ok ? "refused" : "taken") + ": " + result.message);
    if (result.ok) {
        if (result.record_count != count) fail("a wrong record count in the summary");
        std::sort(records.begin(), records.end(), [](const ActivityRecord& a, const ActivityRecord& b) {
            return a.key_text() < b.key_text();
        });
        SqliteStore stored;
        if (!stored.open(data_file, OpenMode::read_only).ok()) fail("the imported file cannot be opened");
        size_t at = 0;
        stored.for_each_record([&](const ActivityRecord& record) {
            if (at >= records.size() || std::memcmp(record.bytes(), records[at].bytes(), ActivityRecord::kSize) != 0)
                fail("the file does not hold the records imported, in record_key order");
            ++at;
            return true;
        });
        stored.close();
        if (at != records.size()) fail("records missing after the import");
    }
    // A refused import into a missing file creates nothing; a taken one leaves
    // only the data file.
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(scratch())) {
        if (!result.ok || entry.path().filename() != "FUZZ.DAT")
            fail("left behind: " + entry.path().filename().string());
        ++left;
    }
    if (result.ok && left != 1) fail("no data file after a successful import");
    fs::remove(data_file);
    return 0;
}
