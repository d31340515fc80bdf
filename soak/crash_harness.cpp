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
// A second mode kills it while a level is played and resumed (ResumeKills
// below); both run by default, each N times.
//
//   ringfolio_crash_harness [--kills N] [--seed S] [--first K] [--dir DIR] [--mode
//   store|resume|both]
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
std::string SaveKey(int i) { return "harnessSave" + std::string(1, static_cast<char>('A' + i)); }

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
            for (std::string& arg : copies) argv.push_back(arg.data());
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
    for (const auto& [key, value] : rows("SELECT key, value FROM int_prefs")) ints[key] = value;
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
            if (sqlite3_prepare_v2(backup, "PRAGMA integrity_check", -1, &stmt, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW) {
                verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(backup);
        if (verdict != "ok")
            Broken("the backup " + copy.string() + " is damaged: " + verdict, kill);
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
            found[key] =
                stored == ints.end() ? std::nullopt : std::optional<long long>(stored->second);
        }
        KeyState before;
        for (const auto& [key, value] : expected.after)
            before[key] = expected.before.count(key) ? expected.before.at(key) : std::nullopt;
        if (found != expected.after && (expected.answered || found != before)) {
            Broken(expected.what +
                       (expected.answered ? " was answered but is not whole:" : " is half there:") +
                       Describe(found) + "; before:" + Describe(before) +
                       "; after:" + Describe(expected.after),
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

std::optional<long long> Stored(const std::map<std::string, long long>& ints,
                                const std::string& key) {
    const auto found = ints.find(key);
    return found == ints.end() ? std::nullopt : std::optional<long long>(found->second);
}

// The fields of the first `kind` component on an object that shows, and
// that object's path; nullopt when none shows.
std::optional<std::pair<std::string, Json>> Showing(const Soak::Send& send,
                                                    const std::string& kind) {
    const Json found = send(Json{{"cmd", "find"}, {"kind", kind}}.dump());
    const Json objects = found.value("objects", Json::array());
    for (const Json& object : objects) {
        if (!object.at("activeInHierarchy").get<bool>()) continue;
        for (const Json& component : object.at("components"))
            if (component.at("kind") == kind)
                return std::make_pair(object.at("path").get<std::string>(), component.at("fields"));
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
std::string PurchaseTap(const Soak::Send& send, Ledger& ledger,
                        const std::function<long long(long long)>& below) {
    const auto ints = StoredInts(send);
    if (const auto levels = Showing(send, "LevelManager")) {
        const auto& [screen, fields] = *levels;
        const std::string buy = screen + "/BuyLevelButton";
        if (Shows(send, buy)) {
            const std::string chapter = fields.at("chapterName").get<std::string>();
            const Json priceLabel = send(Json{{"cmd", "object"}, {"path", buy + "/Price"}}.dump());
            long long price = -1;
            for (const Json& component : priceLabel.at("object").at("components"))
                if (component.at("kind") == "Text")
                    price = std::stoll(component.at("fields").at("text").get<std::string>());
            Expectation expected;
            expected.what = "a level bought in " + chapter;
            const std::string order = Kelvaro::Keys::Order(chapter),
                              counter = Kelvaro::Keys::Counter(chapter),
                              tokens = Kelvaro::Keys::Tokens();
            expected.before = {{order, Stored(ints, order)},
                               {counter, Stored(ints, counter)},
                               {tokens, Stored(ints, tokens)}};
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
        if (Shows(send, screen + "/LevelCarouselNext"))
            return TapLine(screen + "/LevelCarouselNext");
        return TapLine(screen + "/BackButton");
    }
    const auto chapters = Showing(send, "ChapterManager");
    const auto carousel = Showing(send, "PagedScrollSnap");
    if (!chapters || !carousel) return {};
    const std::string& screen = chapters->first;
    const int target = carousel->second.at("targetPanel").get<int>();
    const Json& prices = chapters->second.at("chapterCoasts");
    if (Shows(send, screen + "/BuyChapterButton") && target >= 0 &&
        target < static_cast<int>(prices.size())) {
        Expectation expected;
        expected.what = "chapter " + std::to_string(target) + " bought";
        const std::string bought = Kelvaro::Keys::IsChapterBought(target),
                          money = Kelvaro::Keys::Money();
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
    if (below(3) == 0 && Shows(send, screen + "/ChapterCarouselNext"))
        return TapLine(screen + "/ChapterCarouselNext");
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
    const std::string starsKey = hard ? Kelvaro::Keys::HardStars(chapter, number)
                                      : Kelvaro::Keys::EasyStars(chapter, number);
    const std::string money = Kelvaro::Keys::Money(), tokens = Kelvaro::Keys::Tokens();
    Expectation expected;
    expected.what = std::string(restart ? "Restart" : "Continue") + " after a win of " + chapter +
                    " level " + std::to_string(number);
    expected.before = {{starsKey, Stored(ints, starsKey)},
                       {money, Stored(ints, money)},
                       {tokens, Stored(ints, tokens)}};
    expected.after = expected.before;
    if (Stored(ints, starsKey).value_or(0) < stars) expected.after[starsKey] = stars;
    expected.after[money] =
        Wrapped(f.at("money").get<long long>(), f.at("moneyAmount").get<long long>());
    expected.after[tokens] =
        Wrapped(f.at("tokens").get<long long>(), f.at("tokensAmount").get<long long>());
    if (!restart) {
        const std::string done = hard ? Kelvaro::Keys::IsHardCompleted(chapter, number)
                                      : Kelvaro::Keys::IsEasyCompleted(chapter, number);
        const std::string current = Kelvaro::Keys::CurrentLevel(chapter);
        expected.before[done] = Stored(ints, done);
        expected.before[current] = Stored(ints, current);
        expected.after[done] = 1;
        expected.after[current] = number;
    }
    expected.tap = TapLine(restart ? "WinCanvas/WinScreen/Card/RestartButton"
                                   : "WinCanvas/WinScreen/Card/SaveButton");
    ledger.pending = expected;
    ++ledger.levelEnds;
    return expected.tap;
}

// --- Resume kills ---
//
// A level in progress is played by taps (moves, undos, now and then a win
// left by Continue or by the pause overlay's Back) and the game is killed
// at a random moment: mid-move, on a landing, mid-undo, in the win
// sequence, in a way out's commit. The next start must offer the level
// (unless it was ended) and the resumed board must stand at the position
// after the last landing or undo seen before the kill; a landing or undo
// that was in flight may have been saved, and then undoing it on the
// resumed board gives that position back. A record the game drops (a half
// or broken one) is a fault.

const std::string kResumeBoard = "EasyBoard";
const std::string kOffer = "Canvas/MainScreen/ResumeOffer";
const std::string kWinCard = "WinCanvas/WinScreen/Card/";
const std::string kLevelKey = "isEasyCompletedDogs1";

Json FieldsOf(const Soak::Send& send, const std::string& path, const std::string& kind) {
    const Json reply = send(Json{{"cmd", "object"}, {"path", path}}.dump());
    if (!reply.value("ok", false)) return Json();
    for (const Json& component : reply.at("object").at("components"))
        if (component.at("kind") == kind) return component.at("fields");
    return Json();
}

struct ResumeLedger {
    // Position hashes of the level being played, by move count; empty when
    // no level is in progress (none started, or ended by a way out).
    std::vector<std::string> hashes;
    bool saved = false;          // a landing or undo has been seen since the level started
    bool leaving = false;        // a way out was sent (answered or not)
    long long winMoney = -1;     // the money on the win card's Continue, when it was sent
    long long moneyBefore = -1;  // the balance when it was sent
    std::string trace;           // what this level went through, for a fault's report
    long long kills = 0, resumed = 0, inFlightLandings = 0, inFlightUndos = 0, wins = 0, ended = 0;
};

// One child run of the resume kills: returns once the child is killed.
void ResumeRun(const fs::path& dir, ResumeLedger& ledger, std::mt19937_64& random,
               unsigned long long seed, int kill) {
    auto below = [&random](long long n) {
        return std::uniform_int_distribution<long long>(0, n - 1)(random);
    };
    const fs::path data = dir / "resume-data";
    Child child({"--headless", "--data-dir", data.string(), "--seed", std::to_string(seed)},
                dir / "resume-stderr");
    const Soak::Send send = [&child](const std::string& line) { return child.Send(line); };
    if (kill == 1) {
        // Dogs bought with its first two levels open, as the menu leaves them.
        send(
            R"({"cmd":"setprefs","int":{"isChapterBought0":1,"chapterDogsLevels0":0,"chapterDogsLevels1":1,"orderDogs":2,"counterDogs":2,"money":5000,"tokens":5}})");
    }
    const Json started = send(R"({"cmd":"frames","n":10})");
    auto board = [&] { return FieldsOf(send, kResumeBoard, "GameManagerPuzzle"); };
    auto ints = [&] { return StoredInts(send); };
    auto fail = [&](const std::string& what) {
        const std::string log = [&] {
            std::FILE* file = std::fopen((dir / "resume-stderr").c_str(), "r");
            std::string text;
            if (file == nullptr) return text;
            for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
                text.push_back(static_cast<char>(c));
            std::fclose(file);
            return text;
        }();
        Broken("resume: " + what + "\n" + ledger.trace + "\n" + log, kill);
    };

    // The start: what the card must say about the level left.
    if (!started.value("ok", false)) fail("the game did not start: " + started.dump());
    const bool offered = Shows(send, kOffer);
    const auto stored = ints();
    if (ledger.leaving) {
        // Continue or Back was in flight: ended whole, or not at all.
        if (!offered) {
            if (ledger.winMoney >= 0 &&
                (Stored(stored, kLevelKey) != 1 ||
                 Stored(stored, "money") != ledger.moneyBefore + ledger.winMoney))
                fail("Continue ended the level but its rewards are not all there");
            ledger.hashes.clear();
            ledger.saved = false;
            ++ledger.ended;
        }
        ledger.leaving = false;
        ledger.winMoney = -1;
    }
    if (offered) {
        if (ledger.hashes.empty()) fail("a level is offered though none is in progress");
        if (!child.Send(TapLine(kOffer + "/ResumeCard")).value("ok", false))
            fail("the card does not tap");
        send(R"({"cmd":"frames","n":20})");
        Json now = board();
        if (now.is_null() || !now.value("resumed", false))
            fail("the card did not resume the board");
        const std::string hash = now.value("positionHash", "");
        const auto moves = static_cast<size_t>(now.value("moveCount", -1));
        auto& hashes = ledger.hashes;
        if (moves + 1 == hashes.size() && hash == hashes.back()) {
            // As last seen.
        } else if (moves + 2 == hashes.size() && hash == hashes[moves]) {
            hashes.pop_back();  // an undo in flight was saved
            ++ledger.inFlightUndos;
        } else if (moves == hashes.size() && now.value("isRowOk", false)) {
            // The winning landing was in flight and saved: the board wins again.
            ++ledger.inFlightLandings;
        } else if (moves == hashes.size()) {
            // A landing in flight was saved: undoing it gives the last seen position.
            if (!child.Send(TapLine("Hud/UndoButton")).value("ok", false))
                fail("no undo on the resumed board");
            send(R"({"cmd":"frames","n":40})");
            const Json undone = board();
            if (undone.value("positionHash", "") != hashes.back())
                fail(
                    "undoing the move saved in flight does not give the position before it: at "
                    "move " +
                    std::to_string(undone.value("moveCount", -1)) + " " +
                    undone.value("positionHash", "") + ", expected " + hashes.back() +
                    "; resumed at " + hash + " won " + std::to_string(now.value("isRowOk", false)));
            ++ledger.inFlightLandings;
        } else {
            fail("resumed at move " + std::to_string(moves) + " (" + hash + "), last seen move " +
                 std::to_string(hashes.size() - 1) + " (" + hashes.back() + ")");
        }
        ledger.saved = true;
        ++ledger.resumed;
    } else if (ledger.saved && !ledger.hashes.empty()) {
        fail("the level in progress is not offered");
    } else {
        // A level started afresh, as the menu starts one.
        send(
            R"({"cmd":"level","set":{"difficulty":1,"chapterName":"Dogs","numberOfColumns":4,"numberOfColors":2,"money":1.1,"isHard":false,"mechanics":1,"rotationAngle":90,"ringMaterial":"ringBody","ringPicture":"ringPicture","wallPicture":"testPicture"}})");
        send(R"({"cmd":"load","scene":2})");
        send(R"({"cmd":"frames","n":3})");
        ledger.hashes = {board().value("positionHash", "")};
        ledger.saved = false;
        ledger.trace.clear();
    }
    {
        std::FILE* file = std::fopen((dir / "resume-stderr").c_str(), "r");
        std::string text;
        if (file != nullptr) {
            for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
                text.push_back(static_cast<char>(c));
            std::fclose(file);
        }
        if (text.find("Saved level dropped") != std::string::npos)
            fail("the game dropped its saved level");
    }

    // Play, and die at a random command, a random moment into it.
    const long long killAt = below(120);
    const auto delay = std::chrono::microseconds(below(3000));
    long long sent = 0;
    auto step = [&](const std::string& line) {
        ledger.trace += line + "\n";
        if (sent++ == killAt) {
            ledger.trace += "-- killed\n";
            child.Write(line);
            std::this_thread::sleep_for(delay);
            child.Kill();
            ++ledger.kills;
            return false;
        }
        const Json reply = child.Send(line);
        return reply.value("ok", false) || line.starts_with(R"({"cmd":"tap")");
    };
    // What the board shows now becomes the last seen position.
    auto observe = [&] {
        const Json now = board();
        if (now.value("isSthUp", false) ||
            now.value("undoableMoves", 0) != now.value("moveCount", 0))
            return now;
        const auto moves = static_cast<size_t>(now.value("moveCount", 0));
        const std::string hash = now.value("positionHash", "");
        auto& hashes = ledger.hashes;
        if (moves + 1 == hashes.size()) {
            if (hashes.back() != hash) fail("the position changed without a move");
        } else if (moves + 2 == hashes.size()) {
            hashes.pop_back();
            if (hashes.back() != hash) fail("an undo did not give the position before the move");
            ledger.saved = true;
        } else if (moves == hashes.size()) {
            hashes.push_back(hash);
            ledger.saved = true;
        }
        ledger.trace += "seen " + std::to_string(moves) + " " + hash + "\n";
        return now;
    };
    for (;;) {
        Json now = observe();
        if (now.value("isRowOk", false)) {
            // The win sequence, then Continue (rewards saved, level ended) or Back.
            if (!step(R"({"cmd":"frames","n":)" + std::to_string(1 + below(200)) + "}")) return;
            if (!step(R"({"cmd":"frames","n":200})")) return;
            ++ledger.wins;
            const bool continues = below(2) == 0;
            if (continues) {
                // What Continue stores: the balance the level end read plus its reward.
                const auto finish = Showing(send, "LevelFinish");
                if (!finish) fail("no level end on the win");
                ledger.moneyBefore = finish->second.value("money", 0LL);
                ledger.winMoney = finish->second.value("moneyAmount", 0LL);
            }
            ledger.leaving = true;
            if (!step(TapLine(kWinCard + (continues ? "SaveButton" : "BackButton")))) return;
            if (!step(R"({"cmd":"frames","n":5})")) return;
            if (Shows(send, kOffer) || Stored(ints(), "resumeFormat") != 0)
                fail("a way out left the level saved");
            ledger.hashes.clear();
            ledger.saved = false;
            ledger.leaving = false;
            ledger.winMoney = -1;
            ++ledger.ended;
            child.Write(R"({"cmd":"frames","n":1000})");
            child.Kill();
            ++ledger.kills;
            return;
        }
        const long long kind = below(40);
        if (kind < 3 && now.value("moveCount", 0) > 0) {
            if (!step(TapLine("Hud/UndoButton"))) return;
            if (!step(R"({"cmd":"frames","n":)" + std::to_string(1 + below(30)) + "}")) return;
        } else if (kind == 3) {
            // Back from the pause overlay ends the level.
            ledger.leaving = true;
            if (!step(TapLine("Hud/PauseButton"))) return;
            if (!step(TapLine("PauseCanvas/PauseMenu/Card/BackButton"))) return;
            if (!step(R"({"cmd":"frames","n":5})")) return;
            if (Stored(ints(), "resumeFormat") != 0) fail("Back left the level saved");
            ledger.hashes.clear();
            ledger.saved = false;
            ledger.leaving = false;
            ++ledger.ended;
            child.Write(R"({"cmd":"frames","n":1000})");
            child.Kill();
            ++ledger.kills;
            return;
        } else {
            // A move: now and then one of a shortest way to the win.
            const auto state = Soak::ReadBoard(send);
            if (!state) {
                if (!step(R"({"cmd":"frames","n":10})")) return;
                continue;
            }
            Soak::Move move{-1, -1};
            if (below(4) != 0) {
                // Most moves are the hint's, asked for by its button.
                if (!step(TapLine("Hud/HintButton"))) return;
                for (int wait = 0; wait < 40 && move.from < 0; ++wait) {
                    const auto hint = Showing(send, "PuzzleHint");
                    if (hint && hint->second.value("hintFrom", -1) >= 0) {
                        move = {hint->second.value("hintFrom", -1),
                                hint->second.value("hintTo", -1)};
                    } else if (!step(R"({"cmd":"frames","n":20})")) {
                        return;
                    }
                }
            }
            if (move.from < 0) {
                const int towers = static_cast<int>(state->towers.size());
                for (int tries = 0; tries < 50 && move.from < 0; ++tries) {
                    const int from = static_cast<int>(below(towers)),
                              to = static_cast<int>(below(towers));
                    if (from != to && !state->towers[static_cast<size_t>(from)].empty() &&
                        state->towers[static_cast<size_t>(to)].size() <
                            static_cast<size_t>(state->rows))
                        move = {from, to};
                }
            }
            if (move.from < 0) continue;
            std::string top;
            for (const Json& cell : now["selectable"][static_cast<size_t>(move.from)])
                if (cell.is_string()) top = cell.get<std::string>();
            if (!step(TapLine(top))) return;
            if (!step(R"({"cmd":"frames","n":40})")) return;
            const Json lifted = board();
            const Json marker = lifted["selectableT"][static_cast<size_t>(move.to)];
            if (!marker.is_string()) continue;
            if (!step(TapLine(marker.get<std::string>()))) return;
            if (!step(R"({"cmd":"frames","n":)" + std::to_string(1 + below(120)) + "}")) return;
            for (int wait = 0; wait < 20 && board().value("isSthUp", false); ++wait)
                if (!step(R"({"cmd":"frames","n":10})")) return;
        }
    }
}

void ResumeKills(long long kills, unsigned long long seed, const fs::path& dir) {
    std::mt19937_64 random(seed ^ 0x5e5ull);
    ResumeLedger ledger;
    for (int kill = 1; kill <= kills; ++kill)
        ResumeRun(dir, ledger, random, seed + static_cast<unsigned long long>(kill), kill);
    std::printf(
        "crash harness, resume: %lld kills, %lld levels resumed (%lld landings and %lld undos "
        "saved in "
        "flight), %lld wins, %lld levels ended by their ways out, no fault (seed %llu)\n",
        ledger.kills, ledger.resumed, ledger.inFlightLandings, ledger.inFlightUndos, ledger.wins,
        ledger.ended, seed);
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
    std::string runMode = "both";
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
        } else if (option == "--mode" &&
                   (std::string(argv[i + 1]) == "store" || std::string(argv[i + 1]) == "resume" ||
                    std::string(argv[i + 1]) == "both")) {
            runMode = argv[i + 1];
        } else {
            std::fprintf(
                stderr,
                "usage: ringfolio_crash_harness [--kills N] [--seed S] [--first K] [--dir DIR] "
                "[--mode store|resume|both]\n");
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
    if (runMode != "store") ResumeKills(kills, seed, dir);
    if (runMode == "resume") {
        if (ownDir) fs::remove_all(dir);
        return 0;
    }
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
                for (int i = 0; i < kSaveKeys; ++i) ints[SaveKey(i)] = ledger.sentSave;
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
                if (!child.Send(leave).value("ok", false))
                    Broken("the win card refused " + leave, kill);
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
