#pragma once
// OpenGL for the app's drawing code, through libepoxy. Included before any
// SDL header wherever both are used.
#include <epoxy/gl.h>
