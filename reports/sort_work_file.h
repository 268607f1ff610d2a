// The sort work file of the daily report: runs of fixed-size entries, each
// run sorted in memory and written out in one go to an unnamed temporary
// file (gone when the file is closed, whatever happens), then read back run
// by run and merged into one order while the report prints. So the memory a
// report needs is that of a few runs, whatever the number of entries. Runs
// get their places in the file one after another, on one thread, and may
// then be written side by side, each by a thread of its own.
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

    // Makes room for one more run of `count` entries at the end of the file
    // (made at the first run) and gives its place; false, with failure()
    // saying why, when the file cannot be made.
    bool place_run(size_t count, uint64_t& place);
    // Writes entries (already in order) at a place within a run; several
    // threads may write at once, each within a run of its own. False, with
    // `failure` saying why, when the file cannot be written.
    bool write_at(uint64_t place, const char* entries, size_t count, std::string& failure) const;
    size_t runs() const { return runs_.size(); }
    const std::string& failure() const { return failure_; }
    size_t entry_size() const { return entry_size_; }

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
            bool ended = false;       // no entry left: after every other run
            OrderWords head{};        // the order of the entry at `at`
        };
        void take_head(Run& run) const;
        bool fill(Run& run);
        const char* head_of(size_t run) const;
        bool before(size_t a, size_t b) const;
        size_t play(size_t node);
        void replay(size_t run);

        const SortWorkFile& file_;
        size_t buffer_entries_;
        size_t order_words_;  // words of OrderWords that hold order bytes
        std::vector<Run> runs_;
        // The tournament of the runs' heads: the leaf of run r is node
        // runs + r, node n's parent n / 2; node n < runs keeps the run that
        // lost there, and node 0 the run whose head comes first.
        std::vector<size_t> tree_;
        bool taken_ = false;  // next() gave the head of tree_[0]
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
