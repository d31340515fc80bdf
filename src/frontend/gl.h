#pragma once
// The GL the renderers draw with: libepoxy on the desktop, the browser's
// WebGL 2 (GLES 3.0) on the web, where there is nothing to load.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// Desktop GL's name for the window's colour buffer; asked for only there.
#define GL_BACK_LEFT 0x0402
#else
#include <epoxy/gl.h>
#endif

namespace Frontend {

inline bool IsDesktopGl() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// Immutable texture storage (glTexStorage2D): GLES 3.0 and WebGL 2 have
// it, desktop GL from 4.2 or with the extension.
inline bool HasTextureStorage() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return !epoxy_is_desktop_gl() || epoxy_gl_version() >= 42 ||
           epoxy_has_gl_extension("GL_ARB_texture_storage");
#endif
}

}  // namespace Frontend
