/*
 * Converts canvases to 8-bit image files and back, with ToByte as the one place where float
 * channels are clamped and rounded. BMP and TGA are assembled byte by byte in memory and written
 * by WriteBytes, JPEG is streamed row by row through libjpeg, and PNG goes through an SDL surface.
 * Each writer creates the target's folders before it opens the file. ReadPicture brings whatever
 * SDL_image loads to one RGBA layout before copying it into a canvas.
 */
#include "tools/kit/ImageFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tools/kit/Noise.h"

namespace vz::content {

int ToByte(float v) { return int(std::lround(Clamp01(v) * 255.0f)); }

void MakeParentFolders(const std::string& path) {
  // A bare file name has an empty parent, which create_directories would reject; folders that
  // already exist are no error.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
}

namespace {

// Low byte first on any host: 54 in four bytes becomes 54, 0, 0, 0. At most four bytes per call,
// since shifting a 32-bit value by 32 is undefined.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  MakeParentFolders(path);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A stream that failed to open stays failed and ignores the write, so this one test covers
  // opening as well.
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WriteBmp24(const std::string& path, const TCanvas& picture) {
  const int w = picture.Width(), h = picture.Height();
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16.
  const int rowBytes = (w * 3 + 3) / 4 * 4;
  const std::uint32_t imageBytes = std::uint32_t(rowBytes * h);
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header; a field added or dropped here
  // would shift the pixels away from the stated offset.
  PutLe(out, 54 + imageBytes, 4);  // file size
  PutLe(out, 0, 4);                // reserved
  PutLe(out, 54, 4);               // offset of the pixels
  PutLe(out, 40, 4);               // BITMAPINFOHEADER
  PutLe(out, std::uint32_t(w), 4);
  PutLe(out, std::uint32_t(h), 4);  // positive: bottom-up
  PutLe(out, 1, 2);                 // planes
  PutLe(out, 24, 2);                // bits per pixel
  PutLe(out, 0, 4);                 // no compression
  PutLe(out, imageBytes, 4);
  PutLe(out, 2835, 4);  // 72 dpi
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  // The last row goes first, to match the positive height in the header.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const TColour& p = picture.At(x, y);
      // Both BMP and TGA store blue first.
      out.push_back(std::uint8_t(ToByte(p.b)));
      out.push_back(std::uint8_t(ToByte(p.g)));
      out.push_back(std::uint8_t(ToByte(p.r)));
    }
    for (int pad = w * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  WriteBytes(path, out);
}

void WriteTga32(const std::string& path, const TCanvas& picture) {
  const int w = picture.Width(), h = picture.Height();
  std::vector<std::uint8_t> out;
  PutLe(out, 0, 1);  // no image id
  PutLe(out, 0, 1);  // no colour map
  PutLe(out, 2, 1);  // uncompressed true colour
  PutLe(out, 0, 4);  // colour map description (5 bytes)
  PutLe(out, 0, 1);
  PutLe(out, 0, 2);  // x origin
  PutLe(out, 0, 2);  // y origin
  // Sizes have two bytes here, so neither side may exceed 65535.
  PutLe(out, std::uint32_t(w), 2);
  PutLe(out, std::uint32_t(h), 2);
  PutLe(out, 32, 1);    // bits per pixel
  PutLe(out, 0x28, 1);  // 8 alpha bits, rows from the top
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColour& p = picture.At(x, y);
      out.push_back(std::uint8_t(ToByte(p.b)));
      out.push_back(std::uint8_t(ToByte(p.g)));
      out.push_back(std::uint8_t(ToByte(p.r)));
      out.push_back(std::uint8_t(ToByte(p.a)));
    }
  WriteBytes(path, out);
}

void WriteJpeg(const std::string& path, const TCanvas& picture, int quality) {
  MakeParentFolders(path);
  // The pointer closes the file on every way out, including the throws.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file.get());
  info.image_width = JDIMENSION(picture.Width());
  info.image_height = JDIMENSION(picture.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Reads in_color_space, so that comes first, and resets quality and sampling factors, so those
  // are set afterwards.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Full-resolution colour: the dark gradients keep their hue at the edges of soft shapes.
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  // Starts from the same constant on each call rather than from a clock, so the dither does not
  // vary between builds.
  TRandom dither(0x4A5047);
  std::vector<JSAMPLE> row(std::size_t(picture.Width()) * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const TColour& p = picture.At(x, y);
      // One offset is shared by the three channels, so the noise shifts brightness and not hue.
      const float d = (dither.Real() - 0.5f) / 255.0f;
      row[std::size_t(x) * 3 + 0] = JSAMPLE(ToByte(p.r + d));
      row[std::size_t(x) * 3 + 1] = JSAMPLE(ToByte(p.g + d));
      row[std::size_t(x) * 3 + 2] = JSAMPLE(ToByte(p.b + d));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Pushes the last buffered data to the file, so the ferror test has to come after it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (std::ferror(file.get())) throw std::runtime_error("cannot write " + path);
}

void WritePng(const std::string& path, const TCanvas& picture, bool withAlpha) {
  MakeParentFolders(path);
  const int bytes = withAlpha ? 4 : 3;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, picture.Width(), picture.Height(), bytes * 8,
                                     withAlpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
  if (!surface) throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const TColour& p = picture.At(x, y);
      // Rows are stepped by pitch, because SDL may pad them beyond width * bytes. The 32-bit
      // format names r, g, b, a in memory order on any host.
      std::uint8_t* q = pixels + y * surface->pitch + x * bytes;
      q[0] = std::uint8_t(ToByte(p.r));
      q[1] = std::uint8_t(ToByte(p.g));
      q[2] = std::uint8_t(ToByte(p.b));
      if (withAlpha) q[3] = std::uint8_t(ToByte(p.a));
    }
  const int result = IMG_SavePNG(surface, path.c_str());
  // Freed before the result is tested, so the throw below leaks nothing.
  SDL_FreeSurface(surface);
  if (result != 0) throw std::runtime_error("cannot write " + path + ": " + IMG_GetError());
}

TCanvas ReadPicture(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) throw std::runtime_error("cannot read " + path + ": " + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  // No longer needed whether or not the conversion worked, so it is released before the check.
  SDL_FreeSurface(loaded);
  if (!rgba) throw std::runtime_error("cannot convert " + path + ": " + SDL_GetError());
  TCanvas picture(rgba->w, rgba->h);
  const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y)
    for (int x = 0; x < rgba->w; ++x) {
      const std::uint8_t* p = pixels + y * rgba->pitch + x * 4;
      // Dividing by 255 is undone by ToByte, so 8-bit values survive a read and a lossless write
      // unchanged.
      picture.At(x, y) = Rgb(p[0], p[1], p[2], float(p[3]) / 255.0f);
    }
  SDL_FreeSurface(rgba);
  return picture;
}

}  // namespace vz::content
