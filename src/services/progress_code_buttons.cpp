/*
 * Moves the player's progress in and out as a clipboard code. Copying encodes the store's entries;
 * restoring decodes the clipboard's text, parks the entries in pending_ and asks, and Yes alone
 * writes them to the store. The dialog serves both the question and a refusal, and hasPending_
 * tells whether there is anything for Yes to restore.
 */
#include "services/progress_code_buttons.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

namespace {

constexpr int kBootScene = 0;

}  // namespace

void ProgressCodeButtons::CopyCode() {
    Engine::Runtime& runtime = GetRuntime();
    const bool copied =
        runtime.GetClipboard().SetText(ProgressCode::Encode(runtime.Prefs().Entries()));
    if (notice) notice->text = copied ? "Progress code copied." : "The clipboard refused the code.";
}

void ProgressCodeButtons::RestoreFromCode() {
    if (notice) notice->text = "";
    // The clipboard answers through a callback, and the component may be destroyed by then; the
    // Ref lets the lambda check before it calls.
    Engine::Ref<ProgressCodeButtons> self = this;
    GetRuntime().GetClipboard().RequestText([self](std::optional<std::string> text) {
        if (self) self->HandleCode(text);
    });
}

void ProgressCodeButtons::HandleCode(const std::optional<std::string>& text) {
    // No text at all is decoded as an empty string, so it takes the same path as any other text.
    ProgressCode::Decoded decoded = ProgressCode::Decode(text.value_or(""));
    if (!decoded.entries) {
        pending_.clear();
        hasPending_ = false;
        // The first line of the error becomes the headline and the rest the detail: "A\nB" gives
        // "A" and "B". Without a line break the whole error is the headline.
        const size_t line = decoded.error.find('\n');
        Ask(decoded.error.substr(0, line),
            line == std::string::npos ? "" : decoded.error.substr(line + 1), false);
        return;
    }
    pending_ = std::move(*decoded.entries);
    hasPending_ = true;
    const std::string now = ProgressCode::Summary(GetRuntime().Prefs().Entries(), startMoney);
    Ask("Replace " + now + " with " + ProgressCode::Summary(pending_, startMoney) + "?", "", true);
}

void ProgressCodeButtons::Yes() {
    // Without a decoded code waiting, Yes just closes the dialog and the store stays as it is.
    if (!hasPending_) return CloseDialog();
    Engine::Runtime& runtime = GetRuntime();
    // Every write in this frame: the commit keeps the whole code or none of it.
    ProgressCode::Restore(runtime.Prefs(), pending_, startMoney, startTokens);
    pending_.clear();
    // Also resets hasPending_, so another press of Yes while the scene loads cannot restore again.
    CloseDialog();
    // Everything on screen read the old values: start again from the boot scene.
    if (loadingScreen) loadingScreen->SetActive(true);
    runtime.LoadSceneAsync(kBootScene);
}

void ProgressCodeButtons::CloseDialog() {
    pending_.clear();
    hasPending_ = false;
    if (dialog) dialog->SetActive(false);
}

void ProgressCodeButtons::Ask(const std::string& headline, const std::string& detail,
                              bool question) {
    // The texts and buttons are set before the dialog is shown. A question offers Yes and No, a
    // refusal just OK.
    if (dialogText) dialogText->text = headline;
    if (dialogDetail) dialogDetail->text = detail;
    if (yesButton) yesButton->SetActive(question);
    if (noButton) noButton->SetActive(question);
    if (okButton) okButton->SetActive(!question);
    if (dialog) dialog->SetActive(true);
}

void ProgressCodeButtons::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("notice", notice);
    visitor("dialog", dialog);
    visitor("dialogText", dialogText);
    visitor("dialogDetail", dialogDetail);
    visitor("yesButton", yesButton);
    visitor("noButton", noButton);
    visitor("okButton", okButton);
    visitor("loadingScreen", loadingScreen);
    visitor("startMoney", startMoney);
    visitor("startTokens", startTokens);
}

}  // namespace Kelvaro
