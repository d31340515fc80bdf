#pragma once
// The platform's game-services plugin, for player sign-in. The result of an
// authentication arrives later through the engine's delivery queue, on the
// main thread.

#include <functional>
#include <string>

namespace Engine {

struct GameServicesConfiguration {
    bool requestIdToken = false;
    bool requestServerAuthCode = false;
    bool forceRefresh = false;
};

class GameServicesConfigurationBuilder {
public:
    GameServicesConfigurationBuilder& RequestIdToken() {
        value_.requestIdToken = true;
        return *this;
    }
    // Each call overwrites forceRefresh: passing true and then false still requests the code, but
    // without the forced refresh.
    GameServicesConfigurationBuilder& RequestServerAuthCode(bool forceRefresh) {
        value_.requestServerAuthCode = true;
        value_.forceRefresh = forceRefresh;
        return *this;
    }
    // Returns a copy, so further calls on the builder leave a configuration already built
    // unchanged.
    GameServicesConfiguration Build() const { return value_; }

private:
    GameServicesConfiguration value_;
};

enum class SignInStatus {
    Success,
    UiSignInRequired,
    DeveloperError,
    NetworkError,
    InternalError,
    Canceled,
    AlreadyInProgress,
    Failed,
    NotAuthenticated,
};

enum class SignInInteractivity { CanPromptAlways, CanPromptOnce, NoPrompt };

class GameServicesPlatform {
public:
    virtual ~GameServicesPlatform() = default;
    virtual void InitializeInstance(const GameServicesConfiguration& configuration) = 0;
    virtual void SetDebugLogging(bool enabled) = 0;
    virtual void Activate() = 0;
    virtual void Authenticate(SignInInteractivity interactivity,
                              std::function<void(SignInStatus)> result) = 0;
    virtual void SignOut() = 0;
    // The signed-in player's name; empty when nobody is signed in.
    virtual std::string PlayerName() const { return {}; }
};

}  // namespace Engine
