#pragma once
// The compiled-in image tables: PNG files compiled into the program as tables of the
// archive layer (scripts/embed-files), read through kvr::util::EmbeddedArchive. Entry
// names are the file names ("Info_HN.png").

#include "kvr/util/archive/EmbeddedFile.h"

namespace kvr::ui::qt {

using EmbeddedImage = kvr::util::EmbeddedFile;
using EmbeddedImageTable = kvr::util::EmbeddedFileTable;

namespace images {
// Every picture of the toolkit, the installer and its pages.
extern const EmbeddedImageTable toolkitImages;
// Missing_<size code>.png for each of the 18 size codes.
extern const EmbeddedImageTable missingImages;
} // namespace images

} // namespace kvr::ui::qt
