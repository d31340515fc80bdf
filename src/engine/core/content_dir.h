#pragma once
// Where the game's read-only content lives (chapters.json, pictures, sound).
// Never a source path: an installed or moved game finds its content next to
// itself, so the lookup starts from the running executable.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/assets.h"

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

// Whether the picture at `path` is still on its way (the web page fetches
// the level pictures and the tutorial's pages after its first menu frame,
// as files only its browser decodes; until then only their PNG headers are
// in place), and its pixels once they are here. A front end that fetches
// late says how to tell and hands the pixels over; otherwise everything is
// there from the start, read from the files.
using ArrivedPicture = std::function<bool(const std::string& path, Texture& into)>;
void SetContentArrival(std::function<bool(const std::string& path)> stillArriving,
                       ArrivedPicture takeArrived);
bool ContentStillArriving(const std::string& path);
// Fills `into` with the arrived pixels of the picture at `path`; false when
// the front end has none for it (read the file instead).
bool TakeArrivedPicture(const std::string& path, Texture& into);

}  // namespace Engine
