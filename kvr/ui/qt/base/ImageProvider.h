#pragma once
// The toolkit base library's own pictures ("ErrorLog"), compiled into a table of
// their own and served like the toolkit's.

#include "kvr/ui/qt/ImageProvider.h"

namespace kvr::ui::qt::base {

namespace images {
extern const EmbeddedImageTable baseImages;
} // namespace images

class ImageProvider {
public:
    // The usages of the pictures of the base library's windows: a window's own icon and
    // the icon beside a message.
    static constexpr int windowIconUsage = 4;
    static constexpr int messageIconUsage = 6;

    static QPixmap getPixmap(int usage, const std::u16string& name);
    static QIcon getIconSet(int usage, const std::u16string& name);
    static const ImageArchiveDescriptor& archive();
};

} // namespace kvr::ui::qt::base
