// Data file names: a name that begins with postgresql:// or postgres:// is the
// connection URI of a PostgreSQL server (the schedule is kept there), any
// other name an SQLite file. A password never shows: every message and the
// screen show a URI without it.
#pragma once

#include <string>
#include <string_view>

namespace orviks {

// Whether the name is a server's connection URI.
bool names_server(std::string_view name);

// Whether a connection URI carries a password, in its user part
// (user:password@) or as a password parameter.
bool uri_carries_password(std::string_view uri);

// The name as messages and the screen show it: a connection URI without its
// password, any other name as it is.
std::string display_name(const std::string& name);

}  // namespace orviks
