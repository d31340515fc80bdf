#pragma once
// The outside pages the settings screen opens: the maker's "about" and
// privacy-policy pages and the app's page in the store. Their addresses are
// settings in assets/pages.json, checked at start-up like the chapters.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Scenes {

struct PageAddresses {
    std::string about;          // https, path "/about/"
    std::string privacyPolicy;  // https, path "/privacy/"
    std::string rate;           // the store's "/store/apps/details?id=<package>"
};

// The only hosts the game opens pages on; the engine refuses every other.
const std::vector<std::string>& PageHosts();

// The addresses, or the reason the text is refused (error empty on success).
struct PageAddressesResult {
    PageAddresses pages;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
PageAddressesResult ParsePageAddresses(std::string_view jsonText);
PageAddressesResult LoadPageAddresses(const std::filesystem::path& file);
std::filesystem::path DefaultPagesFile();

// Reads the pages for the rest of the process; the app stops on the error.
std::optional<std::string> LoadGamePages(const std::filesystem::path& file = DefaultPagesFile());
// The pages read by LoadGamePages (read from the default file if not yet).
const PageAddressesResult& GamePages();

// Lets the runtime open pages on PageHosts() only.
void AllowPageHosts(Engine::Runtime& runtime);

}  // namespace Scenes
