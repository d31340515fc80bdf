#include "content/service_settings.h"

#include <cctype>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/content_dir.h"
#include "content/content_file.h"
#include "content/game_content.h"

namespace Services {

namespace {

using Json = nlohmann::ordered_json;

struct BadSetting {
    std::string message;
};

bool Digits(std::string_view text, size_t from, size_t count) {
    if (text.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// prefix, 16-digit publisher number, separator, 10-digit number: 38 characters.
bool AdIdentifier(std::string_view text, char separator) {
    const size_t p = kAdIdentifierPrefix.size();
    return text.size() == 38 && text.substr(0, p) == kAdIdentifierPrefix && Digits(text, p, 16) &&
           text[p + 16] == separator && Digits(text, p + 17, 10);
}

bool WebClientId(std::string_view text) {
    if (text.size() != 72) return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

const Json& Member(const Json& object, const std::string& path, const std::string& key) {
    auto found = object.find(key);
    if (found == object.end()) throw BadSetting{path + key + " is missing"};
    return *found;
}

void Known(const Json& object, const std::string& path, std::set<std::string> keys) {
    if (!object.is_object())
        throw BadSetting{path.substr(0, path.size() - 1) + " must be an object"};
    for (const auto& [key, value] : object.items()) {
        if (keys.count(key) == 0) throw BadSetting{"unknown setting " + path + key};
    }
}

std::string Text(const Json& object, const std::string& path, const std::string& key) {
    const Json& value = Member(object, path, key);
    if (!value.is_string()) throw BadSetting{path + key + " must be text"};
    return value.get<std::string>();
}

double Number(const Json& object, const std::string& path, const std::string& key, double low,
              double high, double fallback) {
    auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (!found->is_number() || found->get<double>() < low || found->get<double>() > high) {
        char range[96];
        std::snprintf(range, sizeof range, " must be a number from %g to %g", low, high);
        throw BadSetting{path + key + range};
    }
    return found->get<double>();
}

void Check(bool ok, const std::string& setting, const std::string& form, const std::string& value) {
    if (!ok) throw BadSetting{setting + " must be " + form + ", not \"" + value + "\""};
}

ServiceSettings Parse(const Json& root) {
    ServiceSettings settings;
    Known(root, "", {"ads", "gameServices", "store", "simulated"});

    const Json& ads = Member(root, "", "ads");
    Known(ads, "ads.",
          {"applicationId", "rewardedVideoUnitId", "rewardedAdUnitId", "videoNetworkGameId"});
    const std::string prefix = "\"" + std::string(kAdIdentifierPrefix) + "\"";
    settings.adApplicationId = Text(ads, "ads.", "applicationId");
    Check(AdIdentifier(settings.adApplicationId, '~'), "ads.applicationId",
          "38 characters: " + prefix +
              ", a 16-digit publisher number, \"~\" and a 10-digit application number",
          settings.adApplicationId);
    for (auto [key, field] : {std::pair{"rewardedVideoUnitId", &settings.rewardedVideoUnitId},
                              std::pair{"rewardedAdUnitId", &settings.rewardedAdUnitId}}) {
        *field = Text(ads, "ads.", key);
        Check(AdIdentifier(*field, '/'), std::string("ads.") + key,
              "38 characters: " + prefix +
                  ", a 16-digit publisher number, \"/\" and a 10-digit unit number",
              *field);
    }
    settings.videoNetworkGameId = Text(ads, "ads.", "videoNetworkGameId");
    Check(settings.videoNetworkGameId.size() == 7 && Digits(settings.videoNetworkGameId, 0, 7),
          "ads.videoNetworkGameId", "a 7-digit number in text form", settings.videoNetworkGameId);

    const Json& games = Member(root, "", "gameServices");
    Known(games, "gameServices.", {"applicationId", "webClientId"});
    settings.gameServicesApplicationId = Text(games, "gameServices.", "applicationId");
    Check(settings.gameServicesApplicationId.size() == 12 &&
              Digits(settings.gameServicesApplicationId, 0, 12),
          "gameServices.applicationId", "12 decimal digits", settings.gameServicesApplicationId);
    settings.gameServicesWebClientId = Text(games, "gameServices.", "webClientId");
    Check(WebClientId(settings.gameServicesWebClientId), "gameServices.webClientId",
          "72 characters of letters, digits, '.', '-' and '_'", settings.gameServicesWebClientId);

    const Json& store = Member(root, "", "store");
    Known(store, "store.", {"products"});
    const Json& products = Member(store, "store.", "products");
    if (!products.is_array()) throw BadSetting{"store.products must be a list"};
    for (size_t i = 0; i < products.size(); ++i) {
        const std::string path = "store.products[" + std::to_string(i) + "].";
        Known(products[i], path, {"id", "title", "price"});
        StoreProductSetting product{Text(products[i], path, "id"), Text(products[i], path, "title"),
                                    Text(products[i], path, "price")};
        for (const auto& [key, value] :
             {std::pair{"id", product.id}, std::pair{"title", product.title},
              std::pair{"price", product.price}}) {
            if (value.empty()) throw BadSetting{path + key + " is empty"};
        }
        if (settings.FindProduct(product.id) != nullptr) {
            throw BadSetting{path + "id \"" + product.id + "\" is listed twice"};
        }
        settings.products.push_back(std::move(product));
    }

    if (auto found = root.find("simulated"); found != root.end()) {
        const Json& simulated = *found;
        Known(simulated, "simulated.",
              {"loadSeconds", "loadFailureRate", "videoSeconds", "videoNetworkSupported",
               "accounts"});
        settings.loadSeconds =
            Number(simulated, "simulated.", "loadSeconds", 0, 60, settings.loadSeconds);
        settings.loadFailureRate =
            Number(simulated, "simulated.", "loadFailureRate", 0, 1, settings.loadFailureRate);
        settings.videoSeconds =
            Number(simulated, "simulated.", "videoSeconds", 0, 120, settings.videoSeconds);
        if (auto supported = simulated.find("videoNetworkSupported");
            supported != simulated.end()) {
            if (!supported->is_boolean()) {
                throw BadSetting{"simulated.videoNetworkSupported must be true or false"};
            }
            settings.videoNetworkSupported = supported->get<bool>();
        }
        if (auto accounts = simulated.find("accounts"); accounts != simulated.end()) {
            if (!accounts->is_array() || accounts->size() > 4) {
                throw BadSetting{"simulated.accounts must be a list of up to 4 names"};
            }
            for (const Json& account : *accounts) {
                if (!account.is_string() || account.get<std::string>().empty()) {
                    throw BadSetting{"simulated.accounts must hold non-empty names"};
                }
                settings.accounts.push_back(account.get<std::string>());
            }
        }
    }
    return settings;
}

}  // namespace

const StoreProductSetting* ServiceSettings::FindProduct(std::string_view id) const {
    for (const StoreProductSetting& product : products)
        if (product.id == id) return &product;
    return nullptr;
}

ServiceSettingsResult ParseServiceSettings(std::string_view jsonText) {
    ServiceSettingsResult result;
    Json root;
    if (std::string problem; !Content::ParseJson(jsonText, root, problem)) {
        result.error = "not valid JSON";
        return result;
    }
    try {
        result.settings = std::make_shared<const ServiceSettings>(Parse(root));
    } catch (const BadSetting& bad) {
        result.error = bad.message;
    }
    return result;
}

ServiceSettingsResult LoadServiceSettings(const std::filesystem::path& file) {
    return Content::LoadContentFile(file, "service settings", ParseServiceSettings);
}

std::filesystem::path DefaultServiceSettingsFile() { return Engine::ContentFile("services.json"); }

std::optional<std::string> LoadGameServiceSettings(const std::filesystem::path& file) {
    Content::TheGameContent().services = LoadServiceSettings(file);
    if (*Content::TheGameContent().services) return std::nullopt;
    return Content::TheGameContent().services->error;
}

const ServiceSettings& GameServiceSettings() {
    static const ServiceSettings empty;
    if (!Content::TheGameContent().services) LoadGameServiceSettings();
    return *Content::TheGameContent().services ? *Content::TheGameContent().services->settings
                                               : empty;
}

void SetGameServiceSettings(ServiceSettings settings) {
    ServiceSettingsResult result;
    result.settings = std::make_shared<const ServiceSettings>(std::move(settings));
    Content::TheGameContent().services = std::move(result);
}

}  // namespace Services
