// libFuzzer target for the SQLite preferences store: each input becomes a
// prefs.db and its -wal (the first two bytes say where the file ends and the
// WAL begins), beside a good backup, so a damaged input is salvaged and
// merged with it. Whatever the bytes, opening must not crash; every entry
// must read back as listed; and after writes and a commit the file must
// reopen without being moved aside, holding those writes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / ("ringfolio-store-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        return dir;
    }();
    return folder;
}

void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string lastLog;

// A small good store's backup, made once.
const std::string& Backup() {
    static const std::string bytes = [] {
        const fs::path dir = Folder() / "backup-source";
        fs::create_directories(dir);
        {
            Engine::SqlitePreferencesStore store(dir / "prefs.db", [](bool, const std::string&) {});
            store.SetInt("money", 2500);
            store.SetInt("isChapterBought1", 1);
            store.SetFloat("musicVolume", 30);
            store.Commit();
        }
        std::ifstream in(dir / "prefs.db.bak", std::ios::binary);
        std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove_all(dir);
        return copy;
    }();
    return bytes;
}

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "store_fuzz: %s (last log line: %s)\n", what, lastLog.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t split =
        std::min<size_t>(input.size(), static_cast<size_t>(data[0] | data[1] << 8) * 64);

    const fs::path& folder = Folder();
    const std::string& backup = Backup();
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    const fs::path file = folder / "prefs.db";
    Write(folder / "prefs.db.bak", backup);
    Write(file, input.substr(0, split));
    if (split < input.size()) Write(file.string() + "-wal", input.substr(split));

    int errors = 0;
    auto quiet = [&errors](bool isError, const std::string& line) {
        errors += isError;
        lastLog = line;
    };
    {
        Engine::SqlitePreferencesStore store(file, quiet);
        for (const auto& entry : store.Entries()) {
            if (entry.type == Engine::PreferencesStore::ValueType::Int) {
                Require(store.GetInt(entry.key, entry.intValue ^ 1) == entry.intValue,
                        "an int reads back as listed");
            } else {
                const float value = store.GetFloat(entry.key, 0.5f);
                Require(value == entry.floatValue ||
                            (value != value && entry.floatValue != entry.floatValue),
                        "a float reads back as listed");
            }
        }
        store.SetInt("money", 4321);
        store.SetFloat("musicVolume", 12.5f);
        store.Commit();
        // A file the store could not open for writing is left alone; the
        // rest of the checks are for files it took on.
        if (!store.IsSaving()) return 0;
    }
    errors = 0;
    Engine::SqlitePreferencesStore reopened(file, quiet);
    Require(errors == 0, "reopening logs no error");
    Require(reopened.IsSaving(), "the reopened store saves");
    Require(reopened.GetInt("money") == 4321, "the int written is there");
    Require(reopened.GetFloat("musicVolume") == 12.5f, "the float written is there");
    return 0;
}
