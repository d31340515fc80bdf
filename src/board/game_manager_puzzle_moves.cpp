/*
 * Drives a ring's move one fixed step at a time, takes moves back, and stores and rebuilds the
 * position between moves. RingSelector waits for a ring marked isUp to reach its lift point, lays
 * out landing markers, then carries, turns and lowers the ring onto the marker marked isReady;
 * unfinished stages return early and resume from currentSelected, currentSelectedT and turned_.
 * The grid and the rings' own column, row and counter describe the same board and have to change
 * together. A landing on another tower turns the record taken at the lift into a history entry,
 * which Undo pops and FlyBack animates.
 */
#include "board/game_manager_puzzle.h"

#include <algorithm>
#include <cmath>

#include "board/challenge.h"
#include "board/level_records.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

namespace {

using Engine::Vec3;

Engine::Renderer* RendererOf(Engine::GameObject& object) {
    return object.GetComponent<Engine::Renderer>();
}

// Compares world positions, so a ring and its target may hang under different parents.
// RingSelector uses this as the end signal of the lift, the carry and the drop.
bool SamePosition(const Engine::Transform& a, const Engine::Transform& b) {
    return Engine::PositionsEqual(a.Position(), b.Position());
}

}  // namespace

// --- Every fixed step ---

void GameManagerPuzzle::OnFixedStep() {
    // Once isRowOk is set the board stands still: no ring is lifted or carried, and CanUndo
    // refuses as well.
    if (isRowOk) return;
    // A flight back has the step to itself, so no win is checked and no ring lifted while the ring
    // is in the air. FlyBack runs first because it clears flightBack_ on arrival, which lets
    // RingCheck free the rings in that same step.
    if (flightBack_.ring) {
        FlyBack();
        RingCheck();
        return;
    }
    // The selector runs last, so a ring that lands in this step is seen by the win check and by
    // RingCheck at the next one.
    VictoryCondition();
    RingCheck();
    RingSelector(selectable);
}

// Frees the topmost ring of each tower; row 0 is the bottom. With three rows and rings in rows 0
// and 1, row 0 stays locked because row 1 is held, and row 1 is free because row 2 is empty.
void GameManagerPuzzle::RingCheck() {
    for (size_t c = 0; c < selectable.size(); ++c) {
        auto& tower = selectable[c];
        for (size_t r = 0; r < tower.size(); ++r) {
            if (!tower[r]) continue;
            if (isSthUp || flightBack_.ring) {
                tower[r]->canSelected = false;
            } else if (static_cast<int>(r) + 1 == numberOfRows) {
                // The top row has no cell above it, so it is decided before the lookup of r + 1
                // below, which would run past the end of a tower of numberOfRows cells.
                tower[r]->canSelected = true;
            } else {
                tower[r]->canSelected = !tower[r + 1];
            }
        }
    }
}

// Works as a state machine that is called again every fixed step. It sets the ring's target and
// speed but does not move it along; each early return means "not there yet" and leaves the whole
// method, so the later stages wait for the earlier ones.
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

            // Taken only on the first step of a lift, while the ring still rests in its slot. On
            // later steps currentSelected is already this ring, and a new record would hold a
            // position in mid-air that Undo would then restore.
            if (currentSelected.Get() != ring) lifted_ = RecordOf(*ring);
            currentSelected = ring;
            isSthUp = true;
            ring->speed = speedUp;
            Engine::Transform& liftPoint =
                positions[static_cast<size_t>(ring->column)]->GetTransform();
            ring->pos = &liftPoint;
            // isUp stays set during the ascent, so the next step comes back here until the ring
            // has arrived.
            if (!SamePosition(ring->GetTransform(), liftPoint)) return;

            // Counts up to the first cell that is empty or holds the lifted ring itself. With
            // three rows and two other rings on a tower, slot goes 1, 2, 3 and stops at the empty
            // third cell; the ring's own tower yields the slot it came from. The count adds to
            // what is in `column`, so it must start from zero, which the end of each landing sees
            // to.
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
                // Height of a 1-based slot above the tower's origin. With posDiv 1.7 and posMinus
                // 0.75, slot 1 lies at about -0.16, slot 2 at 0.43 and slot 3 at 1.01. PlaceRing
                // uses the same formula, so a reloaded ring stands where a landed one would;
                // change both together.
                const Vec3 position = towers[static_cast<size_t>(k)]->GetTransform().Position() +
                                      Vec3(0, static_cast<float>(slot) / posDiv - posMinus, 0);
                Engine::GameObject& marker = scene.Instantiate(ring->GetGameObject(), position,
                                                               ring->GetTransform().Rotation());
                SelectablePuzzle* piece = marker.GetComponent<SelectablePuzzle>();
                // Markers are kept in selectableT and not in the grid, so RingCheck and the slot
                // count do not take them for rings.
                selectableT[static_cast<size_t>(k)] = piece;
                piece->isT = true;
                // The landing reads this column to learn which tower was chosen.
                piece->column = k;
                if (auto* renderer = RendererOf(marker)) renderer->SetMaterial(material);
                for (const auto& child : marker.Children()) child->SetActive(false);
                // The top slot is ambiguous: the count ends there both when just the top cell is
                // free and when the tower is full. Another ring in the top cell means full, so
                // that marker is hidden; if the lifted ring itself came from there, the marker
                // stays and the ring can be put back.
                if (slot == numberOfRows) {
                    const SelectablePuzzle* top =
                        selectable[static_cast<size_t>(k)][static_cast<size_t>(slot - 1)].Get();
                    if (top != nullptr && top != ring) marker.SetActive(false);
                }
            }

            // Cleared only after the markers exist. Left set, it would run this lift again at the
            // next step, adding to the slot counts and making a second set of markers.
            ring->isUp = false;
            fi[0] = c;
            fi[1] = r;
        }
    }

    // Phase B: carry and drop.
    for (int k = 0; k < columns; ++k) {
        SelectablePuzzle* marker = selectableT[static_cast<size_t>(k)].Get();
        if (marker != nullptr && marker->isReady && currentSelected) {
            // The chosen marker is hidden too, but not destroyed: its transform is still the
            // target of the drop.
            for (auto& each : selectableT) {
                if (each) each->GetGameObject().SetActive(false);
            }
            currentSelected->speed = speedMove;
            Engine::Transform& liftPoint = positions[static_cast<size_t>(k)]->GetTransform();
            currentSelected->pos = &liftPoint;
            if (!SamePosition(currentSelected->GetTransform(), liftPoint)) return;
            // With isReady cleared the carry is not started again, and currentSelectedT now leads
            // the following steps into the turning and lowering below. turned_ starts from zero
            // for each carry.
            marker->isReady = false;
            currentSelectedT = marker;
            turned_ = 0;
        }

        if (currentSelectedT && currentSelected) {
            SelectablePuzzle& ring = *currentSelected;
            SelectablePuzzle& target = *currentSelectedT;
            // Emptied before the landing looks for a free cell, so a ring put back on its own
            // tower finds its old cell again. Repeating this on each step of the turn and drop
            // changes nothing.
            selectable[static_cast<size_t>(fi[0])][static_cast<size_t>(fi[1])] = nullptr;

            // The counter names the step this move turns to. At 180 degrees, counter 1 aims at 180
            // and the following move, with the counter back at 0, aims at 0.
            const int turnTarget = rotationAngle * ring.counter;
            // Settled before the landing overwrites ring.column, since the counter, the history
            // and the save further down still depend on it.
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
                    // At least 0.1 is counted per step, so the limit is reached even with a
                    // turning speed of zero. At 10 degrees per step a half turn takes 18 steps and
                    // the limit comes after 36.
                    turned_ += std::max(std::abs(speedRotation), 0.1f);
                    // Reported once: from the next step on turned_ is no longer below 360, so the
                    // ring skips the turn and is lowered.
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

            // Played before the play counts are noted below, so the counts at rest include this
            // drop.
            if (kladenie) kladenie->Play();
            GetRuntime().Buzz(Engine::Runtime::HapticMoment::Drop);

            if (otherTower) {
                ++ring.counter;
                // A full circle starts over at 0: with 90 degrees the counter runs 0, 1, 2, 3 and
                // back to 0.
                if (rotationAngle * ring.counter == 360) ring.counter = 0;
            }

            ring.column = target.column;
            auto& tower = selectable[static_cast<size_t>(ring.column)];
            // Takes the lowest empty cell, which is the one the marker's slot was counted for:
            // slot 3 is row 2.
            for (size_t r = 0; r < tower.size(); ++r) {
                if (!tower[r]) {
                    tower[r] = &ring;
                    ring.row = static_cast<int>(r);
                    break;
                }
            }

            if (otherTower) {
                // The counts at rest still date from before this lift, so they are what Undo has
                // to rewind to. They are refreshed below for a ring put back as well, so its
                // sounds are not charged to the next move.
                lifted_.liftPlays = liftPlaysAtRest_;
                lifted_.dropPlays = dropPlaysAtRest_;
                lifted_.toColumn = target.column;
                history_.push_back(lifted_);
                ++moveCount;
            }
            liftPlaysAtRest_ = podnatie ? podnatie->PlayCount() : 0;
            dropPlaysAtRest_ = kladenie ? kladenie->PlayCount() : 0;

            isSthUp = false;
            // pos still points at the marker's transform, and the marker is destroyed a few lines
            // down; the ring becomes its own target first.
            ring.pos = &ring.GetTransform();
            currentSelected = nullptr;
            currentSelectedT = nullptr;

            std::fill(column.begin(), column.end(), 0);
            for (auto& each : selectableT) {
                if (each) scene.Destroy(each->GetGameObject());
            }
            // Saved last, when the grid, the ring's fields, the history and moveCount all describe
            // the finished move. A ring put back leaves the position as it was.
            if (otherTower) SavePosition();
        }
    }
}

// --- Undo ---

GameManagerPuzzle::MoveRecord GameManagerPuzzle::RecordOf(SelectablePuzzle& ring) const {
    // Called before the lift changes the ring's speed or the board's `fi`, so both are the old
    // values. The target tower and the play counts are not known yet; the landing fills them in.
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
    // Copied, because pop_back destroys the entry while the rest of the method still needs it.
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
    // A world point is brought into the parent's space, since the flight writes localPosition;
    // without a parent the two spaces are the same.
    const Engine::Transform* parent = transform.Parent();
    auto local = [parent](const Engine::Vec3& world) {
        return parent != nullptr ? Engine::Vec3(parent->WorldToLocal() * glm::vec4(world, 1))
                                 : world;
    };
    // A tower without a lift point falls back to where the ring is now, so the flight merely loses
    // that part of its arc.
    auto liftPoint = [this, &transform](int c) {
        const size_t index = static_cast<size_t>(c);
        return index < positions.size() && positions[index]
                   ? positions[index]->GetTransform().Position()
                   : transform.Position();
    };
    flightBack_ = {ring,
                   transform.localPosition,
                   local(liftPoint(ring->column)),
                   local(liftPoint(record.column)),
                   record.localPosition,
                   transform.localRotation,
                   record.localRotation,
                   0};
    // With no flight time the ring is placed at once and flightBack_ cleared, so the RingCheck
    // below already frees the rings.
    if (undoSeconds <= 0) FlyBack();

    // The board's data jumps back now and only the transform is left to fly. The position saved
    // below is therefore right even if the flight is never finished. ring->column has to be read
    // before it is overwritten here, both for this cell and for the flight's first lift point.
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
    // The next move takes these as its counts from before the lift, so they must follow the
    // rewind.
    liftPlaysAtRest_ = record.liftPlays;
    dropPlaysAtRest_ = record.dropPlays;
    RingCheck();
    SavePosition();
}

// --- The saved position ---

SavedPosition GameManagerPuzzle::CurrentPosition() const {
    const auto& level = MenuManagerPuzzleRecords::levelData;
    SavedPosition p;
    p.chapterIndex = ChapterIndexOf(level.chapterName).value_or(0);
    p.levelNumber = level.difficulty;
    p.isHard = level.isHard;
    // Spin is 1, flip is 0, neither is 2, and spin wins if both are set. RestoreSavedPosition
    // compares against the same mapping, so the two have to stay alike.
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
    std::vector<const SelectablePuzzle*> pieces(
        static_cast<size_t>(numberOfColors * p.ringsPerColor), nullptr);
    // Finds a ring's number from its colour and the source ring with the same imagePart. With
    // three source rings, colour 2 and slice 1 give 2 * 3 + 1 = 7. RestoreSavedPosition creates
    // the rings in this order.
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
    // A move is kept as the ring's number and the cell and counter it left; transforms are not
    // stored but worked out again by PlaceRing.
    for (const MoveRecord& move : history_) {
        const SelectablePuzzle* ring = move.ring.Get();
        p.history.push_back(
            {ring != nullptr ? indexOf(*ring) : 0, {move.column, move.row, move.counter}});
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
    // The saved row counts from 0 and the height formula from 1, hence row + 1.
    transform.SetPosition(towers[static_cast<size_t>(cell.column)]->GetTransform().Position() +
                          Vec3(0, static_cast<float>(cell.row + 1) / posDiv - posMinus, 0));
    // Starts from the dealt rotation each time, so turns do not add up when the same ring is
    // placed repeatedly, as happens while the history is rebuilt.
    transform.SetRotation(dealt);
    // The counter names the step of the next move, so the ring stands one
    // step before it; a flip ring at counter 0 is upside down.
    const int cycle = 360 / rotationAngle;
    if (yRotation) {
        // One step back without going negative: at 90 degrees the cycle is 4, so counter 0 gives
        // (0 + 3) % 4 = 3 steps or 270 degrees, counter 1 gives 0 and counter 3 gives 180.
        transform.RotateAroundWorldAxis(
            {0, 1, 0}, static_cast<float>((cell.counter + cycle - 1) % cycle * rotationAngle));
    } else if (zRotation && cell.counter == 0) {
        transform.RotateAroundWorldAxis({0, 0, 1}, 180);
    }
}

// Rebuilds rings, history and counts from the store. All comparisons come before the first change
// to the board, so false means it is untouched and can still be dealt. The grid must already have
// its columns and rows, because the cells are indexed directly.
bool GameManagerPuzzle::RestoreSavedPosition() {
    Engine::Runtime& runtime = GetRuntime();
    const auto& level = MenuManagerPuzzleRecords::levelData;
    DecodedPosition loaded = LoadStoredPosition(runtime.Prefs());
    std::string problem = loaded.position        ? ""
                          : loaded.error.empty() ? "none is stored"
                                                 : loaded.error;
    if (loaded.position) {
        const SavedPosition& p = *loaded.position;
        const int mechanics = yRotation ? 1 : zRotation ? 0 : 2;
        if (p.numberOfColumns != numberOfColumns || p.numberOfColors != numberOfColors ||
            p.numberOfRows != numberOfRows || p.rotationAngle != rotationAngle ||
            p.mechanics != mechanics || p.ringsPerColor != static_cast<int>(rings.size()) ||
            p.levelNumber != level.difficulty || p.isHard != level.isHard ||
            ChapterIndexOf(level.chapterName) != p.chapterIndex)
            problem = "it belongs to another level";
    }
    if (!problem.empty()) {
        runtime.log.Error("Saved level dropped: " + problem + "; the level is dealt afresh.");
        // Removed so that the same unusable position is not tried again at the next start.
        ClearStoredPosition(runtime.Prefs());
        return false;
    }
    const SavedPosition& p = *loaded.position;
    Engine::Scene& scene = GetGameObject().GetScene();
    towerColor = p.towerColor;
    for (size_t c = 0; c < towerColor.size(); ++c) {
        // A negative entry stands for a tower without a colour and keeps its material as it is.
        if (towerColor[c] < 0) continue;
        if (auto* renderer = RendererOf(*towers[c]))
            renderer->GetMaterial().color = color[static_cast<size_t>(towerColor[c])];
    }
    std::vector<SelectablePuzzle*> pieces;
    for (size_t k = 0; k < p.rings.size(); ++k) {
        // The reverse of the numbering in CurrentPosition: with three source rings, ring 7 has
        // colour 7 / 3 = 2 and source 7 % 3 = 1. pieces[k] is thus saved ring k.
        const size_t colour = k / rings.size();
        Engine::GameObject& source = *rings[k % rings.size()];
        Engine::GameObject& clone = scene.Instantiate(source, source.GetTransform().Position(),
                                                      source.GetTransform().Rotation());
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
        // The ring is placed here only so that the engine works out its local position and
        // rotation for the record. The loop after this one moves it to where it stands now, so it
        // has to come second.
        PlaceRing(ring, move.from,
                  rings[static_cast<size_t>(move.ring) % rings.size()]->GetTransform().Rotation());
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
    // If the ring is gone the flight is dropped; otherwise MoveUnderWay could hold the board on a
    // flight that cannot end.
    if (ring == nullptr) {
        flightBack_ = {};
        return;
    }
    Engine::Transform& transform = ring->GetTransform();
    const FlightBack& flight = flightBack_;
    flightBack_.elapsed += GetRuntime().time.DeltaTime();
    // Capped at 1, and taken as 1 when undoSeconds is not positive, which also avoids dividing by
    // zero.
    const float t = undoSeconds > 0 ? std::min(1.0f, flightBack_.elapsed / undoSeconds) : 1.0f;
    if (t >= 1) {
        // Exactly as it stood, whatever rounding the flight gathered.
        transform.localPosition = flight.end;
        transform.localRotation = flight.endRotation;
        // `flight` refers to flightBack_ itself, so the end position and rotation have to be
        // copied out before this reset.
        flightBack_ = {};
        return;
    }
    // Eased in and out along the three legs, by length.
    const float eased = t * t * (3 - 2 * t);
    const Engine::Vec3 legs[] = {flight.start, flight.over, flight.across, flight.end};
    float lengths[3];
    float total = 0;
    for (int i = 0; i < 3; ++i) total += lengths[i] = glm::length(legs[i + 1] - legs[i]);
    // The distance flown so far over all three legs. With legs of 2, 3 and 1 and eased 0.5, along
    // is 3: the first leg uses up 2, and the ring is 1/3 of the way along the second.
    float along = eased * total;
    // Holds if no leg takes the distance, through rounding or because all the legs have no length.
    Engine::Vec3 position = flight.end;
    for (int i = 0; i < 3; ++i) {
        // Legs of zero length are passed over, as dividing by them would give no valid position.
        // This happens when both towers share a lift point.
        if (along <= lengths[i] && lengths[i] > 0) {
            position = glm::mix(legs[i], legs[i + 1], along / lengths[i]);
            break;
        }
        along -= lengths[i];
    }
    transform.localPosition = position;
    // The turn is spread over the whole flight rather than one leg, with the same easing as the
    // path.
    transform.localRotation = glm::slerp(flight.startRotation, flight.endRotation, eased);
}

}  // namespace Kelvaro
