/*
 * Puts simulated ads, store and game services under the control of driver commands. Query commands
 * copy service state into the response under their own key, with null standing for no video, sheet
 * or account. The others take one required field, turn it into a value the service understands and
 * throw CommandError if the field is unsuitable or the service refuses. Checking that a field is a
 * string is shared, while checking which words are allowed is left to the handlers.
 */
#include "engine/automation_services.h"

namespace Engine::Automation {

namespace {

// Turns an absent key into a CommandError before operator[] is reached, which on a const nlohmann
// object must not be asked for a missing key.
const Json& Required(const Json& command, const char* key) {
    if (!command.contains(key)) throw CommandError(std::string("missing \"") + key + "\"");
    return command[key];
}

// Checks only that the field is present and a string; choices is text for the error message and is
// not compared with the value. A caller must therefore test the returned word itself.
std::string Choice(const Json& command, const char* key, const std::string& choices) {
    const Json& value = Required(command, key);
    if (!value.is_string()) {
        throw CommandError(std::string("\"") + key + "\" must be one of " + choices);
    }
    return value.get<std::string>();
}

}  // namespace

void AddServiceCommands(Driver& driver, const SimulatedServices& services) {
    // The lambdas below copy these pointers and not services, so they do not depend on the
    // caller's struct outliving this call.
    const std::shared_ptr<SimulatedAds> ads = services.ads;
    const std::shared_ptr<SimulatedStore> store = services.store;
    const std::shared_ptr<SimulatedGameServices> games = services.gameServices;

    driver.AddCommand("ads", {}, [ads](const Json&, Json& response) {
        response["ads"] = {{"showing", ads->Showing() ? Json(ads->ShowingKind()) : Json(nullptr)},
                           {"secondsLeft", ads->SecondsLeft()},
                           {"scriptedLoads", ads->ScriptedLoads()}};
    });
    driver.AddCommand(
        "adload", {"outcome"},
        [ads](const Json& command, Json&) {
            const std::string outcome = Choice(command, "outcome", "\"succeed\" or \"fail\"");
            // Without this test any unknown word would count as "fail" in the comparison below.
            if (outcome != "succeed" && outcome != "fail") {
                throw CommandError("\"outcome\" must be \"succeed\" or \"fail\", not \"" + outcome + "\"");
            }
            ads->ScriptNextLoad(outcome == "succeed");
        },
        true);
    driver.AddCommand(
        "adviewer", {"action"},
        [ads](const Json& command, Json&) {
            const std::string choices = "\"watch\", \"close\", \"skip\" or \"fail\"";
            const std::string name = Choice(command, "action", choices);
            // The conversion doubles as the check of the word: an empty optional means an unknown
            // action. It comes before the question whether a video is showing, so a wrong word is
            // reported in either case.
            const std::optional<ViewerAction> action = ViewerActionNamed(name);
            if (!action) throw CommandError("\"action\" must be " + choices + ", not \"" + name + "\"");
            if (!ads->Showing()) throw CommandError("no video is showing");
            if (!ads->Act(*action)) {
                throw CommandError("\"" + name + "\" is only for the second network's videos");
            }
        },
        true);

    driver.AddCommand("store", {}, [store](const Json&, Json& response) {
        const std::optional<std::string> sheet = store->OpenSheet();
        response["store"] = {{"sheet", sheet ? Json(*sheet) : Json(nullptr)}};
    });
    driver.AddCommand(
        "purchase", {"product"},
        [store](const Json& command, Json&) {
            const Json& product = Required(command, "product");
            // Evaluation stops at the first true part, so the string reads happen only for a
            // string. An empty identifier and one of 257 bytes are both refused.
            if (!product.is_string() || product.get<std::string>().empty() ||
                product.get<std::string>().size() > 256) {
                throw CommandError("\"product\" must be a product identifier of 1 to 256 bytes");
            }
            store->Complete(product.get<std::string>());
        },
        true);
    driver.AddCommand(
        "storesheet", {"action"},
        [store](const Json& command, Json&) {
            const std::string action = Choice(command, "action", "\"buy\" or \"cancel\"");
            if (action != "buy" && action != "cancel") {
                throw CommandError("\"action\" must be \"buy\" or \"cancel\", not \"" + action + "\"");
            }
            // Decide returning false is reported as a closed sheet, so the word has to be checked
            // before this call.
            if (!store->Decide(action == "buy")) throw CommandError("the store sheet is not open");
        },
        true);

    driver.AddCommand("signin", {}, [games](const Json&, Json& response) {
        const auto& account = games->SignedInAccount();
        response["signin"] = {{"account", account ? Json(*account) : Json(nullptr)},
                              {"sheet", games->SheetOpen()},
                              {"authentications", games->Authentications()},
                              {"signOuts", games->SignOuts()}};
    });
    driver.AddCommand(
        "signinnext", {"outcome"},
        [games](const Json& command, Json&) {
            // One text serves both errors, the one for a value that is not a string and the one
            // for an unknown word. Keep it in line with the names SignInStatusNamed accepts.
            const std::string choices =
                "\"success\", \"uiSignInRequired\", \"developerError\", \"networkError\", "
                "\"internalError\", \"canceled\", \"alreadyInProgress\", \"failed\" or "
                "\"notAuthenticated\"";
            const std::string name = Choice(command, "outcome", choices);
            const std::optional<SignInStatus> status = SignInStatusNamed(name);
            if (!status) throw CommandError("\"outcome\" must be " + choices + ", not \"" + name + "\"");
            games->ScriptNextOutcome(*status);
        },
        true);
}

}  // namespace Engine::Automation
