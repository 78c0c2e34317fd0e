#pragma once

// The one place the renderer includes OpenGL ES 2.0 from. Only the main
// thread calls into it.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
