#pragma once
// What a level panel carries, and the two read-only data assets a level is
// made from: its board size (by level number) and its art (by picture index).

#include <memory>
#include <string>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"

namespace Kelvaro {

// One step of a chapter's difficulty progression, picked by level number.
class DifficultyLevel final : public Engine::AssetOf<DifficultyLevel> {
public:
    static const char* KindName() { return "DifficultyLevel"; }
    int numberOfColors = 0;
    int numberOfColumns = 0;
    float moneyCoef = 0;
};

// The art of one level picture, picked by picture index.
class LevelAttributes final : public Engine::AssetOf<LevelAttributes> {
public:
    static const char* KindName() { return "LevelAttributes"; }
    std::shared_ptr<Engine::Material> ringMaterial;
    std::shared_ptr<Engine::Material> ringPicture;
    std::shared_ptr<Engine::Texture> wallPicture;
};

class LevelAttachments final : public Engine::ComponentOf<LevelAttachments, Engine::Behaviour> {
public:
    static const char* KindName() { return "LevelAttachments"; }

    bool isUnlocked = false;
    std::shared_ptr<DifficultyLevel> difficultyLevel;  // none on locked panels
    std::shared_ptr<LevelAttributes> levelAttributes;  // none on locked panels
    std::shared_ptr<Engine::Texture> wallImage;
    int difficulty = -1;  // the level number; -1 on locked panels
    std::string chapterName;

    void VisitFields(Engine::FieldVisitor& visitor) override {
        visitor("isUnlocked", isUnlocked);
        visitor("difficultyLevel", difficultyLevel);
        visitor("levelAttributes", levelAttributes);
        visitor("wallImage", wallImage);
        visitor("difficulty", difficulty);
        visitor("chapterName", chapterName);
    }
};

}  // namespace Kelvaro
