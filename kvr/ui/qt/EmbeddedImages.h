#pragma once
// The compiled-in image tables: PNG files turned into C++ data by the build step
// images/EmbedImages.cmake. Entry names are the file names ("Info_HN.png").

#include <cstddef>

namespace kvr::ui::qt {

struct EmbeddedImage {
    const char16_t* name;
    const unsigned char* data;
    std::size_t size;
};

struct EmbeddedImageTable {
    const EmbeddedImage* entries;
    int count;
};

namespace images {
// Every picture of the toolkit, the installer and its pages.
extern const EmbeddedImageTable toolkitImages;
// Missing_<size code>.png for each of the 18 size codes.
extern const EmbeddedImageTable missingImages;
} // namespace images

} // namespace kvr::ui::qt
