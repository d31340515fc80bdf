#include "content/game_content.h"

namespace Content {

GameContent& TheGameContent() {
    static GameContent content;
    return content;
}

std::optional<std::string> LoadGameContent() {
    for (auto load :
         {+[] { return Scenes::LoadGameContent(); }, +[] { return Scenes::LoadGamePages(); },
          +[] { return Scenes::LoadGameMusic(); },
          +[] { return Services::LoadGameServiceSettings(); }}) {
        if (auto error = load()) return error;
    }
    return std::nullopt;
}

}  // namespace Content
