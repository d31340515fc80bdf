#pragma once
// The desktop's clipboard through SDL. The browser's is in web_page.cpp.

#include <memory>

#include "platform/engine/engine.h"

namespace Frontend {

// Answers reach the game through the runtime's delivery queue.
std::shared_ptr<Engine::Clipboard> MakeSdlClipboard(Engine::Runtime& runtime);

}  // namespace Frontend
