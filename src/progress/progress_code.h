#pragma once
// The progress code: every stored key and value as one short text, to carry
// progress to another browser or machine, or keep a copy. Versioned and
// checksummed; reading it either gives every entry or refuses it with a
// message for the player, and restoring is all or nothing.
//
//   RFP1-<base64url of the entries and a 32-bit checksum>
//
// The layout is in docs/store.md ("Progress codes").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/store.h"

namespace Kelvaro::ProgressCode {

using Entries = std::vector<Engine::PreferencesStore::Entry>;

inline constexpr int kVersion = 1;

std::string Encode(const Entries& entries);

struct Decoded {
    std::optional<Entries> entries;
    std::string error;  // for the player, when refused: a headline, '\n', a line of detail
};
// Whitespace anywhere (a code wrapped by a mail program) is ignored.
Decoded Decode(std::string_view text);

// "3000 coins, 1 chapter": what a player recognises their progress by.
// `startMoney`: what the wallet shows when no balance is stored.
std::string Summary(const Entries& entries, int startMoney);

// Makes the store hold exactly the code's entries: every entry written, and
// every other entry set to what the game reads when its key is absent (the
// wallet's start balances for money and tokens); settings the code lacks
// stay. All in the caller's frame, so one commit keeps all of it or none.
void Restore(Engine::PreferencesStore& prefs, const Entries& entries, int startMoney,
             int startTokens);

}  // namespace Kelvaro::ProgressCode
