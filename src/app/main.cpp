// ringfolio: starts the game.
#include <cstdio>

int main() {
    std::puts("Ringfolio: the window front end is not built yet; see README.md.");
    return 0;
}
