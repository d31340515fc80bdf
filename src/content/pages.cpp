#include "content/pages.h"

#include <nlohmann/json.hpp>

#include "engine/core/content_dir.h"
#include "platform/engine/engine.h"
#include "content/content_file.h"
#include "content/game_content.h"

namespace Scenes {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kShippedPageFile = "index.html";

#ifndef __EMSCRIPTEN__
// A file address: every byte but unreserved ones and '/' percent-encoded.
std::string FileAddress(const std::filesystem::path& file) {
    static const char* const hex = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : file.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += hex[c >> 4];
            address += hex[c & 15];
        }
    }
    return address;
}
#endif

struct Address {
    std::string host;
    std::string path;
    bool hasRest = false;  // a query, fragment, port or user part
};

// "https://host/path" split up; nullopt for anything else.
std::optional<Address> SplitHttps(const std::string& text) {
    const std::string scheme = "https://";
    if (text.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    Address address;
    const size_t hostEnd = text.find_first_of("/?#:@", scheme.size());
    address.host = text.substr(scheme.size(),
                               hostEnd == std::string::npos ? hostEnd : hostEnd - scheme.size());
    if (address.host.empty()) return std::nullopt;
    for (char c : address.host) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!fits) return std::nullopt;  // also upper case: hosts are compared as written
    }
    if (hostEnd == std::string::npos) return address;
    if (text[hostEnd] != '/') {
        address.hasRest = true;
        return address;
    }
    const size_t pathEnd = text.find_first_of("?#", hostEnd);
    address.path = text.substr(hostEnd, pathEnd == std::string::npos ? pathEnd : pathEnd - hostEnd);
    address.hasRest = pathEnd != std::string::npos;
    return address;
}

bool IsAllowedHost(const std::string& host) {
    for (const std::string& allowed : PageHosts()) {
        if (host == allowed) return true;
    }
    return false;
}

// A store package name: dot-separated words of letters, digits and '_',
// each starting with a letter, so it cannot change the address around it.
bool IsPackageIdentifier(const std::string& text) {
    if (text.empty() || text.size() > 200) return false;
    bool wordStart = true;
    int words = 1;
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (wordStart) return false;
            wordStart = true;
            ++words;
            continue;
        }
        if (wordStart ? !letter : !(letter || digit || c == '_')) return false;
        wordStart = false;
    }
    return !wordStart && words >= 2;
}

// "about/" for "/about/": the page the game ships under that content folder.
bool IsShippedPage(const std::string& text, const char* path) { return "/" + text == path; }

std::string CheckPage(const std::string& name, const std::string& text, const char* path,
                      bool mayShip) {
    if (mayShip && IsShippedPage(text, path)) return {};
    const auto address = SplitHttps(text);
    if (!address) {
        return "\"" + name + "\" must be an https address with a lower-case host" +
               (mayShip ? std::string(" or \"") + (path + 1) + "\" for the page the game ships"
                        : "") +
               ", not \"" + text + "\"";
    }
    if (!IsAllowedHost(address->host)) {
        return "\"" + name + "\" names the host \"" + address->host +
               "\", which is not one the game opens pages on";
    }
    if (address->path != path || address->hasRest) {
        return "\"" + name + "\" must have the path \"" + path + "\" and nothing after it, not \"" +
               text + "\"";
    }
    return {};
}

}  // namespace

const std::vector<std::string>& PageHosts() {
    static const std::vector<std::string> hosts{"ringfolio.example", "play.google.com"};
    return hosts;
}

PageAddressesResult ParsePageAddresses(std::string_view jsonText) {
    PageAddressesResult result;
    Json json;
    if (std::string problem; !Content::ParseJson(jsonText, json, problem)) {
        result.error = "is not valid JSON: " + problem;
        return result;
    }
    if (!json.is_object()) {
        result.error = "must be a JSON object";
        return result;
    }
    const char* const keys[] = {"about", "privacyPolicy", "store", "packageId"};
    for (const auto& [key, value] : json.items()) {
        bool known = false;
        for (const char* each : keys) known = known || key == each;
        if (!known) {
            result.error = "has an unknown entry \"" + key + "\"";
            return result;
        }
    }
    std::string text[4];
    for (int i = 0; i < 4; ++i) {
        auto found = json.find(keys[i]);
        if (found == json.end() || !found->is_string()) {
            result.error = std::string("needs \"") + keys[i] + "\" as a string";
            return result;
        }
        text[i] = found->get<std::string>();
    }
    for (auto [index, path] :
         {std::pair{0, "/about/"}, {1, "/privacy/"}, {2, "/store/apps/details"}}) {
        result.error = CheckPage(keys[index], text[index], path, index < 2);
        if (!result.error.empty()) return result;
    }
    if (!IsPackageIdentifier(text[3])) {
        result.error = "\"packageId\" must be a package name such as org.example.game, not \"" +
                       text[3] + "\"";
        return result;
    }
    result.pages = {text[0], text[1], text[2] + "?id=" + text[3]};
    return result;
}

PageAddressesResult LoadPageAddresses(const std::filesystem::path& file) {
    PageAddressesResult result =
        Content::LoadContentFile(file, "page settings", ParsePageAddresses);
    // A shipped page must be there: the button would open nothing.
    for (const std::string* page : {&result.pages.about, &result.pages.privacyPolicy}) {
        if (!result || page->rfind("https://", 0) == 0) continue;
        const std::filesystem::path shipped = file.parent_path() / (*page + kShippedPageFile);
        if (!std::filesystem::is_regular_file(shipped)) {
            result.error = "bad page settings in " + file.string() + ": the page " +
                           shipped.string() + " is missing";
        }
    }
    return result;
}

std::filesystem::path DefaultPagesFile() { return Engine::ContentFile("pages.json"); }

std::optional<std::string> LoadGamePages(const std::filesystem::path& file) {
    Content::TheGameContent().pages = LoadPageAddresses(file);
    if (*Content::TheGameContent().pages) return std::nullopt;
    return Content::TheGameContent().pages->error;
}

const PageAddressesResult& GamePages() {
    if (!Content::TheGameContent().pages) LoadGamePages();
    return *Content::TheGameContent().pages;
}

std::string PageLocation(const std::string& setting) {
    if (setting.rfind("https://", 0) == 0) return setting;
#ifdef __EMSCRIPTEN__
    return setting + kShippedPageFile;
#else
    return FileAddress(std::filesystem::absolute(Engine::ContentFile(setting + kShippedPageFile))
                           .lexically_normal());
#endif
}

void AllowPageHosts(Engine::Runtime& runtime) {
    runtime.allowedHosts = PageHosts();
    runtime.allowedPages.clear();
    const PageAddressesResult& pages = GamePages();
    if (!pages) return;
    for (const std::string* page : {&pages.pages.about, &pages.pages.privacyPolicy}) {
        if (page->rfind("https://", 0) != 0) runtime.allowedPages.push_back(PageLocation(*page));
    }
}

}  // namespace Scenes
