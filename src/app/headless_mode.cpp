#include <cstdio>

#include "app/options.h"

namespace App {

// Placeholder until the automation driver exists.
int RunHeadless(const Options&) {
    std::fputs("ringfolio: headless mode is not built yet.\n", stderr);
    return 1;
}

}  // namespace App
