// The in-memory console of the tests.
#include "tests/support/memory_console.h"

namespace orviks {

// Keys join the back of one queue and leave from its front, so chained type(), key() and
// extended() calls play back in the order written, an extended key taking two reads.
MemoryConsole& MemoryConsole::type(std::string_view characters) {
    for (char c : characters) script_.push_back(static_cast<unsigned char>(c));
    return *this;
}

MemoryConsole& MemoryConsole::key(int code) {
    script_.push_back(code);
    return *this;
}

MemoryConsole& MemoryConsole::extended(int scan_code) {
    script_.push_back(0);
    script_.push_back(scan_code);
    return *this;
}

int MemoryConsole::read_key() {
    if (script_.empty()) throw KeyScriptExhausted();
    int code = script_.front();
    // The hook runs before the pop, so keys_left() still counts this key.
    if (on_key_read) on_key_read(code);
    script_.pop_front();
    return code;
}

}  // namespace orviks
