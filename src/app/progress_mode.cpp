// --export-progress FILE and --import-progress FILE: the settings screen's
// progress code, for a terminal. An import is all or nothing: a refused
// code, or a store that cannot be read or written, changes nothing.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/backends.h"
#include "engine/store/data_dir.h"
#include "progress/economy_manager.h"
#include "progress/progress_code.h"

namespace App {

namespace {

namespace Code = Kelvaro::ProgressCode;

constexpr std::streamsize kMaxCodeBytes = 16 << 20;

// The data folder's store, or null (and the reason on stderr) when it did
// not open cleanly: a code must never be made from, or poured into, a store
// that is not the player's real progress.
std::unique_ptr<Engine::SqlitePreferencesStore> OpenCleanly(const Options& options) {
    bool troubled = false;
    auto store = OpenDataFolderStore(options, [&troubled](bool isError, const std::string& line) {
        std::fprintf(stderr, "ringfolio: %s\n", line.c_str());
        troubled = troubled || isError;
    });
    if (troubled || !store->IsSaving()) {
        std::fputs("ringfolio: the progress store is not in order; nothing was done\n", stderr);
        return nullptr;
    }
    return store;
}

std::string OneLine(std::string text) {
    if (const size_t line = text.find('\n'); line != std::string::npos) text.replace(line, 1, ". ");
    return text;
}

}  // namespace

int ExportProgress(const Options& options) {
    const auto store = OpenCleanly(options);
    if (!store) return 1;
    std::ofstream out(options.exportProgress, std::ios::binary | std::ios::trunc);
    out << Code::Encode(store->Entries()) << "\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "ringfolio: could not write %s\n", options.exportProgress.c_str());
        return 1;
    }
    std::printf("Progress code of %s written to %s\n",
                Code::Summary(store->Entries(), Kelvaro::EconomyManager::kStartMoney).c_str(),
                options.exportProgress.c_str());
    return 0;
}

int ImportProgress(const Options& options) {
    std::ifstream in(options.importProgress, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ringfolio: cannot read %s\n", options.importProgress.c_str());
        return 1;
    }
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (static_cast<std::streamsize>(text.size()) > kMaxCodeBytes)
        text.clear();  // refused as empty below
    const Code::Decoded decoded = Code::Decode(text);
    if (!decoded.entries) {
        std::fprintf(stderr, "ringfolio: %s: %s; nothing was changed\n",
                     options.importProgress.c_str(), OneLine(decoded.error).c_str());
        return 1;
    }
    const auto store = OpenCleanly(options);
    if (!store) return 1;
    const std::string before =
        Code::Summary(store->Entries(), Kelvaro::EconomyManager::kStartMoney);
    Code::Restore(*store, *decoded.entries, Kelvaro::EconomyManager::kStartMoney,
                  Kelvaro::EconomyManager::kStartTokens);
    // One commit: all of the code reaches the file, or none of it.
    if (!store->Flush()) {
        std::fputs(
            "ringfolio: the restored progress could not be saved; the file keeps what it had\n",
            stderr);
        return 1;
    }
    std::printf("Replaced %s with %s\n", before.c_str(),
                Code::Summary(*decoded.entries, Kelvaro::EconomyManager::kStartMoney).c_str());
    return 0;
}

}  // namespace App
