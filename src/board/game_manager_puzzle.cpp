#include "board/game_manager_puzzle.h"

#include "board/level_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

bool SamePosition(const Engine::Transform& a, const Engine::Transform& b) {
    return Engine::PositionsEqual(a.Position(), b.Position());
}

// Whole divisors of a full turn, largest first: the turning speeds tried
// when the authored one cannot meet the targets.
std::string Degrees(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

constexpr int kTurnDivisors[] = {360, 180, 120, 90, 72, 60, 45, 40, 36, 30, 24, 20,
                                 18,  15,  12,  10, 9,  8,  6,  5,  4,  3,  2,  1};

}  // namespace

// --- Start-up and the deal ---

void GameManagerPuzzle::OnStart() {
    const auto& level = MenuManagerPuzzleRecords::levelData;

    numberOfColors = level.numberOfColors;
    numberOfColumns = level.numberOfColumns;
    rotationAngle = level.rotationAngle;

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

    ApplyTowerLayout(level.numberOfColumns);

    towerColor.assign(columns, -1);

    // The deal draws until everything fits, so a level that cannot fit would
    // hang the scene: refuse it and leave the board empty instead.
    if (!LevelFits()) return;

    if (std::exchange(MenuManagerPuzzleRecords::resumeSavedLevel, false) && !ChallengeRecords::current &&
        RestoreSavedPosition()) {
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
    random.Seed(dealSeed);

    for (int index = 0; index < level.numberOfColors; ++index)
        RandomStarsGenerator(index);

    for (int c = 0; c < numberOfColors; ++c) {
        for (auto& ring : rings)
            RandomGeneration(*ring, color[static_cast<size_t>(c)], c);
    }

    GuardTurningSpeed();
    liftPlaysAtRest_ = podnatie ? podnatie->PlayCount() : 0;
    dropPlaysAtRest_ = kladenie ? kladenie->PlayCount() : 0;
}

std::vector<std::pair<int, int>> GameManagerPuzzle::MovesMade() const {
    std::vector<std::pair<int, int>> moves;
    moves.reserve(history_.size());
    for (const MoveRecord& move : history_) moves.emplace_back(move.column, move.toColumn);
    return moves;
}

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
    const long long ringCount =
        static_cast<long long>(numberOfColors) * static_cast<long long>(rings.size());
    const long long slots =
        static_cast<long long>(std::max(0, numberOfColumns)) * std::max(0, numberOfRows);
    std::string problem;
    auto missing = [](const std::vector<Engine::Ref<Engine::GameObject>>& list, int count) {
        if (static_cast<int>(list.size()) < count) return true;
        return std::any_of(list.begin(), list.begin() + count,
                           [](const auto& each) { return !each; });
    };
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
        return true;  // towers get colours, no ring is dealt
    } else if (ringCount > slots) {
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
        y = d / rotationAngle * rotationAngle;
        const int s = y / rotationAngle;
        n = s + 1 < 360 / rotationAngle ? s + 1 : 0;

        const auto& tower = selectable[static_cast<size_t>(a)];
        if (tower[static_cast<size_t>(b)]) continue;
        r = b;
        while (r > 0 && !tower[static_cast<size_t>(r - 1)])
            --r;

        if (r > 0) {
            const SelectablePuzzle& below = *tower[static_cast<size_t>(r - 1)];
            bool place = true;
            if (zRotation) {
                place = below.counter == f;
            } else if (yRotation) {
                place = below.counter == n;
            }
            if (!place && templatePiece.imagePart == below.imagePart + 1) {
                runtime.log.Info("Регенерация!");
                continue;
            }
        }
        break;
    }

    Engine::GameObject& tower = *towers[static_cast<size_t>(a)];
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
    if (!(speed > 0)) return false;
    // The answer depends on these alone and every deal asks again: each
    // board of a run shares its orientation, speed and step.
    using Key = std::tuple<float, float, float, float, float, int, bool>;
    static std::map<Key, bool> answers;
    const Key key{start.w, start.x, start.y, start.z, speed, rotationAngle, yRotation};
    if (auto known = answers.find(key); known != answers.end()) return known->second;
    return answers[key] = SimulateTurning(start, speed);
}

bool GameManagerPuzzle::SimulateTurning(const Engine::Quat& start, float speed) const {
    const Vec3 axis = yRotation ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    // Several cycles, so a speed whose rounding error builds up is caught too.
    constexpr int kCycles = 4;
    constexpr int kMaxMoves = 4000;
    Engine::Quat rotation = start;
    int counter = 1;
    int cycles = 0;
    for (int move = 0; move < kMaxMoves && cycles < kCycles; ++move) {
        const int target = rotationAngle * counter;
        float turned = 0;
        while (Engine::RoundAngle(Engine::EulerFromQuat(rotation).y) != target) {
            if (turned >= 360) return false;
            rotation = glm::normalize(Engine::AngleAxis(speed, axis) * rotation);
            turned += speed;
        }
        ++counter;
        if (rotationAngle * counter == 360) counter = 0;
        if (counter == 1) ++cycles;
    }
    return true;
}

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
        const bool slower = speedRotation > 0 ? speed < speedRotation : candidate <= 10;
        if (!slower || !meets(speed)) continue;
        GetRuntime().log.Error("speedRotation " + Degrees(speedRotation) +
                               " never meets the turning targets of " +
                               std::to_string(rotationAngle) + "-degree steps; turning " +
                               std::to_string(candidate) + " degrees per step instead.");
        speedRotation = speed;
        return;
    }
    GetRuntime().log.Error("No turning speed meets the turning targets of " +
                           std::to_string(rotationAngle) +
                           "-degree steps; a ring lands as it is after a full turn.");
}

// --- Every fixed step ---

void GameManagerPuzzle::OnFixedStep() {
    if (isRowOk) return;
    if (flightBack_.ring) {
        FlyBack();
        RingCheck();
        return;
    }
    VictoryCondition();
    RingCheck();
    RingSelector(selectable);
}

void GameManagerPuzzle::RingCheck() {
    for (size_t c = 0; c < selectable.size(); ++c) {
        auto& tower = selectable[c];
        for (size_t r = 0; r < tower.size(); ++r) {
            if (!tower[r]) continue;
            if (isSthUp || flightBack_.ring) {
                tower[r]->canSelected = false;
            } else if (static_cast<int>(r) + 1 == numberOfRows) {
                tower[r]->canSelected = true;
            } else {
                tower[r]->canSelected = !tower[r + 1];
            }
        }
    }
}

void GameManagerPuzzle::RingSelector(Grid& selectable) {
    Engine::Scene& scene = GetGameObject().GetScene();
    const int columns = static_cast<int>(selectable.size());
    const int rows = std::max(0, numberOfRows);

    // Phase A: lift.
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < static_cast<int>(selectable[static_cast<size_t>(c)].size()); ++r) {
            SelectablePuzzle* ring =
                selectable[static_cast<size_t>(c)][static_cast<size_t>(r)].Get();
            if (ring == nullptr || !ring->isUp) continue;
            // One ring per move: a ring pressed while another is on its way
            // up gets no lift (it only flashed), or the landing slots would
            // be counted twice and both rings left stranded.
            if (currentSelected && currentSelected.Get() != ring) {
                ring->isUp = false;
                continue;
            }

            if (currentSelected.Get() != ring) lifted_ = RecordOf(*ring);
            currentSelected = ring;
            isSthUp = true;
            ring->speed = speedUp;
            Engine::Transform& liftPoint =
                positions[static_cast<size_t>(ring->column)]->GetTransform();
            ring->pos = &liftPoint;
            if (!SamePosition(ring->GetTransform(), liftPoint)) return;

            for (int k = 0; k < columns; ++k) {
                const auto& tower = selectable[static_cast<size_t>(k)];
                int& slot = column[static_cast<size_t>(k)];
                for (int m = 0;;) {
                    ++slot;
                    if (m >= static_cast<int>(tower.size())) break;
                    const SelectablePuzzle* held = tower[static_cast<size_t>(m)].Get();
                    if (held == nullptr || held == ring) break;
                    if (++m == rows) break;
                }
            }

            for (int k = 0; k < columns; ++k) {
                const int slot = column[static_cast<size_t>(k)];
                const Vec3 position = towers[static_cast<size_t>(k)]->GetTransform().Position() +
                                      Vec3(0, static_cast<float>(slot) / posDiv - posMinus, 0);
                Engine::GameObject& marker = scene.Instantiate(ring->GetGameObject(), position,
                                                               ring->GetTransform().Rotation());
                SelectablePuzzle* piece = marker.GetComponent<SelectablePuzzle>();
                selectableT[static_cast<size_t>(k)] = piece;
                piece->isT = true;
                piece->column = k;
                if (auto* renderer = RendererOf(marker)) renderer->SetMaterial(material);
                for (const auto& child : marker.Children())
                    child->SetActive(false);
                if (slot == numberOfRows) {
                    const SelectablePuzzle* top =
                        selectable[static_cast<size_t>(k)][static_cast<size_t>(slot - 1)].Get();
                    if (top != nullptr && top != ring) marker.SetActive(false);
                }
            }

            ring->isUp = false;
            fi[0] = c;
            fi[1] = r;
        }
    }

    // Phase B: carry and drop.
    for (int k = 0; k < columns; ++k) {
        SelectablePuzzle* marker = selectableT[static_cast<size_t>(k)].Get();
        if (marker != nullptr && marker->isReady && currentSelected) {
            for (auto& each : selectableT) {
                if (each) each->GetGameObject().SetActive(false);
            }
            currentSelected->speed = speedMove;
            Engine::Transform& liftPoint = positions[static_cast<size_t>(k)]->GetTransform();
            currentSelected->pos = &liftPoint;
            if (!SamePosition(currentSelected->GetTransform(), liftPoint)) return;
            marker->isReady = false;
            currentSelectedT = marker;
            turned_ = 0;
        }

        if (currentSelectedT && currentSelected) {
            SelectablePuzzle& ring = *currentSelected;
            SelectablePuzzle& target = *currentSelectedT;
            selectable[static_cast<size_t>(fi[0])][static_cast<size_t>(fi[1])] = nullptr;

            const int turnTarget = rotationAngle * ring.counter;
            const bool otherTower = ring.column != target.column;
            bool turning = false;
            Vec3 axis(0);
            if (yRotation) {
                turning = otherTower &&
                          Engine::RoundAngle(ring.GetTransform().EulerAngles().y) != turnTarget;
                axis = {0, 1, 0};
            } else if (zRotation) {
                turning = otherTower && Engine::RoundAngle(
                                            ring.GetTransform().LocalEulerAngles().y) != turnTarget;
                axis = {0, 0, 1};
            }
            if (turning) {
                // A target the turn can never meet would spin the ring for
                // ever; after a full turn it is lowered as it stands.
                if (turned_ < 360) {
                    ring.GetTransform().RotateAroundWorldAxis(axis, speedRotation);
                    turned_ += std::max(std::abs(speedRotation), 0.1f);
                    if (turned_ >= 360) {
                        GetRuntime().log.Error("A ring cannot reach its turning target of " +
                                               std::to_string(turnTarget) +
                                               " degrees; it lands as it is.");
                    }
                    return;
                }
            }

            ring.speed = speedDrop;
            ring.pos = &target.GetTransform();
            if (!SamePosition(ring.GetTransform(), target.GetTransform())) return;

            if (kladenie) kladenie->Play();
            GetRuntime().Buzz(Engine::Runtime::HapticMoment::Drop);

            if (otherTower) {
                ++ring.counter;
                if (rotationAngle * ring.counter == 360) ring.counter = 0;
            }

            ring.column = target.column;
            auto& tower = selectable[static_cast<size_t>(ring.column)];
            for (size_t r = 0; r < tower.size(); ++r) {
                if (!tower[r]) {
                    tower[r] = &ring;
                    ring.row = static_cast<int>(r);
                    break;
                }
            }

            if (otherTower) {
                lifted_.liftPlays = liftPlaysAtRest_;
                lifted_.dropPlays = dropPlaysAtRest_;
                lifted_.toColumn = target.column;
                history_.push_back(lifted_);
                ++moveCount;
            }
            liftPlaysAtRest_ = podnatie ? podnatie->PlayCount() : 0;
            dropPlaysAtRest_ = kladenie ? kladenie->PlayCount() : 0;

            isSthUp = false;
            ring.pos = &ring.GetTransform();
            currentSelected = nullptr;
            currentSelectedT = nullptr;

            std::fill(column.begin(), column.end(), 0);
            for (auto& each : selectableT) {
                if (each) scene.Destroy(each->GetGameObject());
            }
            if (otherTower) SavePosition();
        }
    }
}

// --- Undo ---

GameManagerPuzzle::MoveRecord GameManagerPuzzle::RecordOf(SelectablePuzzle& ring) const {
    MoveRecord record;
    record.ring = &ring;
    record.column = ring.column;
    record.row = ring.row;
    record.counter = ring.counter;
    record.speed = ring.speed;
    record.localPosition = ring.GetTransform().localPosition;
    record.localRotation = ring.GetTransform().localRotation;
    record.fi = fi;
    return record;
}

void GameManagerPuzzle::Undo() {
    if (!CanUndo()) return;
    const MoveRecord record = history_.back();
    history_.pop_back();
    SelectablePuzzle* ring = record.ring.Get();
    if (ring == nullptr) return;
    auto cell = [this](int c, int r) -> Engine::Ref<SelectablePuzzle>& {
        return selectable.at(static_cast<size_t>(c)).at(static_cast<size_t>(r));
    };
    // The flight goes over the lift points of both towers, in the space the
    // ring's own position is kept in.
    Engine::Transform& transform = ring->GetTransform();
    const Engine::Transform* parent = transform.Parent();
    auto local = [parent](const Engine::Vec3& world) {
        return parent != nullptr ? Engine::Vec3(parent->WorldToLocal() * glm::vec4(world, 1)) : world;
    };
    auto liftPoint = [this, &transform](int c) {
        const size_t index = static_cast<size_t>(c);
        return index < positions.size() && positions[index] ? positions[index]->GetTransform().Position()
                                                             : transform.Position();
    };
    flightBack_ = {ring, transform.localPosition, local(liftPoint(ring->column)),
                   local(liftPoint(record.column)), record.localPosition, transform.localRotation,
                   record.localRotation, 0};
    if (undoSeconds <= 0) FlyBack();

    cell(ring->column, ring->row) = nullptr;
    ring->column = record.column;
    ring->row = record.row;
    ring->counter = record.counter;
    ring->speed = record.speed;
    ring->pos = &transform;
    cell(record.column, record.row) = ring;
    fi = record.fi;
    --moveCount;
    // The board stands as before the move, down to the sounds it made.
    if (podnatie) podnatie->RewindPlayCount(record.liftPlays);
    if (kladenie) kladenie->RewindPlayCount(record.dropPlays);
    liftPlaysAtRest_ = record.liftPlays;
    dropPlaysAtRest_ = record.dropPlays;
    RingCheck();
    SavePosition();
}

// --- Laying the board out anew ---

bool GameManagerPuzzle::ShiftColumn(int c, const Vec3& offset) {
    if (MoveUnderWay() || c < 0 || c >= numberOfColumns) return false;
    const auto index = static_cast<size_t>(c);
    if (index >= towers.size() || index >= positions.size() || !towers[index] || !positions[index]) return false;
    auto shift = [&offset](Engine::Transform& transform) { transform.SetPosition(transform.Position() + offset); };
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
        if (ring == nullptr || record.column != c) continue;
        const Engine::Transform* parent = ring->GetTransform().Parent();
        const Vec3 local = parent != nullptr ? Vec3(parent->WorldToLocal() * glm::vec4(offset, 0)) : offset;
        record.localPosition += local;
    }
    return true;
}

// --- The saved position ---

SavedPosition GameManagerPuzzle::CurrentPosition() const {
    const auto& level = MenuManagerPuzzleRecords::levelData;
    SavedPosition p;
    p.chapterIndex = ChapterIndexOf(level.chapterName).value_or(0);
    p.levelNumber = level.difficulty;
    p.isHard = level.isHard;
    p.mechanics = yRotation ? 1 : zRotation ? 0 : 2;
    p.numberOfColumns = numberOfColumns;
    p.numberOfColors = numberOfColors;
    p.numberOfRows = numberOfRows;
    p.rotationAngle = rotationAngle;
    p.money = level.money;
    p.moveCount = moveCount;
    p.optimum = optimum;
    p.ringsPerColor = static_cast<int>(rings.size());
    p.towerColor = towerColor;
    // Ring k is colour k / slices, slice k % slices, as the deal makes them.
    const int slices = std::max(1, p.ringsPerColor);
    std::vector<const SelectablePuzzle*> pieces(static_cast<size_t>(numberOfColors * p.ringsPerColor), nullptr);
    auto indexOf = [&](const SelectablePuzzle& ring) {
        int slice = 0;
        for (size_t t = 0; t < rings.size(); ++t) {
            const auto* piece = rings[t] ? rings[t]->GetComponent<SelectablePuzzle>() : nullptr;
            if (piece != nullptr && piece->imagePart == ring.imagePart) slice = static_cast<int>(t);
        }
        return ring.color * slices + slice;
    };
    p.rings.resize(pieces.size());
    for (const auto& tower : selectable) {
        for (const auto& cell : tower) {
            if (!cell) continue;
            const int k = indexOf(*cell);
            if (k >= 0 && static_cast<size_t>(k) < p.rings.size())
                p.rings[static_cast<size_t>(k)] = {cell->column, cell->row, cell->counter};
        }
    }
    for (const MoveRecord& move : history_) {
        const SelectablePuzzle* ring = move.ring.Get();
        p.history.push_back({ring != nullptr ? indexOf(*ring) : 0, {move.column, move.row, move.counter}});
    }
    return p;
}

void GameManagerPuzzle::SavePosition() {
    // Only a level of a known chapter can be offered again from the menu; a
    // challenge or daily board would come back as a paying level.
    if (ChallengeRecords::current) return;
    if (!ChapterIndexOf(MenuManagerPuzzleRecords::levelData.chapterName)) return;
    StorePosition(GetRuntime().Prefs(), CurrentPosition());
}

void GameManagerPuzzle::PlaceRing(SelectablePuzzle& ring, const SavedPosition::Cell& cell,
                                  const Engine::Quat& dealt) const {
    Engine::Transform& transform = ring.GetTransform();
    transform.SetPosition(towers[static_cast<size_t>(cell.column)]->GetTransform().Position() +
                          Vec3(0, static_cast<float>(cell.row + 1) / posDiv - posMinus, 0));
    transform.SetRotation(dealt);
    // The counter names the step of the next move, so the ring stands one
    // step before it; a flip ring at counter 0 is upside down.
    const int cycle = 360 / rotationAngle;
    if (yRotation) {
        transform.RotateAroundWorldAxis({0, 1, 0}, static_cast<float>((cell.counter + cycle - 1) % cycle * rotationAngle));
    } else if (zRotation && cell.counter == 0) {
        transform.RotateAroundWorldAxis({0, 0, 1}, 180);
    }
}

bool GameManagerPuzzle::RestoreSavedPosition() {
    Engine::Runtime& runtime = GetRuntime();
    const auto& level = MenuManagerPuzzleRecords::levelData;
    DecodedPosition loaded = LoadStoredPosition(runtime.Prefs());
    std::string problem = loaded.position ? "" : loaded.error.empty() ? "none is stored" : loaded.error;
    if (loaded.position) {
        const SavedPosition& p = *loaded.position;
        const int mechanics = yRotation ? 1 : zRotation ? 0 : 2;
        if (p.numberOfColumns != numberOfColumns || p.numberOfColors != numberOfColors ||
            p.numberOfRows != numberOfRows || p.rotationAngle != rotationAngle || p.mechanics != mechanics ||
            p.ringsPerColor != static_cast<int>(rings.size()) || p.levelNumber != level.difficulty ||
            p.isHard != level.isHard || ChapterIndexOf(level.chapterName) != p.chapterIndex)
            problem = "it belongs to another level";
    }
    if (!problem.empty()) {
        runtime.log.Error("Saved level dropped: " + problem + "; the level is dealt afresh.");
        ClearStoredPosition(runtime.Prefs());
        return false;
    }
    const SavedPosition& p = *loaded.position;
    Engine::Scene& scene = GetGameObject().GetScene();
    towerColor = p.towerColor;
    for (size_t c = 0; c < towerColor.size(); ++c) {
        if (towerColor[c] < 0) continue;
        if (auto* renderer = RendererOf(*towers[c]))
            renderer->GetMaterial().color = color[static_cast<size_t>(towerColor[c])];
    }
    std::vector<SelectablePuzzle*> pieces;
    for (size_t k = 0; k < p.rings.size(); ++k) {
        const size_t colour = k / rings.size();
        Engine::GameObject& source = *rings[k % rings.size()];
        Engine::GameObject& clone =
            scene.Instantiate(source, source.GetTransform().Position(), source.GetTransform().Rotation());
        SelectablePuzzle* piece = clone.GetComponent<SelectablePuzzle>();
        if (auto* renderer = RendererOf(clone)) renderer->GetMaterial().color = color[colour];
        piece->color = static_cast<int>(colour);
        pieces.push_back(piece);
    }
    // The undo history: each ring where it stood before its move, from the
    // newest move back, then every ring where it stands now.
    std::vector<SavedPosition::Cell> cells = p.rings;
    history_.assign(p.history.size(), {});
    for (size_t i = p.history.size(); i-- > 0;) {
        const SavedPosition::Move& move = p.history[i];
        SelectablePuzzle& ring = *pieces[static_cast<size_t>(move.ring)];
        PlaceRing(ring, move.from, rings[static_cast<size_t>(move.ring) % rings.size()]->GetTransform().Rotation());
        MoveRecord& record = history_[i];
        record.ring = &ring;
        record.column = move.from.column;
        record.row = move.from.row;
        record.counter = move.from.counter;
        record.speed = ring.speed;
        record.localPosition = ring.GetTransform().localPosition;
        record.localRotation = ring.GetTransform().localRotation;
        record.fi = {move.from.column, move.from.row};
        cells[static_cast<size_t>(move.ring)] = move.from;
    }
    for (size_t k = 0; k < pieces.size(); ++k) {
        SelectablePuzzle& ring = *pieces[k];
        const SavedPosition::Cell& cell = p.rings[k];
        PlaceRing(ring, cell, rings[k % rings.size()]->GetTransform().Rotation());
        ring.column = cell.column;
        ring.row = cell.row;
        ring.counter = cell.counter;
        selectable[static_cast<size_t>(cell.column)][static_cast<size_t>(cell.row)] = &ring;
    }
    moveCount = p.moveCount;
    optimum = p.optimum;
    resumed = true;
    return true;
}

void GameManagerPuzzle::FlyBack() {
    SelectablePuzzle* ring = flightBack_.ring.Get();
    if (ring == nullptr) {
        flightBack_ = {};
        return;
    }
    Engine::Transform& transform = ring->GetTransform();
    const FlightBack& flight = flightBack_;
    flightBack_.elapsed += GetRuntime().time.DeltaTime();
    const float t = undoSeconds > 0 ? std::min(1.0f, flightBack_.elapsed / undoSeconds) : 1.0f;
    if (t >= 1) {
        // Exactly as it stood, whatever rounding the flight gathered.
        transform.localPosition = flight.end;
        transform.localRotation = flight.endRotation;
        flightBack_ = {};
        return;
    }
    // Eased in and out along the three legs, by length.
    const float eased = t * t * (3 - 2 * t);
    const Engine::Vec3 legs[] = {flight.start, flight.over, flight.across, flight.end};
    float lengths[3];
    float total = 0;
    for (int i = 0; i < 3; ++i) total += lengths[i] = glm::length(legs[i + 1] - legs[i]);
    float along = eased * total;
    Engine::Vec3 position = flight.end;
    for (int i = 0; i < 3; ++i) {
        if (along <= lengths[i] && lengths[i] > 0) {
            position = glm::mix(legs[i], legs[i + 1], along / lengths[i]);
            break;
        }
        along -= lengths[i];
    }
    transform.localPosition = position;
    transform.localRotation = glm::slerp(flight.startRotation, flight.endRotation, eased);
}

// --- Victory ---

bool GameManagerPuzzle::IsHome(const SelectablePuzzle& ring) const {
    return (yRotation && Engine::RoundAngle(ring.GetTransform().EulerAngles().y) == 0) ||
           (zRotation && Engine::RoundAngle(ring.GetTransform().LocalEulerAngles().y) == 0);
}

void GameManagerPuzzle::VictoryCondition() {
    auto check = [this](int colour, bool complete) {
        if (colour >= 0 && static_cast<size_t>(colour) < colorCheck.size())
            colorCheck[static_cast<size_t>(colour)] = complete;
    };
    std::fill(colorColumn.begin(), colorColumn.end(), -1);

    const int rows = numberOfRows;
    for (auto& tower : selectable) {
        if (rows < 1 || static_cast<int>(tower.size()) < rows) continue;
        const bool full = static_cast<bool>(tower[static_cast<size_t>(rows - 1)]);
        for (int j = rows - 1; j >= 1; --j) {
            SelectablePuzzle* upper = tower[static_cast<size_t>(j)].Get();
            if (full) {
                const SelectablePuzzle* lower = tower[static_cast<size_t>(j - 1)].Get();
                const SelectablePuzzle* bottom = tower[0].Get();
                const bool passes =
                    upper != nullptr && lower != nullptr && upper->imagePart > lower->imagePart &&
                    upper->color == lower->color && IsHome(*upper) && IsHome(*bottom);
                if (upper != nullptr) check(upper->color, passes);
                if (!passes) break;
            } else if (upper != nullptr) {
                check(upper->color, false);
                break;
            }
        }
    }

    for (int k = 0; k < numberOfColors; ++k) {
        if (!colorCheck[static_cast<size_t>(k)]) {
            isRowOk = false;
            return;
        }
        isRowOk = true;
    }
    if (!isRowOk) return;

    for (auto& tower : selectable) {
        for (auto& ring : tower) {
            if (ring) ring->isEnd = true;
        }
    }

    for (size_t c = 0; c < selectable.size(); ++c) {
        const auto& tower = selectable[c];
        if (rows < 1 || static_cast<int>(tower.size()) < rows ||
            !tower[static_cast<size_t>(rows - 1)])
            continue;
        for (int j = rows - 1; j >= 1; --j) {
            const SelectablePuzzle* upper = tower[static_cast<size_t>(j)].Get();
            const SelectablePuzzle* lower = tower[static_cast<size_t>(j - 1)].Get();
            if (upper != nullptr && lower != nullptr && upper->color == lower->color)
                colorColumn[c] = upper->color;
        }
    }

    starCounter = 0;
    for (size_t k = 0; k < towerColor.size() && k < colorColumn.size(); ++k) {
        if (towerColor[k] != -1 && colorColumn[k] != -1 && towerColor[k] == colorColumn[k])
            ++starCounter;
    }

    const int levelColors = MenuManagerPuzzleRecords::levelData.numberOfColors;
    numberOfStars = 1;
    if (static_cast<float>(levelColors) * 0.5f <= static_cast<float>(starCounter))
        numberOfStars = 2;
    if (starCounter == levelColors) numberOfStars = 3;

    WinScreen();
}

void GameManagerPuzzle::WinScreen() {
    StartSequence(PlayWinSounds());
    if (sprays.size() > 2 && sprays[2])
        sprays[2]->SetActive(MenuManagerPuzzleRecords::levelData.isHard);
    if (levelFinish) levelFinish->AddMoneyAndTokens();
    for (auto& button : buttonsToHide) {
        if (button) button->SetActive(false);
    }
    if (winScreen) winScreen->SetActive(true);
}

namespace {

void PlaySound(const Engine::Ref<Engine::AudioSource>& source) {
    if (source) source->Play();
}

}  // namespace

Engine::Sequence GameManagerPuzzle::PlayWinSounds() {
    auto show = [this](size_t star) {
        if (star < stars.size() && stars[star]) stars[star]->SetActive(true);
    };
    auto animate = [this](size_t controller, size_t state) {
        if (controller < animator.size() && animator[controller] && state < animState.size()) {
            animator[controller]->Play(animState[state]);
        }
    };

    if (audioSource) audioSource->mute = true;
    PlaySound(winSound);
    GetRuntime().Buzz(Engine::Runtime::HapticMoment::Win);
    co_await Engine::WaitSeconds{1.5};

    switch (numberOfStars) {
        case 3:
            PlaySound(threeStar);
            show(0);
            animate(0, 0);
            co_await Engine::WaitSeconds{0.5};
            show(1);
            animate(3, 1);
            animate(1, 0);
            co_await Engine::WaitSeconds{0.5};
            show(2);
            animate(4, 2);
            animate(5, 3);
            animate(2, 0);
            break;
        case 2:
            PlaySound(twoStar);
            show(0);
            animate(0, 0);
            co_await Engine::WaitSeconds{0.5};
            show(1);
            animate(1, 0);
            animate(3, 1);
            break;
        case 1:
            PlaySound(oneStar);
            show(0);
            animate(0, 0);
            break;
        default:
            break;
    }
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
    visitor("levelFinish", levelFinish);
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
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(PositionHash(CurrentPosition())));
    std::string positionHash = hash;
    visitor("positionHash", positionHash);
    int seed = static_cast<int>(dealSeed);
    visitor("dealSeed", seed);
    int undoable = static_cast<int>(history_.size());
    visitor("undoableMoves", undoable);
}

}  // namespace Kelvaro
