/*
 * Sets up a puzzle board from the level record and deals its rings, or restores a saved position
 * instead. OnStart sizes the arrays, settles which towers are in play and lets LevelFits refuse a
 * level before the random deal, whose loops redraw until a draw fits. The deal runs from one seed,
 * so the same seed and level give the same board. Afterwards GuardTurningSpeed simulates the turns
 * and replaces a speed that would step over its target angles. MovesMade, VisitFields and
 * ShiftColumn then work on the dealt board and its move history.
 */
#include "board/game_manager_puzzle.h"

#include "board/level_rules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>

#include "board/challenge.h"
#include "board/level_records.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

namespace {

using Engine::Vec3;

Engine::Renderer* RendererOf(Engine::GameObject& object) {
    return object.GetComponent<Engine::Renderer>();
}

// %g drops trailing zeros, so 45 is logged as "45" and 7.5 as "7.5".
std::string Degrees(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Whole divisors of a full turn, largest first: the turning speeds tried
// when the authored one cannot meet the targets.
constexpr int kTurnDivisors[] = {360, 180, 120, 90, 72, 60, 45, 40, 36, 30, 24, 20,
                                 18,  15,  12,  10, 9,  8,  6,  5,  4,  3,  2,  1};

}  // namespace

// --- Start-up and the deal ---

void GameManagerPuzzle::OnStart() {
    const auto& level = MenuManagerPuzzleRecords::levelData;

    numberOfColors = level.numberOfColors;
    numberOfColumns = level.numberOfColumns;
    rotationAngle = level.rotationAngle;

    // Mechanics 2 sets neither flag, and the rings are then dealt without any turn.
    if (level.mechanics == 1) yRotation = true;
    if (level.mechanics == 0) zRotation = true;

    if (wall) {
        if (auto* renderer = RendererOf(*wall))
            renderer->GetMaterial().SetTexture("_BaseMap", level.wallPicture);
    }

    for (auto& ring : rings) {
        if (!ring) continue;
        if (auto* piece = ring->GetComponent<SelectablePuzzle>()) piece->podnatie = podnatie;
        if (auto* renderer = RendererOf(*ring)) renderer->SetMaterial(level.ringMaterial);
        if (auto* face = ring->Child(0)) {
            if (auto* renderer = RendererOf(*face)) renderer->SetMaterial(level.ringPicture);
        }
    }

    for (auto& star : stars) {
        if (star) star->SetActive(false);
    }
    for (auto& spray : sprays) {
        if (spray) spray->SetActive(true);
    }
    if (winScreen) winScreen->SetActive(false);

    // A broken record may carry negative counts; the arrays stay empty then.
    const auto columns = static_cast<size_t>(std::max(0, numberOfColumns));
    const auto rows = static_cast<size_t>(std::max(0, numberOfRows));
    selectable.assign(columns, std::vector<Engine::Ref<SelectablePuzzle>>(rows));
    selectableT.assign(columns, nullptr);
    column.assign(columns, 0);
    colorCheck.assign(static_cast<size_t>(std::max(0, numberOfColors)), false);
    colorColumn.assign(columns, 0);

    // Must come before LevelFits and the deal, because it can put another tower and lift point
    // into a slot that both of them use.
    ApplyTowerLayout(level.numberOfColumns);

    // -1 marks a tower without a colour; RandomStarsGenerator looks for that mark.
    towerColor.assign(columns, -1);

    // The deal draws until everything fits, so a level that cannot fit would
    // hang the scene: refuse it and leave the board empty instead.
    if (!LevelFits()) return;

    // std::exchange clears the request as it reads it, so it is used up even when a challenge
    // takes precedence or the restore fails. In both cases a new deal follows.
    if (std::exchange(MenuManagerPuzzleRecords::resumeSavedLevel, false) &&
        !ChallengeRecords::current && RestoreSavedPosition()) {
        GuardTurningSpeed();
        liftPlaysAtRest_ = podnatie ? podnatie->PlayCount() : 0;
        dropPlaysAtRest_ = kladenie ? kladenie->PlayCount() : 0;
        return;
    }
    // A level started afresh replaces the one left unfinished; a challenge
    // or daily board is never kept, so it leaves that level alone.
    if (!ChallengeRecords::current) ClearStoredPosition(GetRuntime().Prefs());
    Engine::Random& random = GetRuntime().random;
    dealSeed = ChallengeRecords::current ? ChallengeRecords::current->seed
                                         : static_cast<std::uint32_t>(random.Range(0, 0x7fffffff));
    // From here on the seed alone decides the draws. Colours for the towers come first, then the
    // rings colour by colour in template order, and rejected draws use up numbers too. Adding,
    // dropping or reordering a Range call would make existing seeds and challenge codes deal other
    // boards.
    random.Seed(dealSeed);

    for (int index = 0; index < level.numberOfColors; ++index) RandomStarsGenerator(index);

    for (int c = 0; c < numberOfColors; ++c) {
        // LevelFits has refused null templates and templates without a SelectablePuzzle, so
        // neither is checked again here or in RandomGeneration.
        for (auto& ring : rings) RandomGeneration(*ring, color[static_cast<size_t>(c)], c);
    }

    GuardTurningSpeed();
    liftPlaysAtRest_ = podnatie ? podnatie->PlayCount() : 0;
    dropPlaysAtRest_ = kladenie ? kladenie->PlayCount() : 0;
}

// Gives the from and to towers in the order history_ holds them, the form a challenge code takes.
std::vector<std::pair<int, int>> GameManagerPuzzle::MovesMade() const {
    std::vector<std::pair<int, int>> moves;
    moves.reserve(history_.size());
    for (const MoveRecord& move : history_) moves.emplace_back(move.column, move.toColumn);
    return moves;
}

// Leaves the towers in play at indices 0 to columns - 1, which the deal relies on when it draws an
// index. Counts other than 3, 4 and 5 hide nothing, and slots the scene does not have are skipped.
void GameManagerPuzzle::ApplyTowerLayout(int columns) {
    auto hide = [this](size_t index) {
        if (index < towers.size() && towers[index]) towers[index]->SetActive(false);
    };
    switch (columns) {
        case 3:
            hide(5);
            hide(4);
            hide(3);
            break;
        case 4:
            hide(5);
            hide(4);
            break;
        case 5:
            // Five towers use the scene's 0, 1, 2, 5 and 4. Tower 3 must be hidden before slot 3
            // is overwritten, or the call would hide tower 5 instead. The lift point moves along
            // with its tower.
            hide(3);
            if (towers.size() > 5) towers[3] = towers[5];
            if (positions.size() > 5) positions[3] = positions[5];
            break;
        default:
            break;
    }
}

bool GameManagerPuzzle::LevelFits() {
    // The rules the content check applies, so --puzzle and the driver cannot
    // start a level the menu never could.
    // With both flags set the flip rules apply, as in the deal.
    const int mechanics = zRotation ? 0 : yRotation ? 1 : 2;
    if (const std::string problem =
            LevelRules::LevelProblem(numberOfColumns, numberOfColors, mechanics, rotationAngle);
        !problem.empty()) {
        GetRuntime().log.Error("Level rejected: " + problem + ". The board stays empty.");
        return false;
    }
    // Multiplied as long long so that large counts from a broken record cannot overflow int and
    // slip past the comparison with the slots.
    const long long ringCount =
        static_cast<long long>(numberOfColors) * static_cast<long long>(rings.size());
    const long long slots =
        static_cast<long long>(std::max(0, numberOfColumns)) * std::max(0, numberOfRows);
    std::string problem;
    // True when the list is shorter than count or has a null among its first count entries;
    // entries after those do not matter.
    auto missing = [](const std::vector<Engine::Ref<Engine::GameObject>>& list, int count) {
        if (static_cast<int>(list.size()) < count) return true;
        return std::any_of(list.begin(), list.begin() + count,
                           [](const auto& each) { return !each; });
    };
    // Each colour takes a tower of its own, so with more colours than towers RandomStarsGenerator
    // would never find a free one.
    if (numberOfColors > numberOfColumns) {
        problem = std::to_string(numberOfColors) +
                  " colours need as many towers, but the board has " +
                  std::to_string(numberOfColumns) + ".";
    } else if (missing(towers, numberOfColumns) || missing(positions, numberOfColumns)) {
        problem = "the board has " + std::to_string(numberOfColumns) +
                  " towers, but the scene holds " +
                  std::to_string(std::min(towers.size(), positions.size())) + " with lift points.";
    } else if (static_cast<size_t>(numberOfColors) > color.size()) {
        problem = std::to_string(numberOfColors) + " colours, but only " +
                  std::to_string(color.size()) + " ring colours are authored.";
    } else if (rings.empty()) {
        // Comes after the tower and colour checks, because those are still used when there is no
        // ring to deal.
        return true;  // towers get colours, no ring is dealt
    } else if (ringCount > slots) {
        // Without this refusal RandomGeneration would redraw forever once the last slot was
        // filled.
        problem = std::to_string(ringCount) + " rings do not fit on " +
                  std::to_string(numberOfColumns) + " towers of " + std::to_string(numberOfRows) +
                  " slots.";
    } else if (std::any_of(rings.begin(), rings.end(), [](const auto& ring) {
                   return !ring || !ring->template GetComponent<SelectablePuzzle>();
               })) {
        problem = "a ring template carries no ring piece.";
    }
    if (problem.empty()) return true;
    GetRuntime().log.Error("Level rejected: " + problem + " The board stays empty.");
    return false;
}

// Gives colour `index` to a random tower that has none yet. The loop ends because LevelFits allows
// no more colours than towers.
void GameManagerPuzzle::RandomStarsGenerator(int index) {
    Engine::Random& random = GetRuntime().random;
    int a;
    do {
        a = random.Range(0, numberOfColumns);
    } while (towerColor[static_cast<size_t>(a)] != -1);
    towerColor[static_cast<size_t>(a)] = index;
    if (auto* renderer = RendererOf(*towers[static_cast<size_t>(a)])) {
        renderer->GetMaterial().color = color[static_cast<size_t>(index)];
    }
}

// Clones one template onto a random tower. Tower, row, flip and angle are drawn together, and a
// refused draw repeats all of them, not just the part that failed.
void GameManagerPuzzle::RandomGeneration(Engine::GameObject& rings, const Engine::Color& color,
                                         int colorNumber) {
    Engine::Runtime& runtime = GetRuntime();
    const SelectablePuzzle& templatePiece = *rings.GetComponent<SelectablePuzzle>();
    int a, r, f, y, n;
    for (;;) {
        a = runtime.random.Range(0, numberOfColumns);
        const int b = runtime.random.Range(0, numberOfRows);
        f = runtime.random.Range(0, 2);
        const int d = runtime.random.Range(0, 360);
        // Integer division rounds the angle down to a whole step. With steps of 90, a draw of 200
        // gives y 180 and s 2.
        y = d / rotationAngle * rotationAngle;
        const int s = y / rotationAngle;
        // n is the step the ring turns to next, wrapped to 0 after the last: with steps of 90, s 2
        // gives 3 and s 3 gives 0. SimulateTurning counts its targets the same way.
        n = s + 1 < 360 / rotationAngle ? s + 1 : 0;

        const auto& tower = selectable[static_cast<size_t>(a)];
        if (tower[static_cast<size_t>(b)]) continue;
        // The drawn row only has to be free; the ring then drops onto the stack. With rows 0 and 1
        // filled, a draw of row 4 ends at row 2, so towers are filled without gaps.
        r = b;
        while (r > 0 && !tower[static_cast<size_t>(r - 1)]) --r;

        if (r > 0) {
            const SelectablePuzzle& below = *tower[static_cast<size_t>(r - 1)];
            bool place = true;
            if (zRotation) {
                // f is stored inverted further down (1 becomes counter 0), so equality here means
                // that the two rings face opposite ways.
                place = below.counter == f;
            } else if (yRotation) {
                // n is stored as it is, so equality here means that both rings are turned to the
                // same step.
                place = below.counter == n;
            }
            // Only a ring whose imagePart directly follows the one below can be refused; other
            // neighbours are accepted at any facing, and colour plays no part.
            if (!place && templatePiece.imagePart == below.imagePart + 1) {
                runtime.log.Info("Регенерация!");
                continue;
            }
        }
        break;
    }

    Engine::GameObject& tower = *towers[static_cast<size_t>(a)];
    // Row 0 stands 1 / posDiv - posMinus above the tower's own position, and each further row 1 /
    // posDiv higher.
    const Vec3 position =
        tower.GetTransform().Position() + Vec3(0, static_cast<float>(r + 1) / posDiv - posMinus, 0);
    Engine::GameObject& clone =
        GetGameObject().GetScene().Instantiate(rings, position, rings.GetTransform().Rotation());
    SelectablePuzzle* piece = clone.GetComponent<SelectablePuzzle>();
    selectable[static_cast<size_t>(a)][static_cast<size_t>(r)] = piece;
    if (auto* renderer = RendererOf(clone)) renderer->GetMaterial().color = color;
    piece->color = colorNumber;
    piece->column = a;
    piece->row = r;

    if (zRotation) {
        if (f == 1) {
            clone.GetTransform().RotateAroundWorldAxis({0, 0, 1}, 180);
            piece->counter = 0;
        } else {
            piece->counter = 1;
        }
    } else if (yRotation) {
        clone.GetTransform().RotateAroundWorldAxis({0, 1, 0}, static_cast<float>(y));
        piece->counter = n;
    }
}

// --- Turning speed guard ---

bool GameManagerPuzzle::TurningMeetsTargets(const Engine::Quat& start, float speed) const {
    if (!yRotation && !zRotation) return true;
    // Written as a negation so that NaN is refused as well. With zero or NaN, `turned` would never
    // reach 360 and the simulation could loop forever.
    if (!(speed > 0)) return false;
    // The answer depends on these alone and every deal asks again: each
    // board of a run shares its orientation, speed and step.
    using Key = std::tuple<float, float, float, float, float, int, bool>;
    static std::map<Key, bool> answers;
    // zRotation can stay out of the key: at least one flag is set by now, and the simulation picks
    // its axis from yRotation alone.
    const Key key{start.w, start.x, start.y, start.z, speed, rotationAngle, yRotation};
    if (auto known = answers.find(key); known != answers.end()) return known->second;
    return answers[key] = SimulateTurning(start, speed);
}

// Replays the turns step by step and reports whether each target is hit exactly after rounding.
// For a ring starting at 0 with steps of 90, speed 45 reaches 90 in two turns, while speed 60 goes
// 60, 120, 180 and on past it.
bool GameManagerPuzzle::SimulateTurning(const Engine::Quat& start, float speed) const {
    const Vec3 axis = yRotation ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    // Several cycles, so a speed whose rounding error builds up is caught too.
    constexpr int kCycles = 4;
    // Even steps of 1 degree need only 360 moves a cycle, 1440 for all four, so the cap does not
    // cut them short.
    constexpr int kMaxMoves = 4000;
    Engine::Quat rotation = start;
    int counter = 1;
    int cycles = 0;
    for (int move = 0; move < kMaxMoves && cycles < kCycles; ++move) {
        const int target = rotationAngle * counter;
        float turned = 0;
        // The y angle is read for both axes, so the result depends on the template's starting
        // orientation as well as on the speed.
        while (Engine::RoundAngle(Engine::EulerFromQuat(rotation).y) != target) {
            // After a full turn the same angles would come round again, so the target is out of
            // reach at this speed.
            if (turned >= 360) return false;
            rotation = glm::normalize(Engine::AngleAxis(speed, axis) * rotation);
            turned += speed;
        }
        ++counter;
        // The target after the last step is 0, not 360: steps of 90 aim at 90, 180, 270 and 0.
        if (rotationAngle * counter == 360) counter = 0;
        if (counter == 1) ++cycles;
    }
    return true;
}

// Keeps the authored speed if it works for all the template orientations, otherwise overwrites
// speedRotation with one that does. With no templates the authored speed counts as working.
void GameManagerPuzzle::GuardTurningSpeed() {
    if (!yRotation && !zRotation) return;
    // Templates usually share one orientation; try each distinct one once.
    std::vector<Engine::Quat> starts;
    for (auto& ring : rings) {
        const Engine::Quat rotation = ring->GetTransform().Rotation();
        if (std::find(starts.begin(), starts.end(), rotation) == starts.end())
            starts.push_back(rotation);
    }
    auto meets = [&](float speed) {
        return std::all_of(starts.begin(), starts.end(), [&](const Engine::Quat& start) {
            return TurningMeetsTargets(start, speed);
        });
    };
    if (meets(speedRotation)) return;
    // Keep turns quick: the largest whole divisor of a turn below the
    // authored speed (or up to the default when it is not positive).
    for (int candidate : kTurnDivisors) {
        const auto speed = static_cast<float>(candidate);
        // For an authored 50 and steps of 90 from 0, the divisors from 360 to 60 are skipped as
        // not slower, and 45 is taken. An authored speed of zero or less starts the search at 10.
        const bool slower = speedRotation > 0 ? speed < speedRotation : candidate <= 10;
        if (!slower || !meets(speed)) continue;
        GetRuntime().log.Error("speedRotation " + Degrees(speedRotation) +
                               " never meets the turning targets of " +
                               std::to_string(rotationAngle) + "-degree steps; turning " +
                               std::to_string(candidate) + " degrees per step instead.");
        speedRotation = speed;
        return;
    }
    // Reached when no candidate works; speedRotation then keeps its authored value.
    GetRuntime().log.Error("No turning speed meets the turning targets of " +
                           std::to_string(rotationAngle) +
                           "-degree steps; a ring lands as it is after a full turn.");
}

void GameManagerPuzzle::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("numberOfRows", numberOfRows);
    visitor("numberOfColumns", numberOfColumns);
    visitor("numberOfColors", numberOfColors);
    visitor("yRotation", yRotation);
    visitor("zRotation", zRotation);
    visitor("rotationAngle", rotationAngle);
    visitor("speedUp", speedUp);
    visitor("speedMove", speedMove);
    visitor("speedDrop", speedDrop);
    visitor("speedRotation", speedRotation);
    visitor("material", material);
    visitor("color", color);
    visitor("posDiv", posDiv);
    visitor("posMinus", posMinus);
    visitor("towerColor", towerColor);
    visitor("colorColumn", colorColumn);
    visitor("stars", stars);
    visitor("sprays", sprays);
    visitor("winScreen", winScreen);
    visitor("towers", towers);
    visitor("positions", positions);
    visitor("rings", rings);
    visitor("wall", wall);
    visitor("buttonsToHide", buttonsToHide);
    visitor("podnatie", podnatie);
    visitor("kladenie", kladenie);
    visitor("winSound", winSound);
    visitor("oneStar", oneStar);
    visitor("twoStar", twoStar);
    visitor("threeStar", threeStar);
    visitor("animator", animator);
    visitor("audioSource", audioSource);
    visitor("animState", animState);
    visitor("selectable", selectable);
    visitor("selectableT", selectableT);
    visitor("currentSelected", currentSelected);
    visitor("currentSelectedT", currentSelectedT);
    visitor("column", column);
    visitor("fi", fi);
    visitor("colorCheck", colorCheck);
    visitor("isSthUp", isSthUp);
    visitor("isRowOk", isRowOk);
    visitor("starCounter", starCounter);
    visitor("numberOfStars", numberOfStars);
    visitor("moveCount", moveCount);
    visitor("optimum", optimum);
    visitor("resumed", resumed);
    // What the store keeps of the position, as the saved record would be.
    char hash[17];
    // Sixteen hex digits and the terminator fill the 17 characters. This hash, the seed and the
    // undo count are passed as local copies, so a visitor that writes to them does not change the
    // board.
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(PositionHash(CurrentPosition())));
    std::string positionHash = hash;
    visitor("positionHash", positionHash);
    int seed = static_cast<int>(dealSeed);
    visitor("dealSeed", seed);
    int undoable = static_cast<int>(history_.size());
    visitor("undoableMoves", undoable);
}

// --- Laying the board out anew ---

bool GameManagerPuzzle::ShiftColumn(int c, const Vec3& offset) {
    // The refusals all come before the first shift, so false means that nothing has moved.
    if (MoveUnderWay() || c < 0 || c >= numberOfColumns) return false;
    const auto index = static_cast<size_t>(c);
    if (index >= towers.size() || index >= positions.size() || !towers[index] || !positions[index])
        return false;
    auto shift = [&offset](Engine::Transform& transform) {
        transform.SetPosition(transform.Position() + offset);
    };
    // Tower, lift point and rings move by the same offset, which keeps the rings at their heights
    // on the tower.
    shift(towers[index]->GetTransform());
    shift(positions[index]->GetTransform());
    if (index < selectable.size()) {
        for (const auto& cell : selectable[index]) {
            if (cell) shift(cell->GetTransform());
        }
    }
    // An undo flies the ring back to where it stood, kept in its parent's space.
    for (MoveRecord& record : history_) {
        SelectablePuzzle* ring = record.ring.Get();
        // The record's column is the tower the ring left, which is where an undo returns it, so
        // moves that only landed on this tower need no change.
        if (ring == nullptr || record.column != c) continue;
        const Engine::Transform* parent = ring->GetTransform().Parent();
        // The 0 as fourth component makes the offset a direction: the parent's rotation and scale
        // apply, its position does not. Under a parent scaled by 2, an offset of 1 becomes 0.5.
        const Vec3 local =
            parent != nullptr ? Vec3(parent->WorldToLocal() * glm::vec4(offset, 0)) : offset;
        record.localPosition += local;
    }
    return true;
}

}  // namespace Kelvaro
