// The sort work file of the daily report: runs of fixed-size entries, each
// run sorted in memory and written out in one go to an unnamed temporary
// file (gone when the file is closed, whatever happens), then read back run
// by run and merged into one order while the report prints. So the memory a
// report needs is that of a few runs, whatever the number of entries. Runs
// get their places in the file one after another, on one thread, and may
// then be written side by side, each by a thread of its own.
//
// In the file an entry keeps only what the entry before it in its run does
// not give: the order bytes that the two share at the start are left out,
// and so are the entry's trailing blanks. A stored entry is a byte of the
// shared length, a byte of the length kept, and the bytes kept. Each run
// has room for all its entries kept whole; what it leaves unused stays a
// hole in the file. The last merge may let what it has read go from the
// file as it goes on (rather than all at once when the file is closed, and
// before the kernel writes it to disk).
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
    // `entry_size` bytes an entry (at most kLargestEntry, since the lengths
    // are stored in a byte each); entries compare by their first
    // `order_size` bytes, byte by byte.
    SortWorkFile(size_t entry_size, size_t order_size);
    static constexpr size_t kLargestEntry = 255;

    // Makes room for one more run of `count` entries at the end of the file
    // (made at the first run) and gives its number and its place; false,
    // with failure() saying why, when the file cannot be made.
    bool place_run(size_t count, size_t& run, uint64_t& place);
    // The bytes a run's writer stored (RunWriter::stored_bytes), told once
    // it has finished and before the runs are merged.
    void run_written(size_t run, uint64_t stored_bytes);
    size_t runs() const { return runs_.size(); }
    const std::string& failure() const { return failure_; }

    // Stores the entries of one run, given in order, from the place that
    // place_run gave; several threads may each write a run of their own at
    // once. Each entry given must stay as it is until the next is added.
    class RunWriter {
    public:
        RunWriter(const SortWorkFile& file, uint64_t place);
        // False, with `failure` saying why, when the file cannot be written;
        // nothing more should be added then.
        bool add(const char* entry, std::string& failure);
        // Writes what is still buffered; the same.
        bool finish(std::string& failure);
        uint64_t stored_bytes() const { return stored_; }

    private:
        bool write_buffered(std::string& failure);

        const SortWorkFile& file_;
        uint64_t place_;             // where the buffered bytes go
        uint64_t stored_ = 0;        // bytes of the run, buffered ones included
        const char* previous_ = nullptr;
        std::vector<char> buffer_;
        size_t used_ = 0;
    };

    enum class AfterReading { keep, give_back };

    // A pass in order over every entry of the runs from `first` up to
    // `last` (equal orders by run).
    class Merge {
    public:
        // Each run is read `buffer_bytes` at a time (at least twice the
        // largest stored entry). With AfterReading::give_back what is read
        // goes from the file, and the runs cannot be merged again.
        Merge(const SortWorkFile& file, size_t first, size_t last, size_t buffer_bytes, AfterReading after);
        // All the runs.
        Merge(const SortWorkFile& file, size_t buffer_bytes, AfterReading after)
            : Merge(file, 0, file.runs(), buffer_bytes, after) {}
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
            uint64_t offset;  // of its next stored byte not yet buffered
            uint64_t end;     // of its stored bytes
            uint64_t kept;    // where the bytes still held in the file start
            uint64_t left;    // entries not yet taken out of the buffer
            std::vector<char> buffer;
            size_t at = 0, have = 0;  // bytes in the buffer: the next, and the end of those read
            std::vector<char> entry;  // its next entry, whole
            bool ended = false;       // no entry left: after every other run
            OrderWords head{};        // the order of `entry`
        };
        bool take_entry(Run& run);
        bool buffered(Run& run, size_t bytes);
        void give_back_read(Run& run, bool all);
        void take_head(Run& run) const;
        bool before(size_t a, size_t b) const;
        size_t play(size_t node);
        void replay(size_t run);

        const SortWorkFile& file_;
        size_t buffer_bytes_;
        size_t order_words_;  // words of OrderWords that hold order bytes
        std::vector<Run> runs_;
        // The tournament of the runs' heads: the leaf of run r is node
        // runs + r, node n's parent n / 2; node n < runs keeps the run that
        // lost there, and node 0 the run whose head comes first.
        std::vector<size_t> tree_;
        bool taken_ = false;  // next() gave the head of tree_[0]
        bool giving_back_;  // asked for, until the file system refuses to punch holes
        bool failed_ = false;
    };

private:
    bool open_file();

    size_t entry_size_;
    size_t order_size_;
    FileDescriptor fd_;
    // The largest an entry is stored: kept whole, after its two lengths.
    size_t largest_stored() const { return entry_size_ + 2; }

    struct RunPlace {
        uint64_t offset;
        uint64_t count;
        uint64_t stored_bytes;
    };
    std::vector<RunPlace> runs_;
    uint64_t end_ = 0;
    std::string failure_;
};

}  // namespace orviks
