#pragma once
// A fresh folder for a benchmark's store, removed afterwards, and a log
// sink that says nothing.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace Bench {

class StoreDir {
public:
    StoreDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ringfolio-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~StoreDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    StoreDir(const StoreDir&) = delete;
    StoreDir& operator=(const StoreDir&) = delete;
    std::filesystem::path Db() const { return path_ / "prefs.db"; }

private:
    std::filesystem::path path_;
};

inline void Quiet(bool, const std::string&) {}

}  // namespace Bench
