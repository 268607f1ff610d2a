// Connections to the PostgreSQL server that keeps a schedule, and the layout
// of a schedule in its database: the schema orviks, marked as ours by a table
// that says what it is and its layout version, named in every statement. A
// schema of that name without our mark is refused and never touched. A
// failure is told in plain words without a password. Only activity/ includes
// this.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "activity/postgres_handle.h"
#include "activity/store.h"

namespace orviks::pg {

// The connection parameters for a URI, in the order libpq takes them: our
// defaults where nothing else names the parameter (sslmode verify-full, a
// connect timeout of 10 seconds), then the URI itself as dbname, expanded,
// whose own parameters therefore win.
std::vector<std::pair<std::string, std::string>> connection_parameters(const std::string& uri);

// Connects to the server the URI names. libpq's own defaults apply (the
// PG* environment variables, a service file, the password file); the
// connection takes sslmode verify-full and a connect timeout of 10 seconds
// unless the URI, the environment or a service names its own. A URI that
// carries a password is refused ('37'), and so is any failure to connect.
FileStatus connect(const std::string& uri, Connection& connection);

// The settings of every session: an empty search_path (every name in a
// statement is qualified), a lock timeout of 5 seconds (a change waits that
// long for another program's), and read-only transactions for a read-only
// open.
FileStatus set_up_session(PGconn* connection, bool read_only);

enum class Layout { ours, missing, foreign };

// What the database holds under the schema's name: our layout (of this
// version), nothing, or something else. On a failure to read, or when it is
// foreign, `status` says why; otherwise it is '00'.
Layout check_layout(PGconn* connection, FileStatus& status);

// Creates the layout inside the caller's transaction, unless another program
// has made it meanwhile (the check is repeated under a lock that every
// creator takes).
FileStatus create_layout(PGconn* connection);

// Whether the connection to the server was lost.
bool connection_lost(PGconn* connection);

// A failure of `what` ("cannot be read", "cannot be written") with the
// server's or libpq's words for it: status '30'.
FileStatus failure(const std::string& what, PGconn* connection, const PGresult* result = nullptr);

}  // namespace orviks::pg
