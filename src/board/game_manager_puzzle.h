#pragma once
// The board controller of a puzzle scene: reads the level record, deals the
// rings, and every fixed step checks for the win, refreshes which rings may
// be lifted and advances the move under way.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/saved_position.h"
#include "board/selectable_puzzle.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/components.h"
#include "platform/engine/sequence.h"

namespace Kelvaro {

class GameManagerPuzzle final : public Engine::ComponentOf<GameManagerPuzzle, Engine::Behaviour> {
public:
    static const char* KindName() { return "GameManagerPuzzle"; }
    using Grid = std::vector<std::vector<Engine::Ref<SelectablePuzzle>>>;  // [column][row]

    int numberOfRows = 3;
    int numberOfColumns = 3;
    int numberOfColors = 1;
    bool yRotation = false;  // spin levels
    bool zRotation = false;  // flip levels
    int rotationAngle = 180;
    float speedUp = 10;
    float speedMove = 10;
    float speedDrop = 10;
    float speedRotation = 10;                    // degrees per fixed step
    std::shared_ptr<Engine::Material> material;  // target markers
    std::vector<Engine::Color> color = std::vector<Engine::Color>(5);
    float posDiv = 1.7f;
    float posMinus = 0.75f;
    std::vector<int> towerColor;
    std::vector<int> colorColumn;
    std::vector<Engine::Ref<Engine::GameObject>> stars;
    std::vector<Engine::Ref<Engine::GameObject>> sprays;
    Engine::Ref<Engine::GameObject> winScreen;
    std::vector<Engine::Ref<Engine::GameObject>> towers;
    std::vector<Engine::Ref<Engine::GameObject>> positions;
    std::vector<Engine::Ref<Engine::GameObject>> rings;
    Engine::Ref<Engine::GameObject> wall;
    // The level end's count-up of the rewards, started by the win; the scene
    // sets it, since the level end reads the board and not the other way.
    std::function<void()> countUpRewards;
    std::vector<Engine::Ref<Engine::GameObject>> buttonsToHide;
    Engine::Ref<Engine::AudioSource> podnatie;
    Engine::Ref<Engine::AudioSource> kladenie;
    Engine::Ref<Engine::AudioSource> winSound;
    Engine::Ref<Engine::AudioSource> oneStar;
    Engine::Ref<Engine::AudioSource> twoStar;
    Engine::Ref<Engine::AudioSource> threeStar;
    std::vector<Engine::Ref<Engine::Animator>> animator;
    Engine::Ref<Engine::AudioSource> audioSource;
    std::vector<std::string> animState;
    Grid selectable;
    // The landing markers shown while a ring is lifted, one per tower.
    std::vector<Engine::Ref<SelectablePuzzle>> selectableT;
    Engine::Ref<SelectablePuzzle> currentSelected;
    Engine::Ref<SelectablePuzzle> currentSelectedT;
    // During a lift, the 1-based slot a ring would land in on each tower.
    std::vector<int> column;
    // The lifted ring's cell, {column, row}: emptied when it is carried off.
    std::vector<int> fi = std::vector<int>(2);
    std::vector<bool> colorCheck;
    bool isSthUp = false;
    bool isRowOk = false;
    int starCounter = 0;
    int numberOfStars = 0;

    // Completed moves to another tower (a ring put back where it was is no
    // move); undo takes one back.
    int moveCount = 0;
    // The seed the rings were dealt from: a challenge's, or one drawn from
    // the random source, which then restarts from it, so the seed alone
    // gives the same deal again.
    std::uint32_t dealSeed = 0;
    // The completed moves still standing (undo takes them back), as
    // from-tower, to-tower pairs.
    std::vector<std::pair<int, int>> MovesMade() const;

    // The fewest moves to three stars from the deal, once the hint's search
    // knows it (-1 before); kept with the saved position.
    int optimum = -1;
    // The board was laid out from the saved position instead of dealt.
    bool resumed = false;

    // The position as it stands between moves, and what the store keeps of
    // it after every landing and undo.
    SavedPosition CurrentPosition() const;

    void OnStart() override;
    void OnFixedStep() override;

    // A ring is lifted, travelling or being lowered, or flying back after an undo.
    bool MoveUnderWay() const {
        return isSthUp || static_cast<bool>(currentSelected) || static_cast<bool>(flightBack_.ring);
    }
    bool CanUndo() const { return !history_.empty() && !MoveUnderWay() && !isRowOk; }
    // Puts the ring of the last completed move back exactly as it stood
    // before it: cell, row, column and orientation counter at once; the
    // ring flies back over the towers for `undoSeconds` of fixed steps and
    // ends on exactly the position and rotation it had.
    void Undo();
    float undoSeconds = 0.3f;

    // Moves column `c`'s tower, its lift point and the rings on it by
    // `offset` (world space), the way back of its taken-back moves too, so
    // the board can be laid out anew for the screen's shape. Only between
    // moves: false, and nothing moved, while a move is under way.
    bool ShiftColumn(int c, const Engine::Vec3& offset);

    void RandomStarsGenerator(int index);
    void RandomGeneration(Engine::GameObject& rings, const Engine::Color& color, int colorNumber);

    void VictoryCondition();
    void RingCheck();
    void RingSelector(Grid& selectable);
    void WinScreen();
    Engine::Sequence PlayWinSounds();

    // Whether turning `speed` degrees per step from `start` meets every
    // turning target of a whole cycle of moves, in this board's mode.
    bool TurningMeetsTargets(const Engine::Quat& start, float speed) const;

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    bool LevelFits();
    void GuardTurningSpeed();
    bool SimulateTurning(const Engine::Quat& start, float speed) const;
    bool IsHome(const SelectablePuzzle& ring) const;
    void ApplyTowerLayout(int columns);
    bool RestoreSavedPosition();
    void PlaceRing(SelectablePuzzle& ring, const SavedPosition::Cell& cell,
                   const Engine::Quat& dealt) const;
    void SavePosition();

    float turned_ = 0;  // degrees turned in the current move

    // How a ring and the board stood before a move, to take it back.
    struct MoveRecord {
        Engine::Ref<SelectablePuzzle> ring;
        int column = 0;
        int toColumn = 0;
        int row = 0;
        int counter = 0;
        float speed = 0;
        Engine::Vec3 localPosition{0};
        Engine::Quat localRotation{1, 0, 0, 0};
        std::vector<int> fi;  // the board's `fi` before the move
        int liftPlays = 0;
        int dropPlays = 0;
    };
    MoveRecord RecordOf(SelectablePuzzle& ring) const;

    // The ring of a move taken back on its way: up above the tower it
    // stands on, across, and down into its old slot, turning back as it goes.
    struct FlightBack {
        Engine::Ref<SelectablePuzzle> ring;
        Engine::Vec3 start{0}, over{0}, across{0}, end{0};  // in the ring's parent's space
        Engine::Quat startRotation{1, 0, 0, 0}, endRotation{1, 0, 0, 0};
        float elapsed = 0;
    };
    FlightBack flightBack_;
    void FlyBack();
    std::vector<MoveRecord> history_;
    MoveRecord lifted_;  // the move under way
    // The lift and drop sounds' play counts at rest after the last move.
    int liftPlaysAtRest_ = 0;
    int dropPlaysAtRest_ = 0;
};

}  // namespace Kelvaro
