// Tests of what a field prints as: every byte value, at every place of a
// field longer than one eight-byte step, against the plain rule (below 32
// and 127 print as a blank, every other byte as itself).
#include <gtest/gtest.h>

#include <string>

#include "reports/printable_text.h"

namespace orviks {
namespace {

// The neighbours matter to a test of eight bytes at once: plain letters,
// blanks, the bytes just below DEL and at the top of the range.
TEST(PrintableText, EveryByteAtEveryPlaceFollowsTheRule) {
    for (const char filler : {'a', ' ', '\x7e', '\x80', '\xff'}) {
        for (int value = 0; value < 256; ++value) {
            const char byte = static_cast<char>(value);
            const char expected = value < 32 || value == 127 ? ' ' : byte;
            for (size_t at = 0; at < 19; ++at) {
                std::string field(19, filler);
                field[at] = byte;
                std::string want = field;
                want[at] = expected;
                EXPECT_EQ(printable_text(field), want) << "byte " << value << " at " << at;
                EXPECT_EQ(prints_blank(std::string(19, ' ').replace(at, 1, 1, byte)), expected == ' ')
                    << "byte " << value << " at " << at;
            }
        }
    }
}

}  // namespace
}  // namespace orviks
