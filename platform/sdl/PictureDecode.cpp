#include "platform/sdl/PictureDecode.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Picture.h"

namespace vz {

namespace {

int g_maxSide = kMaxPictureSide;
std::size_t MaxPicturePixels() {
  return std::size_t{static_cast<unsigned>(g_maxSide)} * static_cast<unsigned>(g_maxSide);
}
// The pixels, plus the few bytes SDL adds to align them.
std::size_t MaxPictureBytes() { return MaxPicturePixels() * 4 + 4096; }

// SDL's own allocator, which the capped one hands every allocation it allows to: memory from
// either is the same memory.
SDL_malloc_func g_malloc = nullptr;
SDL_calloc_func g_calloc = nullptr;
SDL_realloc_func g_realloc = nullptr;
SDL_free_func g_free = nullptr;

// Set while this thread decodes or converts a picture; other threads' allocations pass.
thread_local bool t_capped = false;
thread_local bool t_refused = false;

bool Refuse(bool tooLarge) {
  if (!t_capped || !tooLarge) return false;
  t_refused = true;
  return true;
}

void* CappedMalloc(std::size_t size) {
  return Refuse(size > MaxPictureBytes()) ? nullptr : g_malloc(size);
}
void* CappedCalloc(std::size_t count, std::size_t size) {
  return Refuse(size != 0 && count > MaxPictureBytes() / size) ? nullptr : g_calloc(count, size);
}
void* CappedRealloc(void* memory, std::size_t size) {
  return Refuse(size > MaxPictureBytes()) ? nullptr : g_realloc(memory, size);
}

void InstallCappedAllocator() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
    SDL_SetMemoryFunctions(CappedMalloc, CappedCalloc, CappedRealloc, g_free);
  });
}

// Runs `step` with SDL's allocations capped; a refused allocation becomes the error.
template <typename F>
TSurface Capped(F step) {
  InstallCappedAllocator();
  t_capped = true;
  t_refused = false;
  TSurface surface(step());
  t_capped = false;
  // A picture of fewer bytes a pixel fits in the memory of a larger one, but is no less large.
  if (surface && static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) >
                     MaxPicturePixels()) {
    surface.reset();
    t_refused = true;
  }
  if (!surface && t_refused) {
    SDL_SetError("the picture is larger than %d x %d pixels", g_maxSide, g_maxSide);
  }
  return surface;
}

}  // namespace

void LimitPictureSide(int side) { g_maxSide = std::clamp(side, 1, kMaxPictureSide); }

int PictureSideLimit() { return g_maxSide; }

bool HasTgaName(const std::string& path) {
  const auto dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "tga";
}

TSurface DecodePicture(const std::string& path) {
  // Read as every data file is: a FIFO or a device in a picture's place is refused, not waited on.
  std::optional<std::string> bytes;
  try {
    bytes = ReadFileIfExists(path, kMaxPictureFileBytes);
  } catch (const InOutError& e) {
    std::string_view reason = e.what();
    if (reason.substr(0, path.size() + 2) == path + ": ") reason.remove_prefix(path.size() + 2);
    SDL_SetError("%s", std::string(reason).c_str());
    return nullptr;
  }
  if (!bytes) {
    SDL_SetError("no such file");
    return nullptr;
  }
  return Capped([&]() -> SDL_Surface* {
    SDL_RWops* file = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (file == nullptr) return nullptr;
    SDL_Surface* picture = nullptr;
    if (HasTgaName(path)) {
      picture = IMG_LoadTGA_RW(file);
    } else if (IMG_isBMP(file)) {
      picture = IMG_LoadBMP_RW(file);
    } else if (IMG_isJPG(file)) {
      picture = IMG_LoadJPG_RW(file);
    } else if (IMG_isPNG(file)) {
      picture = IMG_LoadPNG_RW(file);
    } else {
      SDL_SetError("not a BMP, TGA, JPEG or PNG picture");
    }
    SDL_RWclose(file);
    return picture;
  });
}

TSurface ConvertPicture(SDL_Surface& picture, std::uint32_t pixelFormat) {
  return Capped([&] { return SDL_ConvertSurfaceFormat(&picture, pixelFormat, 0); });
}

}  // namespace vz
