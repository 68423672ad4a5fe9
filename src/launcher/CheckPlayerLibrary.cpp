// Tells the launcher whether the video player library loads, so that it can explain a missing
// library before the program starts.
#include <cstdio>
#include <dlfcn.h>

int main() {
    void* library = dlopen(VISTREL_PLAYER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        std::fprintf(stderr, "%s\n", reason != nullptr ? reason : VISTREL_PLAYER_LIBRARY);
        return 1;
    }
    // A file of that name that is not the player library would stop the loader just the same.
    if (dlsym(library, "mpv_create") == nullptr) {
        std::fprintf(stderr, "%s: undefined symbol: mpv_create\n", VISTREL_PLAYER_LIBRARY);
        return 1;
    }
    dlclose(library);
    return 0;
}
