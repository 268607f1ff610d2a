// The sort work file of the daily report: runs of fixed-size entries, each
// run sorted in memory and written out in one go to an unnamed temporary
// file (gone when the file is closed, whatever happens), then read back run
// by run and merged into one order while the report prints. So the memory a
// report needs is that of one run, whatever the number of entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_descriptor.h"

namespace orviks {

class SortWorkFile {
public:
    // `entry_size` bytes an entry; entries compare by their first
    // `order_size` bytes, byte by byte.
    SortWorkFile(size_t entry_size, size_t order_size) : entry_size_(entry_size), order_size_(order_size) {}

    // Starts one more run, whose entries (already in order) follow in one
    // or more appends; false, with failure() saying why, when the file
    // cannot be made or written.
    bool begin_run();
    bool append(const char* entries, size_t count);
    size_t runs() const { return runs_.size(); }
    const std::string& failure() const { return failure_; }

    // A pass over every entry of every run in order (equal orders by run).
    class Merge {
    public:
        Merge(const SortWorkFile& file, size_t buffer_entries);
        // The next entry, or nullptr after the last one or when reading
        // failed (failed() then).
        const char* next();
        bool failed() const { return failed_; }

    private:
        // The order bytes of a run's next entry as big-endian numbers, so that
        // comparing the numbers in turn compares the bytes.
        static constexpr size_t kOrderWords = 8;
        using OrderWords = std::array<uint64_t, kOrderWords>;
        struct Run {
            uint64_t offset;     // of its next entry not yet buffered
            uint64_t left;       // entries not yet buffered
            std::vector<char> buffer;
            size_t at = 0, have = 0;  // entries in the buffer: the next, and how many
            OrderWords head{};        // the order of the entry at `at`
        };
        void take_head(Run& run) const;
        bool fill(Run& run);
        const char* head_of(size_t run) const;
        bool before(size_t a, size_t b) const;
        void sift_down(size_t place);

        const SortWorkFile& file_;
        size_t buffer_entries_;
        std::vector<Run> runs_;
        std::vector<size_t> heap_;  // runs with entries left, the least head first
        size_t taken_ = SIZE_MAX;   // the run whose head next() gave last
        bool failed_ = false;
    };

private:
    bool open_file();

    size_t entry_size_;
    size_t order_size_;
    FileDescriptor fd_;
    struct RunPlace {
        uint64_t offset;
        uint64_t count;
    };
    std::vector<RunPlace> runs_;
    uint64_t end_ = 0;
    std::string failure_;
};

}  // namespace orviks
