// Showing the device picture in the SDL window. With a real GPU the picture is a
// streaming texture that the renderer scales. Without one (Mesa's llvmpipe or softpipe
// under Xvfb, a virtual machine, a remote desktop) OpenGL would only be a costly
// software rasterizer with a thread per core, so the picture is scaled here, nearest
// neighbour, straight into the window's surface, and only the changed part is sent.
#include "sdl_present.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

SDL_Window* window = nullptr;
const uint16_t* picture = nullptr;  // width x height device pixels
int32_t width = 0, height = 0;

bool decided = false;
bool gpu = false;         // a real GPU renders: keep SDL's hardware renderer
bool userchoice = false;  // SDL_RENDER_DRIVER names the renderer: the user's choice

SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;

// The surface path: every RGB565 value as a pixel of the surface's format, and one
// scaled row of device pixels before it is copied to its f rows.
std::vector<uint32_t> colours;
Uint32 colourformat = SDL_PIXELFORMAT_UNKNOWN;
std::vector<uint8_t> scaledrow;

// The OpenGL renderer's name as the driver reports it, or "" when no context can be made.
std::string OpenGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = probe ? SDL_GL_CreateContext(probe) : nullptr;
    std::string name;
    if (context) {
        typedef const unsigned char* (*GetString)(unsigned);
        const unsigned kGlRenderer = 0x1F01;
        GetString get = (GetString)SDL_GL_GetProcAddress("glGetString");
        const unsigned char* said = get ? get(kGlRenderer) : nullptr;
        if (said) name = (const char*)said;
        SDL_GL_DeleteContext(context);
    }
    if (probe) SDL_DestroyWindow(probe);
    return name;
}

bool IsSoftwareRasterizer(std::string name) {
    for (char& c : name) c = (char)tolower((unsigned char)c);
    for (const char* software : {"llvmpipe", "softpipe", "software"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

// Every RGB565 value in the surface's format, converted by SDL itself: the same
// conversion its renderers make of an RGB565 texture, so the colours stay as they were.
void MakeColours(const SDL_PixelFormat* format) {
    std::vector<uint16_t> all(65536);
    for (uint32_t p = 0; p < 65536; ++p) all[p] = (uint16_t)p;
    const int bytes = format->BytesPerPixel;
    std::vector<uint8_t> converted((size_t)65536 * (size_t)bytes);
    colours.assign(65536, 0);
    colourformat = SDL_PIXELFORMAT_UNKNOWN;
    if (SDL_ConvertPixels(65536, 1, SDL_PIXELFORMAT_RGB565, all.data(), 65536 * 2, format->format, converted.data(),
                          65536 * bytes) != 0)
        return;
    for (size_t p = 0; p < 65536; ++p) {
        uint32_t wide = 0;
        uint16_t narrow = 0;
        if (bytes == 4)
            memcpy(&wide, &converted[p * 4], 4);
        else
            memcpy(&narrow, &converted[p * 2], 2), wide = narrow;
        colours[p] = wide;
    }
    colourformat = format->format;
}

// The window's surface, or null when it has none the scaler can fill (2 or 4 bytes a pixel).
SDL_Surface* Surface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return nullptr;
    int bytes = surface->format->BytesPerPixel;
    if (bytes != 2 && bytes != 4) return nullptr;
    if (surface->format->format != colourformat) MakeColours(surface->format);
    return surface->format->format == colourformat ? surface : nullptr;
}

// Scales the device rows and columns of `area` into the surface, clipped to it, and
// returns the part of the surface that was written.
template <typename Pixel>
SDL_Rect Scale(SDL_Surface* surface, const SDL_Rect& area) {
    int f;
    SDL_Rect view = SdlPresent_Viewport(&f);
    SDL_Rect out = {view.x + area.x * f, view.y + area.y * f, area.w * f, area.h * f};
    SDL_Rect whole = {0, 0, surface->w, surface->h}, shown;
    if (!SDL_IntersectRect(&out, &whole, &shown)) return SDL_Rect{0, 0, 0, 0};
    scaledrow.resize((size_t)out.w * sizeof(Pixel));
    Pixel* row = (Pixel*)scaledrow.data();
    const size_t skip = (size_t)(shown.x - out.x), bytes = (size_t)shown.w * sizeof(Pixel);
    for (int y = area.y; y < area.y + area.h; ++y) {
        const uint16_t* in = picture + (size_t)y * (size_t)width + area.x;
        Pixel* o = row;
        for (int x = 0; x < area.w; ++x) {
            Pixel v = (Pixel)colours[in[x]];
            for (int k = 0; k < f; ++k) *o++ = v;
        }
        for (int k = 0; k < f; ++k) {
            int oy = view.y + y * f + k;
            if (oy < shown.y || oy >= shown.y + shown.h) continue;
            uint8_t* line = (uint8_t*)surface->pixels + (size_t)oy * (size_t)surface->pitch;
            memcpy(line + (size_t)shown.x * sizeof(Pixel), row + skip, bytes);
        }
    }
    return shown;
}

SDL_Rect ScaleInto(SDL_Surface* surface, const SDL_Rect& area) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return SDL_Rect{0, 0, 0, 0};
    SDL_Rect shown =
        surface->format->BytesPerPixel == 4 ? Scale<uint32_t>(surface, area) : Scale<uint16_t>(surface, area);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return shown;
}

void RenderWhole() {
    int factor;
    SDL_Rect dst = SdlPresent_Viewport(&factor);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
}

bool OpenRenderer() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
    renderer = SDL_CreateRenderer(window, -1, gpu ? SDL_RENDERER_ACCELERATED : 0);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture) return true;
    SdlPresent_Close();
    return false;
}

}  // namespace

Uint32 SdlPresent_WindowFlags() {
    if (!decided) {
        decided = true;
        userchoice = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
        std::string name = userchoice ? "" : OpenGlRenderer();
        gpu = !name.empty() && !IsSoftwareRasterizer(name);
    }
    return gpu ? SDL_WINDOW_OPENGL : 0;
}

bool SdlPresent_Open(SDL_Window* shown, const uint16_t* pixels, int32_t w, int32_t h) {
    window = shown;
    picture = pixels;
    width = w;
    height = h;
    if (!gpu && !userchoice) {
        // The surface must be the window system's own, not a texture SDL would make
        // through OpenGL behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (Surface()) {
            SdlPresent_All();
            return true;
        }
    }
    if (!OpenRenderer()) return false;
    SdlPresent_All();
    return true;
}

void SdlPresent_Close() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

void SdlPresent_Area(const SDL_Rect& area) {
    if (!window) return;
    if (renderer) {
        const uint16_t* first = picture + (size_t)area.y * (size_t)width + area.x;
        SDL_UpdateTexture(texture, &area, first, width * (int)sizeof(uint16_t));
        RenderWhole();
        return;
    }
    SDL_Surface* surface = Surface();
    if (!surface) return;
    SDL_Rect shown = ScaleInto(surface, area);
    if (shown.w > 0 && shown.h > 0) SDL_UpdateWindowSurfaceRects(window, &shown, 1);
}

void SdlPresent_All() {
    if (!window) return;
    SDL_Rect all = {0, 0, width, height};
    if (renderer) {
        SDL_UpdateTexture(texture, nullptr, picture, width * (int)sizeof(uint16_t));
        RenderWhole();
        return;
    }
    SDL_Surface* surface = Surface();
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the letterbox
    ScaleInto(surface, all);
    SDL_UpdateWindowSurface(window);
}

void SdlPresent_OutputSize(int* w, int* h) {
    *w = *h = 0;
    if (renderer) {
        SDL_GetRendererOutputSize(renderer, w, h);
    } else if (SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr) {
        *w = surface->w;
        *h = surface->h;
    }
}

SDL_Rect SdlPresent_Viewport(int* factor) {
    int ow = 0, oh = 0;
    SdlPresent_OutputSize(&ow, &oh);
    int f = width > 0 && height > 0 ? (ow / width < oh / height ? ow / width : oh / height) : 1;
    if (f < 1) f = 1;
    *factor = f;
    return SDL_Rect{(ow - width * f) / 2, (oh - height * f) / 2, width * f, height * f};
}
