// exercise-enter: building Monday's exercise level through its factory over the resource pack (scene file,
// character skeleton, in-game menu, their pictures decoded), as a ratio to reading the same files and
// decoding the same pictures with libpng and libjpeg alone, measured in the same run (median of both).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Classes/SportLevel.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "exercise-frame/ExerciseScene.h"
#include "support/Figure.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes to RGBA with the libraries' own interfaces; answers the pixel count (0 on failure).
size_t decodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
    return pixels.size() / 4;
}

size_t decodeJpeg(const std::string& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> pixels(static_cast<size_t>(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels.size() / 4;
}

// The files the level reads: its scene file, the menu's, the skeleton and atlas, and every picture they
// name (the atlas's pages sit beside it).
struct LevelFiles {
    std::vector<std::string> texts;
    std::vector<std::string> pictures;
};

LevelFiles levelFiles() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    LevelFiles out;
    std::set<std::string> pictures;
    const std::regex fileKey(R"re("file"\s*:\s*"([^"]+)")re");
    for (const char* scene : {"sc-01-cat.csb", "ScIngameMenuNode.csb"}) {
        const std::string path = files->fullPathForFilename(scene);
        out.texts.push_back(path);
        const std::string text = readAll(path);
        for (std::sregex_iterator it(text.begin(), text.end(), fileKey), end; it != end; ++it)
            pictures.insert(files->fullPathForFilename((*it)[1]));
    }
    out.texts.push_back(files->fullPathForFilename("spine/01-cat.json"));
    const std::string atlasPath = files->fullPathForFilename("spine/01-cat.atlas");
    out.texts.push_back(atlasPath);
    const std::string atlas = readAll(atlasPath);
    const std::regex pageLine(R"(^page\s+(\S+))", std::regex::multiline);
    const std::string folder = atlasPath.substr(0, atlasPath.rfind('/') + 1);
    for (std::sregex_iterator it(atlas.begin(), atlas.end(), pageLine), end; it != end; ++it)
        pictures.insert(folder + (*it)[1].str());
    out.pictures.assign(pictures.begin(), pictures.end());
    return out;
}

}  // namespace

int main() {
    eng::LogCapture quiet;
    if (!tovo::bench::setUpExerciseScene("bench-exercise-enter")) return 1;
    const LevelFiles files = levelFiles();

    bool built = true;
    auto buildLevel = [&] {
        eng::RefPtr<eng::Node> level(SportLevel::createLevel("sc-01-cat"));
        built = built && level;
        level.reset();
        eng::AutoreleasePool::getInstance().clear();
        // Every build decodes its pictures again, as the first visit of the day does.
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    };
    size_t decoded = 0;
    auto readAndDecode = [&] {
        for (const std::string& text : files.texts) decoded += readAll(text).size();
        for (const std::string& picture : files.pictures) {
            const std::string bytes = readAll(picture);
            const bool isPng =
                bytes.size() > 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
            const size_t pixels = isPng ? decodePng(bytes) : decodeJpeg(bytes);
            if (pixels == 0)
                std::fprintf(stderr, "bench-exercise-enter: cannot decode %s\n", picture.c_str());
            decoded += pixels;
        }
    };
    buildLevel();  // warm-up of both (file cache, first-use set-up)
    readAndDecode();
    const double level = tovo::bench::medianSeconds(15, buildLevel);
    const double bare = tovo::bench::medianSeconds(15, readAndDecode);
    if (!built || decoded == 0) {
        std::fprintf(stderr, "bench-exercise-enter: the level did not build\n");
        return 1;
    }
    std::fprintf(stderr, "bench-exercise-enter: level %.2f ms, files alone %.2f ms (%zu pictures)\n",
                 level * 1e3, bare * 1e3, files.pictures.size());
    tovo::bench::printFigure("exercise-enter", level / bare, "x reading and decoding alone", "<=", 1.5);
    return 0;
}
