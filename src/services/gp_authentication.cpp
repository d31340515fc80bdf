/*
 * Drives sign-in to the game service from one button whose listener changes with the state.
 * OnStart configures and activates the platform, then makes the button sign in; once a result
 * arrives, the button signs out and in again, and the caption is refreshed.
 */
#include "services/gp_authentication.h"

#include "platform/engine/engine.h"
#include "platform/engine/fields.h"

#include <string>

void GPAuthentication::OnStart() {
    Engine::GameServicesPlatform& platform = GetRuntime().GameServices();
    const Engine::GameServicesConfiguration configuration =
        Engine::GameServicesConfigurationBuilder()
            .RequestIdToken()
            .RequestServerAuthCode(false)
            .Build();
    platform.InitializeInstance(configuration);
    platform.SetDebugLogging(true);
    platform.Activate();
    if (!m_SignIn) return;
    // Listeners add up, so the old ones are cleared first to keep one action per press. This also
    // drops any listener set elsewhere.
    m_SignIn->RemoveAllListeners();
    m_SignIn->AddListener([this] { SignInGooglePlayGames(); });
}

void GPAuthentication::SignInGooglePlayGames() {
    // The outcome is not examined: every result turns the button into
    // sign-out-and-in-again.
    GetRuntime().GameServices().Authenticate(
        Engine::SignInInteractivity::CanPromptAlways,
        Engine::OwnedBy(*this, [this](Engine::SignInStatus status) {
            // The button may be gone by the time the result arrives.
            if (!m_SignIn) return;
            m_SignIn->RemoveAllListeners();
            m_SignIn->AddListener([this] { SignoutGooglePlay(); });
            ShowStatus(status == Engine::SignInStatus::Success);
        }));
}

void GPAuthentication::ShowStatus(bool signedIn) {
    Engine::GameObject* label = m_SignIn ? m_SignIn->GetGameObject().Find("Label") : nullptr;
    Engine::Text* caption = label != nullptr ? label->GetComponent<Engine::Text>() : nullptr;
    if (caption == nullptr) return;
    const std::string name = GetRuntime().GameServices().PlayerName();
    // A signed-in player without a name gets the plain "Signed in".
    caption->text = !signedIn ? "Sign in" : name.empty() ? "Signed in" : "Signed in as " + name;
}

void GPAuthentication::SignoutGooglePlay() {
    // Signing out comes first so that the new sign-in does not simply meet the account already in
    // use.
    GetRuntime().GameServices().SignOut();
    SignInGooglePlayGames();
}

void GPAuthentication::VisitFields(Engine::FieldVisitor& visitor) { visitor("m_SignIn", m_SignIn); }
