#pragma once
// The outside pages the settings screen opens: the maker's "about" and
// privacy-policy pages and the app's page in the store. Their addresses are
// settings in assets/pages.json, checked at start-up like the chapters. The
// about and privacy pages may be ones the game ships ("about/" and
// "privacy/": an index.html in that content folder, installed beside the
// content and, on the web, served beside the page).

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
    std::string about;          // https, path "/about/"; or "about/", the shipped page
    std::string privacyPolicy;  // https, path "/privacy/"; or "privacy/", the shipped page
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

// Where a page setting opens: an https address as it stands; a shipped page
// as a file address in the content folder, or on the web as the address of
// the copy beside the page (relative to it).
std::string PageLocation(const std::string& setting);

// Lets the runtime open pages on PageHosts() and the shipped pages of
// GamePages() only.
void AllowPageHosts(Engine::Runtime& runtime);

}  // namespace Scenes
