#pragma once
// The settings screen's progress code rows: "Copy progress code" puts every
// stored key on the clipboard as a code; "Restore from a code" reads one,
// says what it would replace with what and restores only on Yes. A code
// that is refused (damaged, foreign, newer, empty) says why and changes
// nothing.

#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"
#include "progress/progress_code.h"

namespace Kelvaro {

class ProgressCodeButtons final
    : public Engine::ComponentOf<ProgressCodeButtons, Engine::Behaviour> {
public:
    static const char* KindName() { return "ProgressCodeButtons"; }

    Engine::Ref<Engine::Text> notice;           // under the rows: "Progress code copied."
    Engine::Ref<Engine::GameObject> dialog;     // the question or the refusal, over the screen
    Engine::Ref<Engine::Text> dialogText;       // the headline
    Engine::Ref<Engine::Text> dialogDetail;     // the line under it
    Engine::Ref<Engine::GameObject> yesButton;  // restore
    Engine::Ref<Engine::GameObject> noButton;   // keep what is there
    Engine::Ref<Engine::GameObject> okButton;   // after a refusal
    Engine::Ref<Engine::GameObject> loadingScreen;
    int startMoney = 3000;
    int startTokens = 1;

    void CopyCode();
    void RestoreFromCode();
    // With the clipboard's text (or none): the question, or the refusal.
    void HandleCode(const std::optional<std::string>& text);
    void Yes();
    void CloseDialog();

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void Ask(const std::string& headline, const std::string& detail, bool question);
    ProgressCode::Entries pending_;
    bool hasPending_ = false;
};

}  // namespace Kelvaro
