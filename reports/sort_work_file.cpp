// The sort work file: runs written at the end of an unnamed temporary file,
// their entries stored without what they share with the one before, merged
// through a tournament of the runs' next entries, each run read in blocks.
#include "reports/sort_work_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/byte_words.h"
#include "base/system_error.h"

namespace orviks {

namespace {

// Where the work file goes: TMPDIR, or /tmp.
std::string work_directory() {
    const char* tmpdir = ::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

bool read_all_at(int fd, char* bytes, size_t size, uint64_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// Bytes read of a run that a merge gives back to the file system at a time.
constexpr uint64_t kGiveBackBytes = uint64_t{1} << 20;
constexpr uint64_t kPageBytes = 4096;

// Bytes a run's writer gathers before it writes them.
constexpr size_t kWriteBufferBytes = size_t{256} << 10;

bool same_eight(const char* a, const char* b) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x == y;
}

// How many bytes at the start of `order_size` the two entries share.
size_t shared_order(const char* entry, const char* previous, size_t order_size) {
    size_t shared = 0;
    while (shared + 8 <= order_size && same_eight(entry + shared, previous + shared)) shared += 8;
    while (shared < order_size && entry[shared] == previous[shared]) ++shared;
    return shared;
}

// The entry's length without its trailing blanks, down to at least `from`.
size_t end_without_blanks(const char* entry, size_t size, size_t from) {
    static constexpr char kEightBlanks[] = "        ";
    size_t end = size;
    while (end >= from + 8 && same_eight(entry + end - 8, kEightBlanks)) end -= 8;
    while (end > from && entry[end - 1] == ' ') --end;
    return end;
}

}  // namespace

SortWorkFile::SortWorkFile(size_t entry_size, size_t order_size) : entry_size_(entry_size), order_size_(order_size) {
    assert(entry_size <= kLargestEntry && order_size <= entry_size);
}

// An unnamed file where the kernel makes one; otherwise a named one,
// unlinked at once.
bool SortWorkFile::open_file() {
    const std::string directory = work_directory();
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = directory + "/orviks-sort-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) {
        failure_ = "the sort work file cannot be made in " + directory + ": " + system_error_text(errno);
        return false;
    }
    fd_ = FileDescriptor(fd);
    return true;
}

bool SortWorkFile::place_run(size_t count, size_t& run, uint64_t& place) {
    if (!fd_.valid() && !open_file()) return false;
    run = runs_.size();
    place = end_;
    runs_.push_back({end_, count, 0});
    end_ += count * largest_stored();
    return true;
}

void SortWorkFile::run_written(size_t run, uint64_t stored_bytes) {
    assert(run < runs_.size() && stored_bytes <= runs_[run].count * largest_stored());
    runs_[run].stored_bytes = stored_bytes;
}

SortWorkFile::RunWriter::RunWriter(const SortWorkFile& file, uint64_t place)
    : file_(file), place_(place), buffer_(kWriteBufferBytes) {}

bool SortWorkFile::RunWriter::add(const char* entry, std::string& failure) {
    const size_t shared = previous_ ? shared_order(entry, previous_, file_.order_size_) : 0;
    const size_t kept = end_without_blanks(entry, file_.entry_size_, shared) - shared;
    if (used_ + 2 + kept > buffer_.size() && !write_buffered(failure)) return false;
    buffer_[used_] = static_cast<char>(shared);
    buffer_[used_ + 1] = static_cast<char>(kept);
    std::memcpy(buffer_.data() + used_ + 2, entry + shared, kept);
    used_ += 2 + kept;
    stored_ += 2 + kept;
    previous_ = entry;
    return true;
}

bool SortWorkFile::RunWriter::finish(std::string& failure) { return write_buffered(failure); }

bool SortWorkFile::RunWriter::write_buffered(std::string& failure) {
    size_t done = 0;
    while (done < used_) {
        const ssize_t written =
            ::pwrite(file_.fd_.get(), buffer_.data() + done, used_ - done, static_cast<off_t>(place_ + done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            failure = "the sort work file cannot be written: " + system_error_text(errno);
            return false;
        }
        done += static_cast<size_t>(written);
    }
    place_ += used_;
    used_ = 0;
    return true;
}

SortWorkFile::Merge::Merge(const SortWorkFile& file, size_t first, size_t last, size_t buffer_bytes,
                           AfterReading after)
    : file_(file),
      buffer_bytes_(std::max(buffer_bytes, 2 * file.largest_stored())),
      order_words_((file.order_size_ + 7) / 8),
      giving_back_(after == AfterReading::give_back) {
    assert(file.order_size_ <= kOrderWords * 8 && first <= last && last <= file.runs_.size());
    runs_.reserve(last - first);
    for (size_t r = first; r < last; ++r) {
        const RunPlace& place = file.runs_[r];
        Run run;
        run.offset = place.offset;
        run.end = place.offset + place.stored_bytes;
        run.kept = place.offset;
        run.left = place.count;
        run.buffer.resize(buffer_bytes_);
        run.entry.assign(file.entry_size_, ' ');
        runs_.push_back(std::move(run));
    }
    for (Run& run : runs_) {
        if (!take_entry(run)) {
            failed_ = true;
            return;
        }
    }
    tree_.assign(std::max<size_t>(runs_.size(), 1), 0);
    if (!runs_.empty()) tree_[0] = runs_.size() == 1 ? 0 : play(1);
}

// Puts the run's next entry, whole, in its `entry`, or ends the run after
// its last; false when the file could not be read or does not hold what
// was written.
bool SortWorkFile::Merge::take_entry(Run& run) {
    if (run.left == 0) {
        run.ended = true;
        run.buffer = {};
        give_back_read(run, true);
        return true;
    }
    if (!buffered(run, 2)) return false;
    const auto shared = static_cast<unsigned char>(run.buffer[run.at]);
    const auto kept = static_cast<unsigned char>(run.buffer[run.at + 1]);
    if (shared > file_.order_size_ || shared + kept > file_.entry_size_) return false;
    if (!buffered(run, size_t{2} + kept)) return false;
    char* entry = run.entry.data();
    std::memcpy(entry + shared, run.buffer.data() + run.at + 2, kept);
    std::memset(entry + shared + kept, ' ', file_.entry_size_ - shared - kept);
    run.at += size_t{2} + kept;
    --run.left;
    take_head(run);
    // The run's next entry is wanted again only after the heads of many
    // other runs: fetched into the cache now, it is there by then.
    const char* next = run.buffer.data() + run.at;
    __builtin_prefetch(next);
    __builtin_prefetch(next + 64);
    __builtin_prefetch(next + 128);
    return true;
}

// Makes sure the buffer holds `bytes` stored bytes from `at`, moving what is
// left of it to its start and reading on; false when the run's bytes end
// sooner or cannot be read.
bool SortWorkFile::Merge::buffered(Run& run, size_t bytes) {
    if (run.have - run.at >= bytes) return true;
    const size_t rest = run.have - run.at;
    std::memmove(run.buffer.data(), run.buffer.data() + run.at, rest);
    run.at = 0;
    run.have = rest;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(run.buffer.size() - rest, run.end - run.offset));
    if (rest + count < bytes) return false;
    if (!read_all_at(file_.fd_.get(), run.buffer.data() + rest, count, run.offset)) return false;
    run.offset += count;
    run.have += count;
    give_back_read(run, false);
    return true;
}

// Frees the whole pages of the run that are read into the buffer already
// (at least kGiveBackBytes of them, or all at the end): a hole punched in
// the file drops their cached pages, written back to disk or not. Where the
// file system cannot, they stay until the file is closed.
void SortWorkFile::Merge::give_back_read(Run& run, bool all) {
    const uint64_t from = (run.kept + kPageBytes - 1) / kPageBytes * kPageBytes;
    const uint64_t to = run.offset / kPageBytes * kPageBytes;
    if (!giving_back_ || to <= from || (!all && to - from < kGiveBackBytes)) return;
    if (::fallocate(file_.fd_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                    static_cast<off_t>(to - from)) == 0)
        run.kept = to;
    else
        giving_back_ = false;
}

// Read straight from the entry, eight bytes at a time, the last word
// filled up with zeros.
void SortWorkFile::Merge::take_head(Run& run) const {
    const auto* order = reinterpret_cast<const unsigned char*>(run.entry.data());
    for (size_t w = 0; w < order_words_; ++w) {
        const size_t from = 8 * w;
        uint64_t word = 0;
        if (from + 8 <= file_.order_size_) {
            word = byte_words::load_in_byte_order(order + from);
        } else {
            for (size_t i = from; i < file_.order_size_; ++i) word |= uint64_t{order[i]} << (8 * (7 - (i - from)));
        }
        run.head[w] = word;
    }
}

// Whether run a's head comes before run b's: an ended run after all others,
// equal orders by run.
bool SortWorkFile::Merge::before(size_t a, size_t b) const {
    const Run& first = runs_[a];
    const Run& second = runs_[b];
    if (first.ended || second.ended) return !first.ended;
    for (size_t w = 0; w < order_words_; ++w)
        if (first.head[w] != second.head[w]) return first.head[w] < second.head[w];
    return a < b;
}

// The first run of the subtree at node, the losers of its matches kept.
size_t SortWorkFile::Merge::play(size_t node) {
    if (node >= runs_.size()) return node - runs_.size();
    size_t winner = play(2 * node);
    size_t loser = play(2 * node + 1);
    if (before(loser, winner)) std::swap(winner, loser);
    tree_[node] = loser;
    return winner;
}

// The run's head changed: its matches again, from its leaf up.
void SortWorkFile::Merge::replay(size_t run) {
    size_t winner = run;
    for (size_t node = (runs_.size() + run) / 2; node > 0; node /= 2)
        if (before(tree_[node], winner)) std::swap(tree_[node], winner);
    tree_[0] = winner;
}

const char* SortWorkFile::Merge::next() {
    if (failed_ || runs_.empty()) return nullptr;
    // The entry given last stays valid until now: only then is its run moved on.
    if (taken_) {
        const size_t taken = tree_[0];
        if (!take_entry(runs_[taken])) {
            failed_ = true;
            return nullptr;
        }
        replay(taken);
        taken_ = false;
    }
    if (runs_[tree_[0]].ended) return nullptr;
    taken_ = true;
    return runs_[tree_[0]].entry.data();
}

}  // namespace orviks
