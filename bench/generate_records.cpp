// Writes the record file of the benchmarks: COUNT consecutive 178-byte
// activity records in the import layout, the same bytes for the same COUNT on
// every machine (a fixed seed and a generator of our own, no library
// distribution). 40% are due every day, 20% on some weekdays, 20% weekly on
// some weekdays of every week, 20% monthly on one day; reminder windows of 0
// to 7 days; 60 people, 25 locations, 300 activity names. The record_key of
// record i is i in eight digits: any eight digits import, and ten million
// records need more keys than there are times of day.
//
//   generate_records COUNT FILE      (FILE - is standard output)
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kRecordSize = 178;
constexpr size_t kRecordsPerWrite = 1 << 15;

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A fraction in [0, 1).
    double fraction() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // 0 to limit - 1 (the bias of the modulo is far below what matters here).
    int below(int limit) { return static_cast<int>(next() % static_cast<uint64_t>(limit)); }
    int between(int low, int high) { return low + below(high - low + 1); }

private:
    uint64_t state_;
};

// Appends fields to one record, each cut or blank padded to its width.
class RecordWriter {
public:
    explicit RecordWriter(char* record) : at_(record) {}
    void text(const char* value, size_t width) {
        const size_t length = std::min(std::strlen(value), width);
        std::memcpy(at_, value, length);
        std::memset(at_ + length, ' ', width - length);
        at_ += width;
    }
    void digits(int value, int width) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        text(buffer, static_cast<size_t>(width));
    }
    void bytes(const char* value, size_t width) {
        std::memcpy(at_, value, width);
        at_ += width;
    }
    void repeat(char value, size_t width) {
        std::memset(at_, value, width);
        at_ += width;
    }
    const char* end() const { return at_; }

private:
    char* at_;
};

void make_record(long index, Random& random, char* record) {
    const double kind = random.fraction();
    char weekdays[7];
    for (char& day : weekdays) day = random.fraction() < 0.5 ? 'X' : ' ';
    char weeks_of_year[7] = {0, 0, 0, 0, 0, 0, 0};
    char frequency = 'D';
    int day_of_month = 0;
    if (kind < 0.4) {
        std::memset(weekdays, 'X', sizeof weekdays);
    } else if (kind < 0.6) {
        // daily on the weekdays drawn
    } else if (kind < 0.8) {
        frequency = 'W';
        std::memset(weeks_of_year, '\xff', 6);
        weeks_of_year[6] = '\xf8';
    } else {
        frequency = 'M';
        day_of_month = random.between(1, 28);
    }
    const bool timed = random.fraction() < 0.5;

    char name[32], description[48], second_line[48];
    RecordWriter out(record);
    out.digits(static_cast<int>(index), 8);
    std::snprintf(name, sizeof name, "ACT%03d", random.below(300));
    out.text(name, 10);
    std::snprintf(name, sizeof name, "PERSON%02d", random.below(60));
    out.text(name, 10);
    std::snprintf(name, sizeof name, "PLACE%02d", random.below(25));
    out.text(name, 10);
    out.digits(random.below(10), 2);
    std::snprintf(description, sizeof description, "Description of activity %ld", index);
    out.text(description, 40);
    second_line[0] = 0;
    if (random.fraction() < 0.3) std::snprintf(second_line, sizeof second_line, "second line %ld", index);
    out.text(second_line, 40);
    out.repeat(' ', 5);
    out.digits(random.below(4), 2);
    out.digits(random.below(60), 2);
    out.text("M", 1);
    if (timed) {
        out.digits(random.between(1, 12), 2);
        out.digits(random.below(60), 2);
    } else {
        out.text("0000", 4);
    }
    out.text(random.below(2) == 0 ? "AM" : "PM", 2);
    out.bytes(&frequency, 1);
    out.digits(day_of_month, 2);
    out.bytes(weekdays, 7);
    out.repeat('X', 5);   // every week of the month
    out.repeat('X', 12);  // every month
    out.digits(random.between(0, 7), 2);
    out.digits(random.fraction() < 0.5 ? random.below(100000) : 0, 6);
    out.bytes(weeks_of_year, 7);
    if (out.end() != record + kRecordSize) {
        std::fprintf(stderr, "generate_records: a record came out %td bytes long\n", out.end() - record);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: generate_records COUNT FILE\n");
        return 2;
    }
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    if (*end != 0 || count < 0 || count > 100000000) {
        std::fprintf(stderr, "generate_records: COUNT must be 0 to 100000000 (eight-digit keys)\n");
        return 2;
    }
    const std::string path = argv[2];
    FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "generate_records: %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    Random random(1989);
    std::vector<char> chunk(kRecordSize * kRecordsPerWrite);
    for (long first = 0; first < count; first += static_cast<long>(kRecordsPerWrite)) {
        const long in_chunk = std::min<long>(static_cast<long>(kRecordsPerWrite), count - first);
        for (long i = 0; i < in_chunk; ++i) make_record(first + i, random, chunk.data() + i * kRecordSize);
        if (std::fwrite(chunk.data(), kRecordSize, static_cast<size_t>(in_chunk), file) !=
            static_cast<size_t>(in_chunk)) {
            std::fprintf(stderr, "generate_records: %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if ((file != stdout && std::fclose(file) != 0) || (file == stdout && std::fflush(stdout) != 0)) {
        std::fprintf(stderr, "generate_records: %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}
