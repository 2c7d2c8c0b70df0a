#pragma once

// The GL entry points the renderer draws with: OpenGL 3.3 core through libepoxy on the desktop,
// OpenGL ES 3.0 (WebGL2) in the browser. The renderer keeps to what both offer, so the same
// drawing code serves both; only the shaders' first line differs (ShaderProgram adds it).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
