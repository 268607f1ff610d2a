// The walk to the next free record_key over the stored keys, in pages.
#include "activity/free_record_key.h"

namespace orviks {

namespace {

constexpr int kHundredthsPerDay = 24 * 60 * 60 * 100;
constexpr size_t kKeysPerPage = 64;

// A record_key as hundredths of a second since midnight; -1 when it is not a
// time of day.
int hundredths_of(std::string_view key) {
    if (key.size() != 8) return -1;
    int parts[4];
    for (int i = 0; i < 4; ++i) {
        const char high = key[2 * i], low = key[2 * i + 1];
        if (high < '0' || high > '9' || low < '0' || low > '9') return -1;
        parts[i] = (high - '0') * 10 + (low - '0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
    return ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 100 + parts[3];
}

// The eight digits HHMMSShh of a time of day in hundredths.
std::string time_key(int hundredths) {
    const int parts[4] = {hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60,
                          hundredths % 100};
    std::string key(8, '0');
    for (int i = 0; i < 4; ++i) {
        key[2 * i] = static_cast<char>('0' + parts[i] / 10);
        key[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    }
    return key;
}

}  // namespace

// The stored keys are walked in order from the candidate, each one equal to
// it moving it on by one: the first gap is the free key. A walk that runs
// past the end of the day starts once more from midnight.
FileStatus next_free_record_key(std::string_view taken_key, const StoredKeysFrom& keys_from, std::string& free_key) {
    const int taken = hundredths_of(taken_key);
    int candidate = taken < 0 ? 0 : (taken + 1) % kHundredthsPerDay;
    const FileStatus all_taken = make_status("30", "cannot be written: every record_key is taken");
    int midnights = 0;
    for (;;) {
        std::vector<std::string> keys;
        const FileStatus read = keys_from(time_key(candidate), kKeysPerPage, keys);
        if (!read.ok()) return read;
        size_t used = 0;
        bool past_midnight = false;
        while (used < keys.size() && keys[used] == time_key(candidate)) {
            ++used;
            candidate = (candidate + 1) % kHundredthsPerDay;
            if (candidate == taken) return all_taken;
            if (candidate == 0) {
                past_midnight = true;
                break;
            }
        }
        if (past_midnight) {
            // From a key that is no time of day the walk began at midnight.
            if (taken < 0 || ++midnights > 1) return all_taken;
            continue;
        }
        // A page whose keys were all taken goes on with the next page.
        if (used == kKeysPerPage) continue;
        free_key = time_key(candidate);
        return make_status("00");
    }
}

}  // namespace orviks
