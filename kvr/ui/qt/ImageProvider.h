#pragma once
// Pictures by image name and usage. A usage fixes the size code of a pixmap (the
// entry "<name>_<code>.png" of an image archive) or the pattern of an icon set.
// Loaded pixmaps stay in a most-recently-used cache, so each image is read and
// decoded once; an image that the archive lacks is replaced by the missing-image
// picture of its size, logged once per name.

#include "kvr/base/collection/Cache.h"
#include "kvr/ui/qt/EmbeddedImages.h"

#include <QByteArray>
#include <QIcon>
#include <QPixmap>

#include <memory>
#include <string>

namespace kvr::ui::qt {

struct ImageArchiveDescriptor;

// Opens the archive of the descriptor and reads the entry fileName into bytes;
// false when there is no such entry. Raises kvr::Exception when reading fails.
using ImageEntryReader = bool (*)(const ImageArchiveDescriptor& descriptor, const std::u16string& fileName,
                                  QByteArray& bytes);

// Reads an entry of the descriptor's compiled-in table.
bool readEmbeddedImage(const ImageArchiveDescriptor& descriptor, const std::u16string& fileName, QByteArray& bytes);

// An image archive: its compiled-in table and the way its entries are read.
struct ImageArchiveDescriptor {
    EmbeddedImageTable table;
    ImageEntryReader read = &readEmbeddedImage;
};

using ImageCache = kvr::base::Cache<std::u16string, QPixmap>;
// Created on the first request, with the descriptor's entry count as capacity.
using ImageCacheHolder = std::unique_ptr<ImageCache>;

class ImageProviderBase {
public:
    // Usages 0 to 14: what a picture is for, which fixes its size code and width.
    using Usage = int;

    // The width in pixels of a picture of the usage; "Unknown usage." above 14.
    static int getWidth(int usage, bool large);
    static QPixmap getPixmap(const ImageArchiveDescriptor& descriptor, ImageCacheHolder& cache, int usage,
                             const std::u16string& name);
    static QIcon getIconSet(const ImageArchiveDescriptor& descriptor, ImageCacheHolder& cache, int usage,
                            const std::u16string& name);
    static QPixmap loadPixmap(const ImageArchiveDescriptor& descriptor, ImageCacheHolder& cache,
                              const std::u16string& name, const std::u16string& sizeCode);

    // The archive of the missing-image substitutes (Missing_<code>.png).
    static const ImageArchiveDescriptor& missingImageArchive();
};

// The framework's provider over the toolkit's compiled-in images.
class ImageProvider {
public:
    static QPixmap getPixmap(int usage, const std::u16string& name);
    static QIcon getIconSet(int usage, const std::u16string& name);
    static const ImageArchiveDescriptor& archive();
};

} // namespace kvr::ui::qt
