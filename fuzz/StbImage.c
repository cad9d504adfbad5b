/* stb_image's implementation, compiled into the picture fuzz target so that
   the sanitizers and the coverage instrumentation see the decoder. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
