// PNG through libpng's simplified API, JPEG through libjpeg with a non-returning error handler.
#include "engine/render/Image.h"

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <jpeglib.h>
#include <png.h>

namespace eng {

namespace {

// Largest width or height either decoder accepts. A full 16384 x 16384 picture takes 16384 * 16384
// * 4 = 2^30 bytes, so sizes and row offsets still fit in 32 bits.
constexpr int kMaxDimension = 16384;

// The length test comes first because png_sig_cmp reads 8 bytes; it answers 0 on a match.
bool isPNG(std::string_view bytes) {
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

// The casts matter where char is signed: there the byte 0xFF would read as -1 and never equal 255.
bool isJPEG(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
           static_cast<uint8_t>(bytes[1]) == 0xD8 && static_cast<uint8_t>(bytes[2]) == 0xFF;
}

Result<Image> decodePNG(std::string_view bytes, const std::string& name) {
    png_image png;
    // libpng needs the control structure zeroed, with only the version set, before a read begins.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return Error{"cannot read PNG " + name + ": " + png.message};
    }
    // Checked from the header alone, before the pixel buffer is allocated, so a huge declared size
    // costs no memory. From here on the read state is open and an early return has to free it.
    if (png.width == 0 || png.height == 0 || png.width > kMaxDimension || png.height > kMaxDimension) {
        png_image_free(&png);
        return Error{"PNG " + name + " has unsupported size " + std::to_string(png.width) + "x" +
                     std::to_string(png.height)};
    }
    // Whatever the file stores (palette, grey, 16 bits), libpng converts it to four 8-bit
    // channels; a picture without transparency gets alpha 255.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, top row first, which is the layout Image
    // promises.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        std::string message = "broken PNG " + name + ": " + png.message;
        png_image_free(&png);
        return Error{std::move(message)};
    }
    return image;
}

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the decoder.
struct JpegErrorManager {
    // Has to stay the first member: jpegErrorExit casts libjpeg's pointer to `base` back to the
    // whole structure.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Drops warnings and trace messages. Damage that libjpeg can recover from, such as missing data at
// the end, therefore still yields a picture instead of an error.
void jpegSilence(j_common_ptr, int) {}

// Decodes into `out`, which the caller owns so that no object with a destructor lives in this frame
// across setjmp. Returns false with `message` set on failure.
bool decodeJPEGInto(const unsigned char* data, unsigned long size, std::vector<uint8_t>& out, int& width,
                    int& height, char* message) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegSilence;
    err.message[0] = '\0';
    // Set before the first libjpeg call that can fail, so each fatal error below lands here with a
    // live frame to return to. The text is copied out because `err` dies with this frame.
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX - 1);
        message[JMSG_LENGTH_MAX - 1] = '\0';
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxDimension ||
        cinfo.image_height > kMaxDimension) {
        std::snprintf(message, JMSG_LENGTH_MAX, "unsupported size %ux%u", cinfo.image_width,
                      cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Fills the fourth byte with 255. A source that libjpeg cannot convert to RGB, such as CMYK,
    // ends in the error jump.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    // The output size is known only once decompression has started.
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    out.resize(static_cast<size_t>(width) * height * 4);
    // libjpeg advances output_scanline itself, so the row pointer is worked out afresh for each
    // line.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + static_cast<size_t>(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

Result<Image> decodeJPEG(std::string_view bytes, const std::string& name) {
    Image image;
    image.hasAlpha = false;
    char message[JMSG_LENGTH_MAX] = {};
    if (!decodeJPEGInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<unsigned long>(bytes.size()), image.pixels, image.width, image.height,
                        message)) {
        // `image` may be partly filled at this point; it is dropped and only the message goes out.
        return Error{"broken JPEG " + name + ": " + message};
    }
    return image;
}

}  // namespace

void Image::premultiplyAlpha() {
    // A second pass would darken the colours again, so repeated calls do nothing.
    if (premultiplied) return;
    premultiplied = true;
    // x * a / 255 rounded to the nearest, without a division and without branches, so that the loop
    // vectorises: a full-screen picture is a few million pixels.
    uint8_t* p = pixels.data();
    const size_t count = pixels.size() / 4;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        for (size_t c = 0; c < 3; ++c) {
            // Adding 128 rounds, and t + (t >> 8) stands in for dividing by 255. Colour 200 with
            // alpha 128: t = 25728, t >> 8 = 100, 25828 >> 8 = 100 (exact value 100.4). Alpha 255
            // leaves colours unchanged.
            const unsigned t = p[c] * a + 128;
            p[c] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
    }
}

void Image::flipVertically() {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps pairs from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = pixels.data() + y * row;
        uint8_t* bottom = pixels.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, tmp.data(), row);
    }
}

// The content decides the format, never the extension in `name`, which only serves the messages.
Result<Image> decodeImageQuietly(std::string_view bytes, const std::string& name) {
    return isPNG(bytes)    ? decodePNG(bytes, name)
           : isJPEG(bytes) ? decodeJPEG(bytes, name)
                           : Error{name + " is not a PNG or JPEG picture"};
}

Result<Image> decodeImage(std::string_view bytes, const std::string& name) {
    Result<Image> image = decodeImageQuietly(bytes, name);
    if (!image) engineLog("Image: %s", image.error().c_str());
    return image;
}

Result<Image> loadImageFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(filename);
    if (path.empty()) return Error{filename + " not found"};  // FileUtils has logged the missing name
    const std::string bytes = files->getDataFromFile(path);
    // An empty result stands for both an empty file and a failed read.
    if (bytes.empty()) {
        engineLog("Image: %s is empty or unreadable", filename.c_str());
        return Error{filename + " is empty or unreadable"};
    }
    return decodeImage(bytes, filename);
}

std::string encodePNG(const Image& image) {
    if (image.empty()) return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This first pass has no output buffer and only counts the bytes needed; the second writes
    // them.
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) {
        engineLog("Image: cannot encode PNG: %s", png.message);
        return {};
    }
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        engineLog("Image: cannot encode PNG: %s", png.message);
        return {};
    }
    // The write call stores the actual byte count in `size`.
    out.resize(size);
    return out;
}

bool writePNGFile(const Image& image, const std::string& path) {
    // Encoding comes before the file is opened, so a picture that cannot be encoded leaves an
    // existing file untouched.
    const std::string bytes = encodePNG(image);
    if (bytes.empty()) {
        engineLog("Image: nothing to write to %s", path.c_str());
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test below also catches errors that show up only then,
    // such as a full disk, besides a failed open.
    file.close();
    if (!file) {
        engineLog("Image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
