// Writing a captured frame as a PNG through libpng, at zlib's fastest level: a screenshot is
// written while the game waits (`--frames 1 --screenshot` is a start to first frame), and the
// image loaders of a general library would be loaded at every start for this one call.
#include "platform/sdl/png_writer.h"

#include "platform/engine/log.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace ts {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The write struct and its info, destroyed together whichever way the write ends.
class PngWrite {
public:
    PngWrite() : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)) {
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~PngWrite() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
    PngWrite(const PngWrite&) = delete;
    PngWrite& operator=(const PngWrite&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// libpng reports its errors by longjmp, so the writing lives in a function of plain values:
// nothing with a destructor is skipped by the jump.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, int width, int height, const uint8_t* bottomUp) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);   // one cheap filter instead of trying five on every row
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = height - 1; y >= 0; --y)   // PNG rows run top-down
        png_write_row(png, bottomUp + static_cast<size_t>(y) * row);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    PngWrite w;
    const bool ok = file && w.ok() && WriteRows(w.png(), w.info(), file.get(), width, height, rgba.data()) &&
                    std::fflush(file.get()) == 0;
    if (!ok) Log::Warn("could not write {}", path);
    return ok;
}

}  // namespace ts
