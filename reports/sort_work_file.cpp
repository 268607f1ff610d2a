// The sort work file: runs written at the end of an unnamed temporary file,
// merged through a heap of the runs' next entries, each run read in blocks.
#include "reports/sort_work_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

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

}  // namespace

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

bool SortWorkFile::place_run(size_t count, uint64_t& place) {
    if (!fd_.valid() && !open_file()) return false;
    place = end_;
    runs_.push_back({end_, count});
    end_ += count * entry_size_;
    return true;
}

bool SortWorkFile::write_at(uint64_t place, const char* entries, size_t count, std::string& failure) const {
    const size_t size = count * entry_size_;
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd_.get(), entries + done, size - done, static_cast<off_t>(place + done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            failure = "the sort work file cannot be written: " + system_error_text(errno);
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

SortWorkFile::Merge::Merge(const SortWorkFile& file, size_t buffer_entries)
    : file_(file),
      buffer_entries_(buffer_entries > 0 ? buffer_entries : 1),
      order_words_((file.order_size_ + 7) / 8) {
    assert(file.order_size_ <= kOrderWords * 8);
    runs_.reserve(file.runs_.size());
    for (const RunPlace& place : file.runs_) {
        Run run;
        run.offset = place.offset;
        run.left = place.count;
        runs_.push_back(std::move(run));
    }
    for (Run& run : runs_) {
        if (!fill(run)) {
            failed_ = true;
            return;
        }
        if (run.have > 0) take_head(run);
        else run.ended = true;
    }
    tree_.assign(std::max<size_t>(runs_.size(), 1), 0);
    if (!runs_.empty()) tree_[0] = runs_.size() == 1 ? 0 : play(1);
}

// Reads the run's next block when its buffer is used up.
bool SortWorkFile::Merge::fill(Run& run) {
    if (run.at < run.have || run.left == 0) return true;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(run.left, buffer_entries_));
    run.buffer.resize(buffer_entries_ * file_.entry_size_);
    if (!read_all_at(file_.fd_.get(), run.buffer.data(), count * file_.entry_size_, run.offset)) return false;
    run.offset += count * file_.entry_size_;
    run.left -= count;
    run.at = 0;
    run.have = count;
    return true;
}

const char* SortWorkFile::Merge::head_of(size_t run) const {
    return runs_[run].buffer.data() + runs_[run].at * file_.entry_size_;
}

// Read straight from the entry, eight bytes at a time, the last word
// filled up with zeros.
void SortWorkFile::Merge::take_head(Run& run) const {
    const auto* order = reinterpret_cast<const unsigned char*>(run.buffer.data() + run.at * file_.entry_size_);
    for (size_t w = 0; w < order_words_; ++w) {
        const size_t from = 8 * w;
        uint64_t word = 0;
        if (from + 8 <= file_.order_size_) {
            std::memcpy(&word, order + from, sizeof word);
            if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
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
        Run& run = runs_[taken];
        ++run.at;
        if (!fill(run)) {
            failed_ = true;
            return nullptr;
        }
        if (run.at >= run.have) {
            run.buffer = {};
            run.ended = true;
        } else {
            take_head(run);
        }
        replay(taken);
        taken_ = false;
    }
    if (runs_[tree_[0]].ended) return nullptr;
    taken_ = true;
    return head_of(tree_[0]);
}

}  // namespace orviks
