#pragma once
// Where the game's read-only content lives (chapters.json, pictures, sound).
// Never a source path: an installed or moved game finds its content next to
// itself, so the lookup starts from the running executable.

#include <filesystem>
#include <functional>
#include <string_view>

namespace Engine {

// The first folder holding chapters.json among: $RINGFOLIO_CONTENT_DIR,
// a folder set with SetContentDirectory, <executable>/../share/ringfolio,
// then <dir>/ringfolio for each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share). Empty when none does.
std::filesystem::path ContentDirectory();

// A file inside the content folder; a relative path of its own when no
// content folder was found, so the caller's open fails with that name.
std::filesystem::path ContentFile(std::string_view relative);

// For front ends whose content sits at a fixed place (the web build's
// preloaded files). Takes precedence over everything but the variable.
void SetContentDirectory(const std::filesystem::path& dir);

// Every folder that was looked in, in order, for a message on failure.
std::string ContentSearchPath();

// Whether some content files are still on their way (the web page fetches
// the level pictures and the tutorial's pages after its first menu frame;
// until then only their headers are there). A front end that fetches late
// says how to tell; otherwise everything is there from the start.
void SetContentArrival(std::function<bool()> stillArriving);
bool ContentStillArriving();

}  // namespace Engine
