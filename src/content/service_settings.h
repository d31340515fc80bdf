#pragma once
// The outside services' identifiers and the simulated services' behaviour,
// read from assets/services.json (docs/services.md). Every identifier is
// checked against its form when the file is read; the game does not start
// on a bad one, and the message names the setting.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Services {

struct StoreProductSetting {
    std::string id;
    std::string title;
    std::string price;
};

struct ServiceSettings {
    // Ad SDK.
    std::string adApplicationId;
    std::string rewardedVideoUnitId;  // the older offer
    std::string rewardedAdUnitId;     // the newer offer and the level-end bonus video
    // The second ad network.
    std::string videoNetworkGameId;
    // Game services.
    std::string gameServicesApplicationId;
    std::string gameServicesWebClientId;
    // The store's catalogue.
    std::vector<StoreProductSetting> products;
    // The simulated services.
    double loadSeconds = 1.5;
    double loadFailureRate = 0;
    double videoSeconds = 5;
    bool videoNetworkSupported = true;
    std::vector<std::string> accounts;

    const StoreProductSetting* FindProduct(std::string_view id) const;
};

struct ServiceSettingsResult {
    std::shared_ptr<const ServiceSettings> settings;
    std::string error;
    explicit operator bool() const { return settings != nullptr; }
};

// The fixed 11-character prefix of the ad network's identifiers.
inline constexpr std::string_view kAdIdentifierPrefix = "ca-app-pub-";

ServiceSettingsResult ParseServiceSettings(std::string_view jsonText);
ServiceSettingsResult LoadServiceSettings(const std::filesystem::path& file);
std::filesystem::path DefaultServiceSettingsFile();

// Reads the settings for the rest of the process; the app stops on the
// error it returns.
std::optional<std::string> LoadGameServiceSettings(
    const std::filesystem::path& file = DefaultServiceSettingsFile());
// The settings read by LoadGameServiceSettings (the default file if nothing
// was read yet); empty values when they could not be read.
const ServiceSettings& GameServiceSettings();
// Tests put their own.
void SetGameServiceSettings(ServiceSettings settings);

}  // namespace Services
