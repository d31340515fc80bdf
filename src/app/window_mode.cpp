#include <cstdio>

#include "app/options.h"

namespace App {

// Placeholder until the front end exists.
int RunWindow(const Options&) {
    std::fputs("ringfolio: the window front end is not built yet; try --headless.\n", stderr);
    return 1;
}

}  // namespace App
