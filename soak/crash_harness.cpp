// The crash harness: runs the game headless as a child process through a
// scripted run of play that writes progress (acknowledged single writes,
// multi-key saves in one frame, levels won by taps), kills it with SIGKILL
// at a random moment, and checks the store after every kill:
//   - PRAGMA integrity_check passes;
//   - the store opens without being moved aside and with no error;
//   - every acknowledged write is there (nothing newer than was sent);
//   - a multi-key save is there whole or not at all.
//
//   ringfolio_crash_harness [--kills N] [--seed S] [--first K] [--dir DIR]
//
// Prints the kills, acknowledged writes, saves and wins; exits 1 on the
// first broken check, naming it.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board_player.h"

namespace {

namespace fs = std::filesystem;
using Soak::Json;

// Keys of one multi-key save; all hold the same save number.
constexpr int kSaveKeys = 8;
std::string SaveKey(int i) {
    return "harnessSave" + std::string(1, static_cast<char>('A' + i));
}

class Child {
public:
    Child(const std::vector<std::string>& args, const fs::path& errFile) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) std::exit(3);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) ::dup2(err, STDERR_FILENO);
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
            std::vector<std::string> copies = args;
            std::vector<char*> argv;
            std::string exe = RINGFOLIO_EXE;
            argv.push_back(exe.data());
            for (std::string& arg : copies)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = ::fdopen(out[0], "r");
    }
    ~Child() {
        Kill();
        if (out_) std::fclose(out_);
    }
    void Write(const std::string& line) {
        const std::string bytes = line + "\n";
        if (::write(in_, bytes.data(), bytes.size()) < 0) dead_ = true;
    }
    // The next response; nullopt once the child is gone.
    std::optional<Json> Read() {
        std::string line;
        for (int c = std::fgetc(out_); c != EOF && c != '\n'; c = std::fgetc(out_))
            line.push_back(static_cast<char>(c));
        if (line.empty()) {
            dead_ = true;
            return std::nullopt;
        }
        return Json::parse(line);
    }
    Json Send(const std::string& line) {
        Write(line);
        auto reply = Read();
        return reply ? *reply : Json{{"ok", false}, {"error", "the game is gone"}};
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::close(in_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    FILE* out_ = nullptr;
    bool dead_ = false;
};

struct Ledger {
    long long ackedWrite = 0, sentWrite = 0;  // "harnessWrite"
    long long ackedSave = 0, sentSave = 0;    // the multi-key save number
    long long acks = 0, saves = 0, wins = 0, purchases = 0, purchaseChecks = 0;
};

[[noreturn]] void Broken(const std::string& what, int kill) {
    std::fprintf(stderr, "crash harness: after kill %d: %s\n", kill, what.c_str());
    std::exit(1);
}

// Opens the file as another program would and reads what the game wrote.
void CheckStore(const fs::path& dir, Ledger& ledger, int kill) {
    const fs::path file = dir / "prefs.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Broken("the store does not open: " + std::string(sqlite3_errmsg(db)), kill);
    }
    auto rows = [&](const std::string& sql) {
        std::vector<std::pair<std::string, long long>> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            Broken("cannot read the store: " + std::string(sqlite3_errmsg(db)), kill);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out.emplace_back(text ? text : "", sqlite3_column_int64(stmt, 1));
        }
        sqlite3_finalize(stmt);
        return out;
    };
    const auto check = rows("SELECT integrity_check, 0 FROM pragma_integrity_check");
    if (check.size() != 1 || check[0].first != "ok")
        Broken("integrity_check says " + (check.empty() ? "nothing" : check[0].first), kill);
    std::map<std::string, long long> ints;
    for (const auto& [key, value] : rows("SELECT key, value FROM int_prefs"))
        ints[key] = value;
    sqlite3_close(db);

    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            Broken("the store was moved aside: " + entry.path().string(), kill);
    }
    const long long write = ints.count("harnessWrite") ? ints["harnessWrite"] : 0;
    if (write < ledger.ackedWrite || write > ledger.sentWrite) {
        Broken("harnessWrite is " + std::to_string(write) + ", acknowledged " +
                   std::to_string(ledger.ackedWrite) + ", sent " + std::to_string(ledger.sentWrite),
               kill);
    }
    const long long save = ints.count(SaveKey(0)) ? ints[SaveKey(0)] : 0;
    for (int i = 1; i < kSaveKeys; ++i) {
        const long long other = ints.count(SaveKey(i)) ? ints[SaveKey(i)] : 0;
        if (other != save) {
            Broken("half a save: " + SaveKey(0) + " is " + std::to_string(save) + " but " +
                       SaveKey(i) + " is " + std::to_string(other),
                   kill);
        }
    }
    // A level purchase writes its unlock and the chapter's count together:
    // the unlocked pictures' level numbers are exactly 0 .. order - 1.
    for (const auto& [key, order] : ints) {
        if (!key.starts_with("order")) continue;
        const std::string name = key.substr(5);
        std::vector<int> numbers;
        for (const auto& [other, value] : ints) {
            if (other.starts_with("chapter" + name + "Levels") && value >= 0 &&
                other.find_first_not_of("0123456789", 13 + name.size()) == std::string::npos) {
                numbers.push_back(static_cast<int>(value));
            }
        }
        std::sort(numbers.begin(), numbers.end());
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i] != static_cast<int>(i) || numbers.size() != static_cast<size_t>(order))
                Broken("half a level purchase in " + name + ": order " + std::to_string(order) +
                           " but " + std::to_string(numbers.size()) + " unlocked pictures",
                       kill);
        }
        if (numbers.empty() && order != 0)
            Broken("half a level purchase in " + name + ": order " + std::to_string(order) +
                       " but no unlocked picture",
                   kill);
        ++ledger.purchaseChecks;
    }
    if (save < ledger.ackedSave || save > ledger.sentSave) {
        Broken("the save is number " + std::to_string(save) + ", acknowledged " +
                   std::to_string(ledger.ackedSave) + ", sent " + std::to_string(ledger.sentSave),
               kill);
    }
    // What survived is the new starting point.
    ledger.ackedWrite = ledger.sentWrite = write;
    ledger.ackedSave = ledger.sentSave = save;
}

// A tap on a visible "Buy..." button, or on the chapter panel in view when
// there is none (it opens the chapter's levels); empty when neither shows.
std::string PurchaseTap(const Soak::Send& send) {
    const Json buttons = send(R"({"cmd":"find","kind":"Button"})");
    if (!buttons.value("ok", false)) return {};
    std::string panel;
    for (const Json& button : buttons.at("objects")) {
        if (!button.at("activeInHierarchy").get<bool>()) continue;
        const std::string name = button.at("name").get<std::string>();
        const std::string path = button.at("path").get<std::string>();
        if (name.starts_with("Buy")) return Json{{"cmd", "tap"}, {"path", path}}.dump();
        if (panel.empty() && name.find("ChapterPanel") != std::string::npos) panel = path;
    }
    return panel.empty() ? std::string() : Json{{"cmd", "tap"}, {"path", panel}}.dump();
}

long long Number(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) {
        std::fprintf(stderr, "ringfolio_crash_harness: not a whole number: %s\n", text);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    long long kills = 50;
    int first = 1;
    unsigned long long seed = 1;
    fs::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--kills") {
            kills = Number(argv[i + 1]);
        } else if (option == "--seed") {
            seed = static_cast<unsigned long long>(Number(argv[i + 1]));
        } else if (option == "--first") {
            first = static_cast<int>(Number(argv[i + 1]));  // to replay one kill of a longer run
        } else if (option == "--dir") {
            dir = argv[i + 1];
        } else {
            std::fprintf(
                stderr,
                "usage: ringfolio_crash_harness [--kills N] [--seed S] [--first K] [--dir DIR]\n");
            return 2;
        }
    }
    // A child killed mid-write must not take the harness with it.
    std::signal(SIGPIPE, SIG_IGN);
    const bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern = (fs::temp_directory_path() / "ringfolio-crash-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return 3;
        dir = pattern;
    }
    const fs::path data = dir / "data";
    std::mt19937_64 random(seed);
    auto below = [&random](long long n) {
        return std::uniform_int_distribution<long long>(0, n - 1)(random);
    };
    Ledger ledger;
    for (int kill = first; kill < first + kills; ++kill) {
        // Every third run is on a board, and every tenth plays it to its win
        // between its saves.
        const bool puzzle = kill % 3 == 0 || kill % 10 == 0;
        const bool play = kill % 10 == 0;
        std::vector<std::string> args = {
            "--headless", "--data-dir", data.string(), "--seed",
            std::to_string(seed + static_cast<unsigned long long>(kill))};
        if (puzzle)
            args.insert(args.end(), {"--puzzle", "columns=3,colors=2,mechanics=0,angle=180"});
        Child child(args, dir / "stderr");
        const Soak::Send send = [&child](const std::string& line) { return child.Send(line); };
        // The kill lands after a random number of commands, and then a random
        // moment into the next one, so it often falls inside a commit.
        const long long commands = below(40);
        const auto delay = std::chrono::microseconds(below(4000));
        bool won = false;
        // Enough to buy with, read by the wallet when the menu starts.
        if (!puzzle) {
            child.Send(R"({"cmd":"setprefs","int":{"money":100000,"tokens":100}})");
        }
        for (long long c = 0;; ++c) {
            const long long kind = below(10);
            std::string line;
            bool isWrite = false, isSave = false;
            if (kind < 4) {
                line = R"({"cmd":"setpref","key":"harnessWrite","int":)" +
                       std::to_string(++ledger.sentWrite) + "}";
                isWrite = true;
            } else if (kind == 7 && !puzzle) {
                // A purchase the way a player makes one: the buy button on
                // screen if there is one, else open the chapter in view.
                line = PurchaseTap(send);
                if (line.empty())
                    line = R"({"cmd":"frames","n":1})";
                else
                    ++ledger.purchases;
            } else if (kind < 7) {
                Json ints = Json::object();
                ++ledger.sentSave;
                for (int i = 0; i < kSaveKeys; ++i)
                    ints[SaveKey(i)] = ledger.sentSave;
                line = Json{{"cmd", "setprefs"}, {"int", ints}}.dump();
                isSave = true;
            } else {
                line = R"({"cmd":"frames","n":)" + std::to_string(1 + below(30)) + "}";
            }
            if (c == commands) {
                child.Write(line);
                std::this_thread::sleep_for(delay);
                child.Kill();
                break;
            }
            const Json reply = child.Send(line);
            // A tap may find its button gone by now (a scene change); fine.
            if (!reply.value("ok", false) && !line.starts_with(R"({"cmd":"tap")")) {
                Broken("the game refused " + line + ": " + reply.dump(), kill);
            }
            if (isWrite) ledger.ackedWrite = ledger.sentWrite, ++ledger.acks;
            if (isSave) ledger.ackedSave = ledger.sentSave, ++ledger.saves;
            if (play && !won && c >= commands / 2) {
                // The deal runs in the first frame's start hooks.
                send(R"({"cmd":"frames","n":2})");
                const auto board = Soak::ReadBoard(send);
                if (!board) Broken("no board to win", kill);
                const auto moves = Soak::Solve(*board);
                if (!moves) Broken("the search found no way to win the board", kill);
                if (!Soak::PlayToWin(send, *moves))
                    Broken("playing the " + std::to_string(moves->size()) + " moves did not win",
                           kill);
                won = true;
                ++ledger.wins;
            }
        }
        CheckStore(data, ledger, kill);
    }
    std::printf(
        "crash harness: %lld kills, %lld acknowledged writes, %lld multi-key saves, %lld "
        "purchase taps (%lld purchase checks), %lld wins, no fault (seed %llu)\n",
        kills, ledger.acks, ledger.saves, ledger.purchases, ledger.purchaseChecks, ledger.wins,
        seed);
    if (ownDir) fs::remove_all(dir);
    return 0;
}
