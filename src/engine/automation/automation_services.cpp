/*
 * Registers the driver commands through which a session inspects and steers simulated ads, a
 * simulated store and simulated game services. A command either fills a section of the response
 * from the service's state, or reads a field, checks it and hands it to the service. A field or a
 * service state that does not fit ends the command with a CommandError. The handlers hold
 * shared_ptr copies, so the services stay alive as long as the handlers do.
 */
#include "engine/automation/automation_services.h"

#include <initializer_list>
#include <string_view>

namespace Engine::Automation {

namespace {

// The presence check has to come first, because operator[] on a const nlohmann object requires the
// key to exist. The reference points into command and is good only as long as command is.
const Json& Required(const Json& command, const char* key) {
    if (!command.contains(key)) throw CommandError(std::string("missing \"") + key + "\"");
    return command[key];
}

// A string field that must be one of names; an error lists them all.
std::string Choice(const Json& command, const char* key,
                   std::initializer_list<std::string_view> names) {
    // Built before the field is looked at, since both errors below quote it: the names succeed and
    // fail become "succeed" or "fail".
    std::string choices;
    size_t listed = 0;
    for (const std::string_view name : names) {
        // The last name is the one for which listed + 1 equals the count. With three names the
        // separators are a comma at listed 1 and " or " at listed 2.
        if (listed > 0) choices += listed + 1 == names.size() ? " or " : ", ";
        // Appended piece by piece: GCC 12 misreads "literal" + string as an
        // overlapping copy (-Wrestrict) once this is inlined.
        choices += '"';
        choices += name;
        choices += '"';
        ++listed;
    }
    const Json& value = Required(command, key);
    // Reading a number or null as a string would throw the JSON library's own type error instead
    // of a CommandError naming the field.
    if (!value.is_string()) {
        throw CommandError(std::string("\"") + key + "\" must be one of " + choices);
    }
    const std::string chosen = value.get<std::string>();
    // The match is exact, including case, so a caller can rely on getting one of its own names
    // back.
    for (const std::string_view name : names) {
        if (chosen == name) return chosen;
    }
    throw CommandError(std::string("\"") + key + "\" must be " + choices + ", not \"" + chosen +
                       "\"");
}

}  // namespace

void AddServiceCommands(Driver& driver, const SimulatedServices& services) {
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
            // Any other word has already thrown, so a false comparison here means "fail".
            ads->ScriptNextLoad(Choice(command, "outcome", {"succeed", "fail"}) == "succeed");
        },
        true);
    driver.AddCommand(
        "adviewer", {"action"},
        [ads](const Json& command, Json&) {
            const std::string name = Choice(command, "action", {"watch", "close", "skip", "fail"});
            // Checked after the name, so a misspelled action is reported as such even while no
            // video is showing.
            if (!ads->Showing()) throw CommandError("no video is showing");
            // A name added to the list above must also be known to ViewerActionNamed, because
            // value() throws std::bad_optional_access on an empty result.
            if (!ads->Act(ViewerActionNamed(name).value())) {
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
            // The type test must stay first: it stops the later get calls from running on a value
            // that is not a string. The size counts bytes, so 256 passes and 257 is refused.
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
            const bool buy = Choice(command, "action", {"buy", "cancel"}) == "buy";
            if (!store->Decide(buy)) throw CommandError("the store sheet is not open");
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
            const std::string name = Choice(
                command, "outcome",
                {"success", "uiSignInRequired", "developerError", "networkError", "internalError",
                 "canceled", "alreadyInProgress", "failed", "notAuthenticated"});
            // As with the viewer actions, the names listed above and those SignInStatusNamed knows
            // have to stay in step.
            games->ScriptNextOutcome(SignInStatusNamed(name).value());
        },
        true);
}

}  // namespace Engine::Automation
