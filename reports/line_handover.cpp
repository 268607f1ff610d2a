// The blocks of lines between the formatting and the sending thread.
#include "reports/line_handover.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orviks {

namespace {

// A block goes once it holds this many bytes; this many blocks may wait.
constexpr size_t kBlockBytes = size_t{64} << 10;
constexpr size_t kBlocksAhead = 4;
// Room beyond kBlockBytes for the line that fills a block (the printouts'
// lines are shorter; a longer one makes the block grow).
constexpr size_t kRoomForALine = 256;

}  // namespace

bool LineHandover::write_line(std::string_view line) {
    Block& block = filling_;
    // A fresh block has no bytes yet and is sized here at its first line; a reused one keeps its
    // size.
    if (block.used + line.size() > block.bytes.size())
        block.bytes.resize(std::max(kBlockBytes + kRoomForALine, block.used + line.size()));
    // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
    if (!line.empty()) std::memcpy(block.bytes.data() + block.used, line.data(), line.size());
    block.used += line.size();
    block.items.push_back({static_cast<uint32_t>(block.used), false});
    return block.used < kBlockBytes ? !stop_ : hand_over();
}

bool LineHandover::page_eject() {
    // An eject takes no bytes: its end equals the previous item's, so the next line starts at the
    // right place.
    filling_.items.push_back({static_cast<uint32_t>(filling_.used), true});
    return !stop_;
}

bool LineHandover::hand_over() {
    Block next;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waiting here is what bounds the memory; stop_ ends the wait even when no room comes.
        changed_.wait(lock, [this] { return stop_ || ready_.size() < kBlocksAhead; });
        if (stop_) return false;
        ready_.push_back(std::move(filling_));
        if (!spare_.empty()) {
            next = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    changed_.notify_all();
    next.used = 0;
    next.items.clear();
    next.printed = 0;
    filling_ = std::move(next);
    return true;
}

void LineHandover::end() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The last block goes without waiting for room, so one more than kBlocksAhead may wait.
        if (!stop_ && !filling_.items.empty()) ready_.push_back(std::move(filling_));
        ended_ = true;
    }
    changed_.notify_all();
}

void LineHandover::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock although atomic: otherwise hand_over could test it, miss the
        // notification and then sleep.
        stop_ = true;
    }
    changed_.notify_all();
}

bool LineHandover::send_block(const Block& block, LineSink& sink) {
    uint32_t from = 0;
    for (const Item& item : block.items) {
        const bool sent = item.eject ? sink.page_eject()
                                     : sink.write_line(std::string_view(block.bytes.data() + from, item.end - from));
        if (!sent) return false;
        from = item.end;
    }
    return true;
}

bool LineHandover::send_to(LineSink& sink, const std::function<void(size_t)>& printed) {
    bool sending = true;
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
            // Blocks still waiting are sent before ended_ counts. After a failed send the loop
            // goes on emptying the queue, so it returns only once end() has been called.
            if (ready_.empty()) return sending;
            block = std::move(ready_.front());
            ready_.pop_front();
        }
        changed_.notify_all();
        if (sending && !send_block(block, sink)) {
            sending = false;
            stop();
        }
        // Called without the lock and only after the whole block was sent, so a slow callback does
        // not hold up the writing thread.
        if (sending && printed && block.printed > 0) printed(block.printed);
        const std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(block));
    }
}

}  // namespace orviks
