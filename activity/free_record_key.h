// The next free record_key of a new activity whose own key is taken: the
// first time of day after it that no stored record has (00000000 follows
// 23595999), found by walking the stored keys in order from it. Every engine
// asks its stored keys through one function and keeps this rule here.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "activity/store.h"

namespace orviks {

// Up to `limit` stored record_keys at or after `from`, in record_key order.
using StoredKeysFrom =
    std::function<FileStatus(const std::string& from, size_t limit, std::vector<std::string>& keys)>;

// The first time of day after `taken` that no stored key has, into `free_key`;
// a key that is no time of day counts as the end of the day. '30' when every
// key of the day is taken, or the failure of `keys_from`.
FileStatus next_free_record_key(std::string_view taken, const StoredKeysFrom& keys_from, std::string& free_key);

}  // namespace orviks
