#include "progress/level_finish.h"

namespace Kelvaro {

void LevelFinish::AddMoneyAndTokens() {}

}  // namespace Kelvaro
