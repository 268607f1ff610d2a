// The line reader of LSTOUT: lines ended by LF, CR LF or a lone CR, cut to 80
// characters, read through a chunk buffer.
#include "docprint/line_reader.h"

#include <cerrno>
#include <unistd.h>

namespace lstout {

long DescriptorSource::read_some(char* buffer, std::size_t capacity) {
    for (;;) {
        ssize_t count = ::read(fd_, buffer, capacity);
        if (count >= 0) return static_cast<long>(count);
        if (errno != EINTR) return -1;
    }
}

int LineReader::peek_byte() {
    if (chunk_position_ < chunk_length_) {
        return static_cast<unsigned char>(chunk_[chunk_position_]);
    }
    if (stop_ != 0) return stop_;
    long count = source_.read_some(chunk_.data(), chunk_.size());
    if (count <= 0) {
        stop_ = count == 0 ? kEnd : kFailure;
        return stop_;
    }
    chunk_position_ = 0;
    chunk_length_ = static_cast<std::size_t>(count);
    return static_cast<unsigned char>(chunk_[0]);
}

int LineReader::next_byte() {
    int byte = peek_byte();
    if (byte >= 0) ++chunk_position_;
    return byte;
}

LineStatus LineReader::read_line() {
    length_ = 0;
    for (;;) {
        int byte = next_byte();
        if (byte == kFailure) return LineStatus::read_error;
        if (byte == kEnd) return length_ > 0 ? LineStatus::line : LineStatus::end_of_input;
        if (byte == '\n') return LineStatus::line;
        if (byte == '\r') {
            int after = peek_byte();
            if (after == kFailure) return LineStatus::read_error;
            // A carriage return that is the last byte ends the input; the
            // line before it counts only when it holds characters.
            if (after == kEnd) return length_ > 0 ? LineStatus::line : LineStatus::end_of_input;
            if (after == '\n') next_byte();
            return LineStatus::line;
        }
        // Every stored byte counts, and a longer line keeps its first 80.
        if (length_ < kMaxLineLength) line_[length_++] = static_cast<char>(byte);
    }
}

}  // namespace lstout
