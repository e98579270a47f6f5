#include "kvr/ui/qt/base/ImageProvider.h"

namespace kvr::ui::qt::base {

namespace {

// Never destroyed: pixmaps must not outlive the GUI application at exit.
ImageCacheHolder& baseCache()
{
    static auto* const holder = new ImageCacheHolder;
    return *holder;
}

} // namespace

QPixmap ImageProvider::getPixmap(int usage, const std::u16string& name)
{
    return ImageProviderBase::getPixmap(archive(), baseCache(), usage, name);
}

QIcon ImageProvider::getIconSet(int usage, const std::u16string& name)
{
    return ImageProviderBase::getIconSet(archive(), baseCache(), usage, name);
}

const ImageArchiveDescriptor& ImageProvider::archive()
{
    static const ImageArchiveDescriptor descriptor{images::baseImages};
    return descriptor;
}

} // namespace kvr::ui::qt::base
