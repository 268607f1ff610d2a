// The test server and scratch databases, through libpq directly.
#include "tests/support/postgres_test_support.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// Starts PostgreSQL servers through a shell script and runs SQL on the shared one over libpq.
// After a start, the first line of the script's state file is read back; for the shared server it
// is the socket directory, which test_server_socket() finds once and uri_of() puts into each URI.
// run_on() opens a fresh connection per statement, and scratch databases are created, used and
// dropped through it, so the first of them may be what starts the server. The TLS server stands
// apart, with its own directory, state file and port.
extern char** environ;

namespace orviks::test {

namespace {

// Runs the server script with an action; true when it succeeded. `tls_port`
// other than 0 asks for a server that listens there with TLS too.
bool run_server_script(const std::string& action, const std::string& state, const std::string& watched_pid,
                       int tls_port = 0) {
    const std::string script = ORVIKS_POSTGRES_SERVER_SCRIPT;
    const std::string tls = "ORVIKS_SERVER_TLS_PORT=" + std::to_string(tls_port);
    std::vector<const char*> args = {"env"};
    if (tls_port != 0) {
        args.push_back(tls.c_str());
    } else {
        // env -u drops a port inherited from the caller's environment, which would otherwise reach
        // the script although no TLS was asked for.
        args.insert(args.end(), {"-u", "ORVIKS_SERVER_TLS_PORT"});
    }
    args.insert(args.end(), {"bash", script.c_str(), action.c_str(), state.c_str(), watched_pid.c_str(), nullptr});
    pid_t child = 0;
    if (::posix_spawnp(&child, "env", nullptr, nullptr, const_cast<char* const*>(args.data()), environ) != 0)
        return false;
    int status = 0;
    // WEXITSTATUS has a meaning only after a normal exit, so a script killed by a signal counts as
    // failed too.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives an empty string when the file is missing or empty; test_server_socket() turns that into an
// error.
std::string read_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A server started for this program, stopped when the program ends.
class OwnServer {
public:
    OwnServer() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orviks-own-server-XXXXXX").string();
        // mkdtemp writes the unique name over the Xs in place. If it fails, socket_ stays empty,
        // which the caller takes as no server.
        if (::mkdtemp(pattern.data()) == nullptr) return;
        directory_ = pattern;
        state_ = directory_ + "/state";
        if (run_server_script("start", state_, std::to_string(::getpid()))) socket_ = read_line(state_);
    }
    ~OwnServer() {
        if (::getpid() != owner_) return;  // a forked child leaves it alone
        if (!socket_.empty()) run_server_script("stop", state_, "");
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    const std::string& socket() const { return socket_; }

private:
    // A forked child inherits this value while its own getpid() differs, which is how the
    // destructor tells the two apart.
    pid_t owner_ = ::getpid();
    std::string directory_, state_, socket_;
};

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};

std::string uri_of(const std::string& database) {
    return "postgresql:///" + database + "?host=" + test_server_socket();
}

// Runs one statement on a database of the test server as a superuser.
std::string run_on(const std::string& database, const std::string& sql) {
    // libpq can return a connection object even when connecting failed, so the owner must finish
    // it on the error path as well.
    const std::unique_ptr<PGconn, ConnectionCloser> connection(PQconnectdb(uri_of(database).c_str()));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error("the test server cannot be reached: " + std::string(PQerrorMessage(connection.get())));
    const std::unique_ptr<PGresult, ResultClearer> result(PQexec(connection.get(), sql.c_str()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
    // The value belongs to the result and is copied into the returned string before the result is
    // cleared. An SQL NULL comes back empty, just like no rows.
    if (status == PGRES_TUPLES_OK && PQntuples(result.get()) > 0) return PQgetvalue(result.get(), 0, 0);
    return {};
}

}  // namespace

const std::string& test_server_socket() {
    static const std::string socket = []() -> std::string {
        if (const char* state = std::getenv("ORVIKS_TEST_SERVER"); state && *state) {
            const std::string found = read_line(state);
            if (found.empty())
                throw std::runtime_error(std::string("no test server: ") + state +
                                         " is missing (the fixture that starts it failed)");
            return found;
        }
        // A failed start is not tried again: own stays constructed with an empty socket, so later
        // calls throw at once.
        static OwnServer own;
        if (own.socket().empty()) throw std::runtime_error("no test server: postgres_server.sh start failed");
        return own.socket();
    }();
    return socket;
}

namespace {

// A TCP port of 127.0.0.1 that nothing listens on at the moment.
int free_local_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // sin_port is still 0 here, which makes the kernel choose a free port; getsockname then tells
    // which. A result of 0 means failure.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

}  // namespace

TlsTestServer::TlsTestServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orviks-tls-server-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no directory for the TLS server");
    directory_ = pattern;
    state_ = directory_ + "/state";
    port_ = free_local_port();
    // The destructor does not run when a constructor throws, so the directory must be removed
    // here.
    if (port_ == 0 || !run_server_script("start", state_, std::to_string(::getpid()), port_)) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        throw std::runtime_error("the TLS test server did not start (postgres_server.sh start failed)");
    }
    base_ = read_line(state_);
}

TlsTestServer::~TlsTestServer() {
    run_server_script("stop", state_, "");
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

ScratchDatabase::ScratchDatabase() {
    static std::atomic<int> counter{0};
    std::random_device random;
    // The process id separates programs running at once, the counter separates databases within
    // one program, and the random part makes a clash with a leftover name unlikely. Process 4242
    // drawing 1234567 for its first database gets t4242_0_34567.
    name_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(random() % 100000);
    run_on("postgres", "CREATE DATABASE " + name_);
    uri_ = uri_of(name_);
}

ScratchDatabase::~ScratchDatabase() {
    try {
        // A database cannot be dropped from a connection to itself, hence postgres. FORCE ends
        // sessions that would otherwise block the drop, and the catch keeps an exception from
        // leaving the destructor, which would end the program.
        run_on("postgres", "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
    }
}

std::string ScratchDatabase::run(const std::string& sql) const { return run_on(name_, sql); }

void ScratchDatabase::cut_connections() const {
    // With the timeout, each call waits up to 10000 ms for its session to end instead of merely
    // signalling it. The last condition spares the session running this query.
    run_on(name_,
           "SELECT count(pg_catalog.pg_terminate_backend(pid, 10000)) FROM pg_catalog.pg_stat_activity"
           " WHERE datname = pg_catalog.current_database() AND pid <> pg_catalog.pg_backend_pid()");
}

}  // namespace orviks::test
