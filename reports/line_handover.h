// Lines made on one thread and sent on another: the formatting thread
// writes them to this sink, which packs them into blocks; the sending
// thread takes the blocks in turn and sends each line and page eject, in
// the order written, to the real sink. At most a few blocks wait, so the
// memory is bounded however long the printout. A failed send stops the
// writing side: its next write_line or page_eject returns false.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "reports/line_sink.h"

namespace orviks {

class LineHandover final : public LineSink {
public:
    // On the writing thread.
    bool write_line(std::string_view line) override;
    bool page_eject() override;
    // How many entries the lines written so far print, heard by the sending
    // side with the block that holds them.
    void note_printed(size_t entries) { filling_.printed = entries; }
    // No more lines: the last block goes, and the sending side ends after it.
    void end();

    // On the sending thread: sends every block until the writing side ends,
    // `printed` (when given) hearing each count noted. False when the sink
    // failed; the writing side is then told to stop, and the blocks still
    // coming are dropped.
    bool send_to(LineSink& sink, const std::function<void(size_t)>& printed);

private:
    struct Item {
        uint32_t end;  // where the line ends in the block's bytes
        bool eject;    // a page eject, no line
    };
    struct Block {
        std::vector<char> bytes;  // the lines, `used` of them
        size_t used = 0;
        std::vector<Item> items;
        size_t printed = 0;  // entries printed by the end of the block; 0 for none noted
    };
    bool hand_over();  // the filling block, once fewer than kBlocksAhead wait
    void stop();
    static bool send_block(const Block& block, LineSink& sink);

    Block filling_;  // the writing side's own
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> ready_;
    std::vector<Block> spare_;  // blocks sent, for use again
    bool ended_ = false;
    std::atomic<bool> stop_{false};  // set under the lock, read at every line without it
};

}  // namespace orviks
