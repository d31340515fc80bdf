// The crash harness: runs the game headless as a child process through a
// scripted run of play that writes progress (acknowledged single writes,
// multi-key saves in one frame, levels won by taps), kills it with SIGKILL
// at a random moment, and checks the store after every kill:
//   - PRAGMA integrity_check passes;
//   - the store opens without being moved aside and with no error;
//   - every acknowledged write is there (nothing newer than was sent);
//   - a multi-key save is there whole or not at all;
//   - a level or chapter bought through the menu's buttons, and a won
//     level's Continue or Restart (completion, stars, balances), are there
//     whole or not at all, and whole once the tap was answered.
//
//   ringfolio_crash_harness [--kills N] [--seed S] [--first K] [--dir DIR]
//
// Prints the kills, acknowledged writes, saves, purchases and wins; exits 1
// on the first broken check, naming it.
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
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board_player.h"
#include "progress/keys.h"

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

// Stored integers by key; nullopt for a key that is not there.
using KeyState = std::map<std::string, std::optional<long long>>;

// What one tap the game commits in one frame must leave: every key as
// before, or every key as after; after only, once the tap was answered.
struct Expectation {
    std::string what;
    std::string tap;  // the command line of the tap
    KeyState before, after;
    bool answered = false;
};

struct Ledger {
    long long ackedWrite = 0, sentWrite = 0;  // "harnessWrite"
    long long ackedSave = 0, sentSave = 0;    // the multi-key save number
    long long acks = 0, saves = 0, wins = 0, purchases = 0, purchaseChecks = 0, backupChecks = 0;
    long long levelEnds = 0, foundDone = 0, foundNotYet = 0;
    // The last predicted tap of this run, checked after the kill.
    std::optional<Expectation> pending;
};

std::string Describe(const KeyState& state) {
    std::string text;
    for (const auto& [key, value] : state)
        text += " " + key + "=" + (value ? std::to_string(*value) : "absent");
    return text;
}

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
    // A kill mid-backup leaves the last good copy as it was: whole.
    for (const char* name : {"prefs.db.bak", "prefs.db.bak.1"}) {
        const fs::path copy = dir / name;
        if (!fs::exists(copy)) continue;
        sqlite3* backup = nullptr;
        std::string verdict = "unopened";
        if (sqlite3_open_v2(("file:" + copy.string() + "?immutable=1").c_str(), &backup,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(backup, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW) {
                verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(backup);
        if (verdict != "ok") Broken("the backup " + copy.string() + " is damaged: " + verdict, kill);
        ++ledger.backupChecks;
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
    if (ledger.pending) {
        const Expectation& expected = *ledger.pending;
        KeyState found;
        for (const auto& [key, value] : expected.after) {
            const auto stored = ints.find(key);
            found[key] = stored == ints.end() ? std::nullopt : std::optional<long long>(stored->second);
        }
        KeyState before;
        for (const auto& [key, value] : expected.after)
            before[key] = expected.before.count(key) ? expected.before.at(key) : std::nullopt;
        if (found != expected.after && (expected.answered || found != before)) {
            Broken(expected.what + (expected.answered ? " was answered but is not whole:" : " is half there:") +
                       Describe(found) + "; before:" + Describe(before) + "; after:" + Describe(expected.after),
                   kill);
        }
        ++(found == expected.after ? ledger.foundDone : ledger.foundNotYet);
        ledger.pending.reset();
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

// Every stored integer, as the game holds it (the last frame committed it).
std::map<std::string, long long> StoredInts(const Soak::Send& send) {
    std::map<std::string, long long> ints;
    const Json reply = send(R"({"cmd":"prefs"})");
    const Json prefs = reply.value("prefs", Json::object());
    for (const auto& [key, value] : prefs.items())
        if (value.contains("int")) ints[key] = value.at("int").get<long long>();
    return ints;
}

std::optional<long long> Stored(const std::map<std::string, long long>& ints, const std::string& key) {
    const auto found = ints.find(key);
    return found == ints.end() ? std::nullopt : std::optional<long long>(found->second);
}

// The fields of the first `kind` component on an object that shows, and
// that object's path; nullopt when none shows.
std::optional<std::pair<std::string, Json>> Showing(const Soak::Send& send, const std::string& kind) {
    const Json found = send(Json{{"cmd", "find"}, {"kind", kind}}.dump());
    const Json objects = found.value("objects", Json::array());
    for (const Json& object : objects) {
        if (!object.at("activeInHierarchy").get<bool>()) continue;
        for (const Json& component : object.at("components"))
            if (component.at("kind") == kind) return std::make_pair(object.at("path").get<std::string>(), component.at("fields"));
    }
    return std::nullopt;
}

bool Shows(const Soak::Send& send, const std::string& path) {
    const Json reply = send(Json{{"cmd", "object"}, {"path", path}}.dump());
    return reply.value("ok", false) && reply.at("object").at("activeInHierarchy").get<bool>();
}

std::string TapLine(const std::string& path) { return Json{{"cmd", "tap"}, {"path", path}}.dump(); }

int Wrapped(long long balance, long long change) {
    return static_cast<int>(static_cast<unsigned>(balance) + static_cast<unsigned>(change));
}

// The next tap of a player buying levels and chapters, the way a person
// does it: on a chapter's level screen the "Unlock a level" button under a
// locked level (paging on to one, or back when none is left); on the main
// screen "Buy chapter" under a chapter for sale, else the chapter in view
// (which opens its levels), now and then paging to the next chapter. A tap
// that buys gets its expectation: the unlock, the chapter's order and count
// and the tokens (or the chapter and the money) all change, or none does.
std::string PurchaseTap(const Soak::Send& send, Ledger& ledger, const std::function<long long(long long)>& below) {
    const auto ints = StoredInts(send);
    if (const auto levels = Showing(send, "LevelManager")) {
        const auto& [screen, fields] = *levels;
        const std::string buy = screen + "/BuyLevelButton";
        if (Shows(send, buy)) {
            const std::string chapter = fields.at("chapterName").get<std::string>();
            const Json priceLabel = send(Json{{"cmd", "object"}, {"path", buy + "/Price"}}.dump());
            long long price = -1;
            for (const Json& component : priceLabel.at("object").at("components"))
                if (component.at("kind") == "Text") price = std::stoll(component.at("fields").at("text").get<std::string>());
            Expectation expected;
            expected.what = "a level bought in " + chapter;
            const std::string order = Kelvaro::Keys::Order(chapter), counter = Kelvaro::Keys::Counter(chapter),
                              tokens = Kelvaro::Keys::Tokens();
            expected.before = {{order, Stored(ints, order)}, {counter, Stored(ints, counter)}, {tokens, Stored(ints, tokens)}};
            expected.after = expected.before;
            const long long have = Stored(ints, tokens).value_or(0);
            if (price >= 0 && have >= price) {
                expected.after[order] = Stored(ints, order).value_or(0) + 1;
                expected.after[counter] = Stored(ints, counter).value_or(0) + 1;
                expected.after[tokens] = Wrapped(have, -price);
            }
            expected.tap = TapLine(buy);
            ledger.pending = expected;
            ++ledger.purchases;
            return expected.tap;
        }
        if (Shows(send, screen + "/LevelCarouselNext")) return TapLine(screen + "/LevelCarouselNext");
        return TapLine(screen + "/BackButton");
    }
    const auto chapters = Showing(send, "ChapterManager");
    const auto carousel = Showing(send, "PagedScrollSnap");
    if (!chapters || !carousel) return {};
    const std::string& screen = chapters->first;
    const int target = carousel->second.at("targetPanel").get<int>();
    const Json& prices = chapters->second.at("chapterCoasts");
    if (Shows(send, screen + "/BuyChapterButton") && target >= 0 && target < static_cast<int>(prices.size())) {
        Expectation expected;
        expected.what = "chapter " + std::to_string(target) + " bought";
        const std::string bought = Kelvaro::Keys::IsChapterBought(target), money = Kelvaro::Keys::Money();
        expected.before = {{bought, Stored(ints, bought)}, {money, Stored(ints, money)}};
        expected.after = expected.before;
        const long long price = prices.at(static_cast<size_t>(target)).get<long long>();
        const long long have = Stored(ints, money).value_or(0);
        if (have >= price) {
            expected.after[bought] = 1;
            expected.after[money] = Wrapped(have, -price);
        }
        expected.tap = TapLine(screen + "/BuyChapterButton");
        ledger.pending = expected;
        ++ledger.purchases;
        return expected.tap;
    }
    if (below(3) == 0 && Shows(send, screen + "/ChapterCarouselNext")) return TapLine(screen + "/ChapterCarouselNext");
    const Json& panels = carousel->second.at("panels");
    if (target < 0 || target >= static_cast<int>(panels.size())) return {};
    return TapLine(panels.at(static_cast<size_t>(target)).get<std::string>());
}

// After a win, once the card has counted up: Continue or Restart, with what
// the tap must store (the completion flag and the current level for
// Continue, the better stars, the balances with the rewards).
std::string LevelEndTap(const Soak::Send& send, Ledger& ledger, bool restart) {
    const auto ints = StoredInts(send);
    const auto finish = Showing(send, "LevelFinish");
    const auto board = Showing(send, "GameManagerPuzzle");
    const Json level = send(R"({"cmd":"level"})");
    if (!finish || !board || !level.value("ok", false)) return {};
    const Json& f = finish->second;
    const std::string chapter = level.at("level").at("chapterName").get<std::string>();
    const int number = f.at("difficult").get<int>();
    const bool hard = f.at("isHard").get<bool>();
    const long long stars = board->second.at("numberOfStars").get<long long>();
    const std::string starsKey = hard ? Kelvaro::Keys::HardStars(chapter, number) : Kelvaro::Keys::EasyStars(chapter, number);
    const std::string money = Kelvaro::Keys::Money(), tokens = Kelvaro::Keys::Tokens();
    Expectation expected;
    expected.what = std::string(restart ? "Restart" : "Continue") + " after a win of " + chapter + " level " +
                    std::to_string(number);
    expected.before = {{starsKey, Stored(ints, starsKey)}, {money, Stored(ints, money)}, {tokens, Stored(ints, tokens)}};
    expected.after = expected.before;
    if (Stored(ints, starsKey).value_or(0) < stars) expected.after[starsKey] = stars;
    expected.after[money] = Wrapped(f.at("money").get<long long>(), f.at("moneyAmount").get<long long>());
    expected.after[tokens] = Wrapped(f.at("tokens").get<long long>(), f.at("tokensAmount").get<long long>());
    if (!restart) {
        const std::string done = hard ? Kelvaro::Keys::IsHardCompleted(chapter, number)
                                      : Kelvaro::Keys::IsEasyCompleted(chapter, number);
        const std::string current = Kelvaro::Keys::CurrentLevel(chapter);
        expected.before[done] = Stored(ints, done);
        expected.before[current] = Stored(ints, current);
        expected.after[done] = 1;
        expected.after[current] = number;
    }
    expected.tap = TapLine(restart ? "WinCanvas/WinScreen/Card/RestartButton" : "WinCanvas/WinScreen/Card/SaveButton");
    ledger.pending = expected;
    ++ledger.levelEnds;
    return expected.tap;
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
        // Every third run is on a board, and every fifth plays it to its win
        // between its saves and leaves the win card by Continue or Restart.
        const bool puzzle = kill % 3 == 0 || kill % 5 == 0;
        const bool play = kill % 5 == 0;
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
            // A person taps only once the menu has settled on its chapter.
            child.Send(R"({"cmd":"frames","n":10})");
        }
        for (long long c = 0;; ++c) {
            const long long kind = below(10);
            std::string line;
            bool isWrite = false, isSave = false;
            if (kind < 4) {
                line = R"({"cmd":"setpref","key":"harnessWrite","int":)" +
                       std::to_string(++ledger.sentWrite) + "}";
                isWrite = true;
            } else if ((kind == 7 || kind == 8) && !puzzle) {
                // A step of a purchase the way a player makes one.
                line = PurchaseTap(send, ledger, below);
                if (line.empty()) line = R"({"cmd":"frames","n":1})";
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
            if (ledger.pending && ledger.pending->tap == line && reply.value("ok", false))
                ledger.pending->answered = true;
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
                // The card counts its rewards up; then Continue or Restart,
                // killed in its commit every other time.
                send(R"({"cmd":"frames","n":120})");
                const long long mode = kill / 5 % 4;
                const std::string leave = LevelEndTap(send, ledger, mode >= 2);
                if (leave.empty()) Broken("no win card to leave", kill);
                if (mode % 2 == 0) {
                    child.Write(leave);
                    // A tap takes well under a millisecond and its commit a few:
                    // a kill within 1.5 ms lands before, in or after the commit.
                    std::this_thread::sleep_for(std::chrono::microseconds(below(1500)));
                    child.Kill();
                    break;
                }
                if (!child.Send(leave).value("ok", false)) Broken("the win card refused " + leave, kill);
                ledger.pending->answered = true;
            }
        }
        CheckStore(data, ledger, kill);
    }
    std::printf(
        "crash harness: %lld kills, %lld acknowledged writes, %lld multi-key saves, %lld "
        "purchase taps (%lld purchase checks), %lld wins left by %lld level-end taps; the last "
        "such tap before a kill found whole %lld times (%lld done, %lld not yet), %lld backups "
        "found whole, no fault (seed %llu)\n",
        kills, ledger.acks, ledger.saves, ledger.purchases, ledger.purchaseChecks, ledger.wins,
        ledger.levelEnds, ledger.foundDone + ledger.foundNotYet, ledger.foundDone,
        ledger.foundNotYet, ledger.backupChecks, seed);
    if (ownDir) fs::remove_all(dir);
    return 0;
}
