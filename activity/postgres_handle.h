// Owners of the libpq handles of the store on PostgreSQL (the connection and
// every result), the parameters of a statement in binary form, statements of
// constant text run with them, and a transaction that rolls back unless it is
// committed. Only activity/ includes this.
#pragma once

#include <libpq-fe.h>

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orviks::pg {

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// The type OIDs of the parameters the statements take.
inline constexpr Oid kByteaOid = 17;
inline constexpr Oid kInt8Oid = 20;
inline constexpr Oid kByteaArrayOid = 1001;
inline constexpr Oid kInt8ArrayOid = 1016;

// A statement of constant text, prepared on every connection under its name;
// `types` gives one letter per parameter: b bytea, i int8, B an array of
// bytea, I an array of int8.
struct StatementSql {
    const char* name;
    const char* sql;
    const char* types;
};

// Appends the low `bytes` bytes of `value` in network order.
inline void append_big_endian(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
}

// A one-dimensional array of bytea or int8 values without nulls, built in
// the binary form the server takes: the number of dimensions, a null flag,
// the element type, the length and lower bound, then each value after its
// length.
class ArrayParameter {
public:
    explicit ArrayParameter(Oid element) : element_(element) {}

    ArrayParameter& bytes(std::string_view value) {
        assert(element_ == kByteaOid);
        append_big_endian(values_, value.size(), 4);
        values_.append(value);
        ++count_;
        return *this;
    }
    ArrayParameter& int64(int64_t value) {
        assert(element_ == kInt8Oid);
        append_big_endian(values_, 8, 4);
        append_big_endian(values_, static_cast<uint64_t>(value), 8);
        ++count_;
        return *this;
    }
    std::string binary() const {
        std::string out;
        for (const uint32_t word : {1u, 0u, static_cast<uint32_t>(element_), count_, 1u})
            append_big_endian(out, word, 4);
        return out + values_;
    }

private:
    Oid element_;
    uint32_t count_ = 0;
    std::string values_;
};

// The parameters of one statement, each in binary form: a bytea as its
// bytes, an int8 as eight bytes in network order, an array as
// ArrayParameter builds it.
class Parameters {
public:
    Parameters& bytes(std::string_view value) {
        values_.emplace_back(value);
        return *this;
    }
    Parameters& int64(int64_t value) {
        std::string big_endian;
        append_big_endian(big_endian, static_cast<uint64_t>(value), 8);
        return bytes(big_endian);
    }
    Parameters& array(const ArrayParameter& value) { return bytes(value.binary()); }
    int count() const { return static_cast<int>(values_.size()); }
    const std::string& value(int index) const { return values_[static_cast<size_t>(index)]; }

private:
    std::vector<std::string> values_;
};

namespace detail {

// The arrays libpq takes for the parameters; they point into `parameters`.
struct BoundParameters {
    explicit BoundParameters(const Parameters& parameters)
        : values(static_cast<size_t>(parameters.count())),
          lengths(values.size()),
          formats(values.size(), 1) {
        for (int i = 0; i < parameters.count(); ++i) {
            values[static_cast<size_t>(i)] = parameters.value(i).data();
            lengths[static_cast<size_t>(i)] = static_cast<int>(parameters.value(i).size());
        }
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

// The type OIDs of `types`, one letter per parameter (as StatementSql's).
inline std::vector<Oid> parameter_types(std::string_view types) {
    std::vector<Oid> oids;
    oids.reserve(types.size());
    for (const char type : types) {
        switch (type) {
            case 'i': oids.push_back(kInt8Oid); break;
            case 'B': oids.push_back(kByteaArrayOid); break;
            case 'I': oids.push_back(kInt8ArrayOid); break;
            default: assert(type == 'b'); oids.push_back(kByteaOid); break;
        }
    }
    return oids;
}

}  // namespace detail

// Prepares a statement on the connection.
inline Result prepare(PGconn* connection, const StatementSql& statement) {
    const std::vector<Oid> types = detail::parameter_types(statement.types);
    return Result(PQprepare(connection, statement.name, statement.sql, static_cast<int>(types.size()), types.data()));
}

// Runs a prepared statement; results come in binary form.
inline Result run_prepared(PGconn* connection, const StatementSql& statement, const Parameters& parameters = {}) {
    const detail::BoundParameters bound(parameters);
    return Result(PQexecPrepared(connection, statement.name, parameters.count(), bound.values.data(),
                                 bound.lengths.data(), bound.formats.data(), 1));
}

// Runs one statement of constant text (not prepared); results in binary form.
inline Result run(PGconn* connection, const char* sql, const Parameters& parameters = {}) {
    const detail::BoundParameters bound(parameters);
    return Result(PQexecParams(connection, sql, parameters.count(), nullptr, bound.values.data(),
                               bound.lengths.data(), bound.formats.data(), 1));
}

// Sends one statement of constant text without waiting for it; its result
// (in binary form) is taken by receive().
inline bool send(PGconn* connection, const char* sql) {
    return PQsendQueryParams(connection, sql, 0, nullptr, nullptr, nullptr, nullptr, 1) == 1;
}

// The result of the statement sent last (null when there is none, as after
// a send that failed); what follows it is read and dropped.
inline Result receive(PGconn* connection) {
    Result first(PQgetResult(connection));
    while (PGresult* more = PQgetResult(connection)) PQclear(more);
    return first;
}

inline bool succeeded(const Result& result) {
    const ExecStatusType status = PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

inline int row_count(const Result& result) { return PQntuples(result.get()); }

// The rows a change touched.
inline long changed_rows(const Result& result) { return std::strtol(PQcmdTuples(result.get()), nullptr, 10); }

// A column of a row in binary form: a bytea's or a text's bytes.
inline std::string_view bytes_at(const Result& result, int row, int column) {
    return {PQgetvalue(result.get(), row, column), static_cast<size_t>(PQgetlength(result.get(), row, column))};
}

// A bigint column in binary form.
inline int64_t int64_at(const Result& result, int row, int column) {
    const std::string_view bytes = bytes_at(result, row, column);
    uint64_t value = 0;
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<int64_t>(value);
}

// A boolean column in binary form.
inline bool bool_at(const Result& result, int row, int column) {
    const std::string_view bytes = bytes_at(result, row, column);
    return bytes.size() == 1 && bytes[0] != 0;
}

// A transaction begun by `begin` (constant text); rolled back on
// destruction unless commit() succeeded.
class Transaction {
public:
    Transaction(PGconn* connection, const char* begin) : connection_(connection) {
        begin_result_ = run(connection_, begin);
        open_ = succeeded(begin_result_);
    }
    ~Transaction() {
        if (open_) run(connection_, "ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begun() const { return open_; }
    const Result& begin_result() const { return begin_result_; }
    // COMMIT: the result, success or not; the transaction is over either way.
    Result commit() {
        Result result = run(connection_, "COMMIT");
        open_ = false;
        return result;
    }

private:
    PGconn* connection_;
    Result begin_result_;
    bool open_;
};

}  // namespace orviks::pg
