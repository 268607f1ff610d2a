// The tests' PostgreSQL server and databases of their own on it. The server
// is the one the ctest fixture started (ORVIKS_TEST_SERVER names the file
// that holds its socket directory) or, for a test program run by hand, one
// started for the program at first use and stopped at its exit. Without a
// server a test fails, never skips.
#pragma once

#include <string>

namespace orviks::test {

// The socket directory of the test server; throws when there is none.
const std::string& test_server_socket();

// A server of one test's own that also listens on a TCP port of 127.0.0.1
// with TLS on, its certificate self-signed for the host name
// orviks-test-server only; stopped at the end. Throws when it cannot start.
class TlsTestServer {
public:
    TlsTestServer();
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int port() const { return port_; }
    // The server's certificate, the one root that verifies it.
    std::string root_certificate() const { return base_ + "/root.crt"; }

private:
    std::string directory_, state_, base_;
    int port_ = 0;
};

// A new database on the test server for one test, dropped at the end with
// any connection still open to it.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // postgresql:///NAME?host=SOCKET
    const std::string& uri() const { return uri_; }
    const std::string& name() const { return name_; }

    // Runs a statement of the test's own on this database as a superuser and
    // returns the first column of the first row (empty when none); throws
    // when it fails.
    std::string run(const std::string& sql) const;
    // Ends every other connection to the database, as a restart of the
    // server or a lost network would.
    void cut_connections() const;

private:
    std::string name_;
    std::string uri_;
};

}  // namespace orviks::test
