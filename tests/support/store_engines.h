// The engines a store runs on, for tests that run alike on each: a fresh,
// empty data file of an engine (a file in a scratch directory, or a
// database on the test server) whose name make_store() turns into a store of
// that engine.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "activity/store.h"
#include "tests/support/activity_test_support.h"
#include "tests/support/postgres_test_support.h"

namespace orviks::test {

enum class Engine { sqlite, postgres };

inline constexpr Engine kEngines[] = {Engine::sqlite, Engine::postgres};

inline const char* engine_name(Engine engine) { return engine == Engine::sqlite ? "SQLite" : "PostgreSQL"; }

inline void PrintTo(Engine engine, std::ostream* out) { *out << engine_name(engine); }

// A data file of one engine for one test, removed with it.
class ScratchDataFile {
public:
    explicit ScratchDataFile(Engine engine) : engine_(engine) {
        if (engine == Engine::sqlite) {
            directory_.emplace();
            name_ = directory_->file("ORVIKS.DAT");
        } else {
            database_.emplace();
            name_ = database_->uri();
        }
    }

    Engine engine() const { return engine_; }
    const std::string& name() const { return name_; }
    // A store of the engine for it, not open.
    std::unique_ptr<ActivityStore> store() const { return make_store(name_); }
    // The database of a PostgreSQL data file.
    const ScratchDatabase& database() const { return *database_; }

private:
    Engine engine_;
    std::optional<ScratchDirectory> directory_;
    std::optional<ScratchDatabase> database_;
    std::string name_;
};

}  // namespace orviks::test
