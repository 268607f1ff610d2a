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

bool SortWorkFile::begin_run() {
    if (!fd_.valid() && !open_file()) return false;
    runs_.push_back({end_, 0});
    return true;
}

bool SortWorkFile::append(const char* entries, size_t count) {
    const size_t size = count * entry_size_;
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd_.get(), entries + done, size - done, static_cast<off_t>(end_ + done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            failure_ = "the sort work file cannot be written: " + system_error_text(errno);
            return false;
        }
        done += static_cast<size_t>(written);
    }
    end_ += size;
    runs_.back().count += count;
    return true;
}

SortWorkFile::Merge::Merge(const SortWorkFile& file, size_t buffer_entries)
    : file_(file), buffer_entries_(buffer_entries > 0 ? buffer_entries : 1) {
    assert(file.order_size_ <= kOrderWords * 8);
    runs_.reserve(file.runs_.size());
    for (const RunPlace& place : file.runs_) {
        Run run;
        run.offset = place.offset;
        run.left = place.count;
        runs_.push_back(std::move(run));
    }
    for (size_t r = 0; r < runs_.size(); ++r) {
        if (!fill(runs_[r])) {
            failed_ = true;
            return;
        }
        if (runs_[r].have > 0) {
            take_head(runs_[r]);
            heap_.push_back(r);
        }
    }
    for (size_t place = heap_.size() / 2; place-- > 0;) sift_down(place);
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
    if (run.left == 0 && run.have == 0) run.buffer = {};
    return true;
}

const char* SortWorkFile::Merge::head_of(size_t run) const {
    return runs_[run].buffer.data() + runs_[run].at * file_.entry_size_;
}

void SortWorkFile::Merge::take_head(Run& run) const {
    unsigned char bytes[kOrderWords * 8] = {};
    std::memcpy(bytes, run.buffer.data() + run.at * file_.entry_size_, file_.order_size_);
    for (size_t w = 0; w < kOrderWords; ++w) {
        uint64_t word;
        std::memcpy(&word, bytes + 8 * w, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        run.head[w] = word;
    }
}

bool SortWorkFile::Merge::before(size_t a, size_t b) const {
    const OrderWords& first = runs_[a].head;
    const OrderWords& second = runs_[b].head;
    for (size_t w = 0; w < kOrderWords; ++w)
        if (first[w] != second[w]) return first[w] < second[w];
    return a < b;
}

void SortWorkFile::Merge::sift_down(size_t place) {
    for (;;) {
        const size_t left = 2 * place + 1, right = left + 1;
        size_t least = place;
        if (left < heap_.size() && before(heap_[left], heap_[least])) least = left;
        if (right < heap_.size() && before(heap_[right], heap_[least])) least = right;
        if (least == place) return;
        std::swap(heap_[place], heap_[least]);
        place = least;
    }
}

const char* SortWorkFile::Merge::next() {
    if (failed_) return nullptr;
    // The entry given last stays valid until now: only then is its run moved on.
    if (taken_ != SIZE_MAX) {
        Run& run = runs_[taken_];
        ++run.at;
        if (!fill(run)) {
            failed_ = true;
            return nullptr;
        }
        if (run.at >= run.have) {
            run.buffer = {};
            heap_.front() = heap_.back();
            heap_.pop_back();
        } else {
            take_head(run);
        }
        if (!heap_.empty()) sift_down(0);
        taken_ = SIZE_MAX;
    }
    if (heap_.empty()) return nullptr;
    taken_ = heap_.front();
    return head_of(taken_);
}

}  // namespace orviks
