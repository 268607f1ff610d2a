// Helpers for tests that print: a PRN setting, a fresh current directory and a
// captured standard output, each restored when it goes out of scope.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace orviks::print_testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sets (or, with std::nullopt, unsets) an environment variable for a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A new empty directory that is the current directory for a scope; removed
// afterwards.
class ScopedWorkDirectory {
public:
    ScopedWorkDirectory() : old_(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "orviks-print-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a work directory";
        path_ = pattern;
        fs::current_path(path_);
    }
    ~ScopedWorkDirectory() {
        fs::current_path(old_);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScopedWorkDirectory(const ScopedWorkDirectory&) = delete;
    ScopedWorkDirectory& operator=(const ScopedWorkDirectory&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path old_;
    fs::path path_;
};

// Standard output (file descriptor 1) goes into a file until text() ends the
// capture, or the scope does.
class CapturedStandardOutput {
public:
    explicit CapturedStandardOutput(fs::path file) : file_(std::move(file)) {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    std::string text() {
        restore();
        return read_file(file_);
    }
    ~CapturedStandardOutput() { restore(); }
    CapturedStandardOutput(const CapturedStandardOutput&) = delete;
    CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
    }
    fs::path file_;
    int saved_ = -1;
};

}  // namespace orviks::print_testing
