/*
 * Writes text to the desktop clipboard through SDL, logging a failure, and answers each read
 * through the runtime's delivery queue instead of calling the handler directly.
 */
#include "frontend/sdl_clipboard.h"

#include <SDL.h>

namespace Frontend {

namespace {

class SdlClipboard final : public Engine::Clipboard {
public:
    explicit SdlClipboard(Engine::Runtime& runtime) : runtime_(runtime) {}

    bool SetText(const std::string& text) override {
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        runtime_.log.Error(std::string("Clipboard: ") + SDL_GetError());
        return false;
    }

    void RequestText(TextHandler done) override {
        // Stays without a value when SDL reports no text; the handler is still called.
        std::optional<std::string> text;
        if (SDL_HasClipboardText() == SDL_TRUE) {
            if (char* value = SDL_GetClipboardText()) {
                text = value;
                // SDL allocated this string, so SDL's own free must release it.
                SDL_free(value);
            }
        }
        runtime_.Deliveries().Post(
            [done = std::move(done), text = std::move(text)] { done(text); });
    }

private:
    Engine::Runtime& runtime_;
};

}  // namespace

std::shared_ptr<Engine::Clipboard> MakeSdlClipboard(Engine::Runtime& runtime) {
    return std::make_shared<SdlClipboard>(runtime);
}

}  // namespace Frontend
