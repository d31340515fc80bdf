/*
 * Boots into the menu scene with a single asynchronous load.
 */
#include "menu/loading_on_start.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

void LoadingOnStart::OnStart() { GetRuntime().LoadSceneAsync(kMenuScene); }

}  // namespace Kelvaro
