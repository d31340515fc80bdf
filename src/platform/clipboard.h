#pragma once
// The system clipboard, for text only: the desktop's (SDL) or the
// browser's (with a paste box where reading is refused). Reading may take
// the player's action on the web, so its answer comes later, through the
// runtime's delivery queue, never inside the call.

#include <functional>
#include <optional>
#include <string>

namespace Engine {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts `text` on the clipboard; false when the system refused it.
    virtual bool SetText(const std::string& text) = 0;
    // Asks for the clipboard's text; `done` gets it, or nullopt when there is
    // none or it could not be read.
    using TextHandler = std::function<void(std::optional<std::string>)>;
    virtual void RequestText(TextHandler done) = 0;
};

// A clipboard of the process's own, for headless runs and tests.
class MemoryClipboard final : public Clipboard {
public:
    bool SetText(const std::string& value) override {
        text = value;
        return true;
    }
    void RequestText(TextHandler done) override { answer(std::move(done), text); }

    std::optional<std::string> text;
    // How an answer reaches the game; the runtime puts it on its delivery queue.
    std::function<void(TextHandler, std::optional<std::string>)> answer =
        [](TextHandler done, std::optional<std::string> value) { done(std::move(value)); };
};

}  // namespace Engine
