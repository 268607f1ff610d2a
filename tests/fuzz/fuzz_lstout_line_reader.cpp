// fuzz-links: lstout_lib
// Fuzzes LSTOUT's line reader: random bytes, handed over in pieces of a size
// chosen by the first byte, must read without fault into lines of at most 80
// bytes, and into the very lines that splitting the whole input at once gives.
// The first byte may also fold the input onto a few letters and the line ends,
// so that CR LF pairs, lone returns and long lines come up often.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "docprint/line_reader.h"

namespace {

class PieceSource : public lstout::ByteSource {
public:
    PieceSource(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
    long read_some(char* buffer, std::size_t capacity) override {
        std::size_t count = std::min({capacity, piece_, text_.size()});
        std::copy_n(text_.data(), count, buffer);
        text_.remove_prefix(count);
        return static_cast<long>(count);
    }

private:
    std::string_view text_;
    std::size_t piece_;
};

// The lines of a whole input: ended by LF, CR LF or a lone CR, cut to 80
// characters; an empty line ended by a CR that is the last byte is no line.
std::vector<std::string> expected_lines(std::string_view input) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view text = input.substr(start, end - start);
        bool lone_final_return = end + 1 == input.size() && input[end] == '\r';
        if (lone_final_return && text.empty()) break;
        lines.emplace_back(text.substr(0, lstout::kMaxLineLength));
        start = end + 1;
        if (end < input.size() && input[end] == '\r' && start < input.size() && input[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::size_t piece = data[0] % 16 == 0 ? 4096 : data[0] % 16;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 0x10) {
        static constexpr char kFolded[] = {'a', 'b', '\r', '\n', ';', '/', '\0', '\f'};
        for (char& byte : text) {
            // Mostly letters, so that lines also run past 80 characters.
            unsigned value = static_cast<unsigned char>(byte);
            byte = value < 224 ? 'x' : kFolded[value % sizeof kFolded];
        }
    }
    std::string_view input(text);

    PieceSource source(input, piece);
    lstout::LineReader reader(source);
    std::vector<std::string> lines;
    lstout::LineStatus status;
    while ((status = reader.read_line()) == lstout::LineStatus::line) {
        if (reader.line().size() > lstout::kMaxLineLength) std::abort();
        lines.emplace_back(reader.line());
        if (lines.size() > input.size()) std::abort();  // every line takes at least one byte
    }
    if (status != lstout::LineStatus::end_of_input) std::abort();
    if (lines != expected_lines(input)) std::abort();
    return 0;
}
