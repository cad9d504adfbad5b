// stb_image's implementation (PNG and Windows bitmaps only), compiled into
// the program where the system has no stb library to link (Windows).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>
