// Reading a document line by line for LSTOUT. A line ends at a line feed, at a
// carriage return and line feed, or at a carriage return alone (the byte after
// it then begins the next line). At most 80 characters of a line are kept;
// the rest of a longer line is dropped. Every other byte, NUL included, is a
// character of the line.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lstout {

inline constexpr std::size_t kMaxLineLength = 80;

// Where the reader takes its bytes from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `capacity` bytes into `buffer`. Returns the count read, 0 at
    // the end of the input, or -1 when the input cannot be read.
    virtual long read_some(char* buffer, std::size_t capacity) = 0;
};

// A source over an open file descriptor (not owned).
class DescriptorSource : public ByteSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}
    long read_some(char* buffer, std::size_t capacity) override;

private:
    int fd_;
};

enum class LineStatus {
    line,          // a line was read; see LineReader::line()
    end_of_input,  // no more lines
    read_error,    // the input could not be read
};

class LineReader {
public:
    explicit LineReader(ByteSource& source) : source_(source) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Reads the next line. A line with no characters whose carriage return is
    // the last byte of the input is no line: the input ends there. Once the end
    // or an error is met, every later call reports it again.
    LineStatus read_line();

    // The characters of the line last read (at most kMaxLineLength).
    std::string_view line() const { return {line_.data(), length_}; }

private:
    static constexpr int kEnd = -1;
    static constexpr int kFailure = -2;

    int peek_byte();  // the next byte (0 to 255), kEnd or kFailure; not consumed
    int next_byte();  // the same, consumed

    ByteSource& source_;
    std::array<char, 4096> chunk_{};
    std::size_t chunk_position_ = 0;
    std::size_t chunk_length_ = 0;
    int stop_ = 0;  // kEnd or kFailure once met, 0 before
    std::array<char, kMaxLineLength> line_{};
    std::size_t length_ = 0;
};

}  // namespace lstout
