#include <cstdio>

#ifdef RINGFOLIO_HAS_FRONTEND
#include "frontend/app.h"
#include "frontend/demo_scene.h"
#endif

int main(int argc, char** argv) {
#ifdef RINGFOLIO_HAS_FRONTEND
    return Frontend::Main(argc, argv, [](Engine::Runtime& runtime) { Frontend::StartDemo(runtime); });
#else
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "ringfolio: built without the front end (RINGFOLIO_FRONTEND=OFF)\n");
    return 2;
#endif
}
