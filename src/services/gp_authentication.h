#pragma once
// Sign-in to the platform's game service through one button: the first tap
// signs in; after any result the button signs out and straight back in, so
// the player can switch accounts. Its caption says who is signed in.

#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

class GPAuthentication final : public Engine::ComponentOf<GPAuthentication, Engine::Behaviour> {
public:
    static const char* KindName() { return "GPAuthentication"; }

    Engine::Ref<Engine::Button> m_SignIn;

    void OnStart() override;
    void SignInGooglePlayGames();
    void SignoutGooglePlay();
    // The button's caption: "Signed in as" the player once signed in, else "Sign in".
    void ShowStatus(bool signedIn);

    void VisitFields(Engine::FieldVisitor& visitor) override;
};
