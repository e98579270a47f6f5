/*
 * Turns an image name and a usage number into a pixmap or icon by building the entry name
 * "<name>_<code>.png". A request checks its usage in the table, then goes through loadPixmap,
 * which tries the cache, then the archive, then the missing-image archive, and files the result in
 * the cache. Both public classes take this path; ImageProvider only supplies the toolkit's archive
 * and its cache. The caches are process-wide and accessed here without a lock, and QPixmap belongs
 * to the GUI thread, so requests must come from there.
 */
#include "kvr/ui/qt/ImageProvider.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/ProductVersion.h"
#include "kvr/Translation.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/ui/qt/Messages.h"
#include "kvr/util/archive/EmbeddedArchive.h"

#include <array>
#include <optional>

namespace kvr::ui::qt {

namespace {

// What one usage may be asked for. An iconSet pattern is four two-character size codes parted by
// commas, starting at positions 0, 3, 6 and 9; a blank code means no picture for that slot. Usage
// 2 is the one row that serves both kinds of request.
struct UsageRow {
    const char16_t* sizeCode; // pixmap requests; null when the usage has none
    const char16_t* iconSet;  // icon-set requests; null when the usage has none
    // When set, the second and fourth codes of the pattern fill the icon's On state instead of its
    // Active mode.
    bool toggle;
    int width;
    int largeWidth;
};

// Index = usage.
constexpr std::array<UsageRow, 15> usages{{
    {nullptr, u"SN,SA,  ,  ", false, 20, 20},
    {nullptr, u"SN,SA,LN,LA", false, 20, 32},
    {u"MN", u"  ,  ,MN,  ", false, 20, 20},
    {nullptr, u"SN,SA,LN,LA", false, 20, 32},
    {u"XN", nullptr, false, 32, 32},
    {nullptr, u"SN,SA,LN,LA", false, 20, 32},
    {u"HN", nullptr, false, 48, 48},
    {u"EN", nullptr, false, 17, 17},
    {nullptr, u"SN,SA,LN,LA", true, 20, 32},
    {u"CN", nullptr, false, 0, 0},
    {u"TN", nullptr, false, 9, 9},
    {u"SN", nullptr, false, 20, 20},
    {u"LN", nullptr, false, 32, 32},
    {u"XN", nullptr, false, 32, 32},
    {u"WN", nullptr, false, 45, 45},
}};

// The log location carries the caller's function name, but the source line is the one in this
// helper, whoever called it.
[[noreturn]] void throwUnknownUsage(const LogNameEntry& function)
{
    throw Exception(
        LogTextBase(&cat::MSG_UnknownUsage),
        LogLocation({&function, &cat::CLS_ImageProviderBase}, SourceLocation("kvr/ui/qt/imageproviderbase", __LINE__)));
}

const UsageRow& usageRow(int usage, const LogNameEntry& function)
{
    // The sign has to be tested before the cast to std::size_t, where a negative usage would
    // become a huge index. With 15 rows, 14 passes and 15 throws.
    if (usage < 0 || usage >= static_cast<int>(usages.size()))
        throwUnknownUsage(function);
    return usages[static_cast<std::size_t>(usage)];
}

// An existing cache is kept, so the descriptor of the first request sets the capacity. The keys
// are bare file names: each archive needs a holder of its own, or equal names from two archives
// would answer for each other.
void ensureCache(ImageCacheHolder& cache, const ImageArchiveDescriptor& descriptor)
{
    // The count is raised to at least 2, so an archive with no entry or one still gets a capacity
    // of 2. The explicit template argument gives both operands of std::max one type.
    if (!cache)
        cache =
            std::make_unique<ImageCache>(static_cast<std::size_t>(std::max<std::uint32_t>(descriptor.table.count, 2)));
}

// The pixmap of the archive entry; nothing when the archive has no such entry or
// its bytes are no picture. A kvr::Exception while reading is logged.
std::optional<QPixmap> readPixmap(const ImageArchiveDescriptor& descriptor, const std::u16string& fileName)
{
    try {
        QByteArray bytes;
        // The descriptor is passed back to its own reader, which finds the table to search in it.
        if (!descriptor.read(descriptor, fileName, bytes))
            return std::nullopt;
        QPixmap pixmap;
        if (!pixmap.loadFromData(bytes))
            return std::nullopt;
        return pixmap;
    } catch (const Exception& exception) {
        // The caller sees the same empty result as for an absent entry, so for a requested image
        // loadPixmap logs "not found" in addition to this exception.
        Log::write(exception);
        return std::nullopt;
    }
}

void logMissingImage(const std::u16string& fileName)
{
    // The same missing image is logged as an internal error in the Gamma phase and as a plain
    // error in the others.
    const std::int32_t type =
        currentProductVersion().getDevelopmentPhase() == DevelopmentPhase::Gamma ? LogTypeInternalError : LogTypeError;
    Log::write(LogItem(LogText(&cat::MSG_ImageNotFound, markDeveloperText(fileName)),
                       LogLocation({&cat::FNC_loadPixmap, &cat::CLS_ImageProviderBase},
                                   SourceLocation("kvr/ui/qt/imageproviderbase", __LINE__)),
                       type, nullptr, LogImportanceNormal));
}

// The caches live until the process ends: pixmaps must not be destroyed after the
// GUI application.
ImageCacheHolder& missingCache()
{
    // Only the pointer is static, so no destructor of the holder runs at exit.
    static auto* const holder = new ImageCacheHolder;
    return *holder;
}
ImageCacheHolder& toolkitCache()
{
    static auto* const holder = new ImageCacheHolder;
    return *holder;
}

} // namespace

bool readEmbeddedImage(const ImageArchiveDescriptor& descriptor, const std::u16string& fileName, QByteArray& bytes)
{
    // The archive object is built anew on each call; the pixmap caches keep this from recurring
    // for every request.
    const kvr::base::SmartPointer<kvr::util::Archive> archive(new kvr::util::EmbeddedArchive(descriptor.table));
    const kvr::os::WindowsPath path(fileName);
    if (!archive->isFile(path))
        return false;
    kvr::base::MemoryStream content(kvr::base::StreamBase::defaultChunkSize);
    archive->extract(path, content);
    // This QByteArray constructor copies the data, which is needed because the stream ends with
    // this function. When the entry is absent, bytes is left as it was.
    bytes = QByteArray(content.getData(), static_cast<qsizetype>(content.getSize()));
    return true;
}

int ImageProviderBase::getWidth(int usage, bool large)
{
    const UsageRow& row = usageRow(usage, cat::FNC_getWidth);
    // The two widths differ only for usages 1, 3, 5 and 8: usage 1 gives 20, or 32 when large,
    // while usage 6 gives 48 either way.
    return large ? row.largeWidth : row.width;
}

QPixmap ImageProviderBase::getPixmap(const ImageArchiveDescriptor& descriptor, ImageCacheHolder& cache, int usage,
                                     const std::u16string& name)
{
    const UsageRow& row = usageRow(usage, cat::FNC_getPixmap);
    // A usage inside the table can still lack a size code: usage 0 has icon sets only and ends in
    // the same exception as usage 15.
    if (!row.sizeCode)
        throwUnknownUsage(cat::FNC_getPixmap);
    return loadPixmap(descriptor, cache, name, row.sizeCode);
}

QIcon ImageProviderBase::getIconSet(const ImageArchiveDescriptor& descriptor, ImageCacheHolder& cache, int usage,
                                    const std::u16string& name)
{
    const UsageRow& row = usageRow(usage, cat::FNC_getIconSet);
    if (!row.iconSet)
        throwUnknownUsage(cat::FNC_getIconSet);
    const std::u16string pattern = row.iconSet;
    QIcon icon;
    // Field n starts at position 3n. For usage 2 only field 2, at position 6, holds a code, so the
    // icon gets the single picture "MN" as Normal and Off.
    for (std::size_t field = 0; field < 4; ++field) {
        const std::size_t position = field * 3;
        if (pattern[position] == u' ')
            continue;
        // Fields 1 and 3 hold the second look of the small and the large picture. For usage 1 "SA"
        // becomes Active and Off; for the toggle usage 8 the same code becomes Normal and On.
        const bool activeField = field % 2 == 1;
        const QIcon::Mode mode = activeField && !row.toggle ? QIcon::Active : QIcon::Normal;
        const QIcon::State state = activeField && row.toggle ? QIcon::On : QIcon::Off;
        // Small and large pictures with equal mode and state are both kept, and QIcon chooses
        // between them by the size it has to paint.
        icon.addPixmap(loadPixmap(descriptor, cache, name, pattern.substr(position, 2)), mode, state);
    }
    return icon;
}

// Returns a pixmap in every case, possibly a null one, so callers need no failure path. Asked for
// "Copy" with "SA", it looks for "Copy_SA.png" and, failing that, returns "Missing_SN.png".
QPixmap ImageProviderBase::loadPixmap(const ImageArchiveDescriptor& descriptor, ImageCacheHolder& cache,
                                      const std::u16string& name, const std::u16string& sizeCode)
{
    const std::u16string fileName = name + u"_" + sizeCode + u".png";
    ensureCache(cache, descriptor);
    if (const QPixmap* cached = cache->get(fileName))
        return *cached;
    if (std::optional<QPixmap> pixmap = readPixmap(descriptor, fileName)) {
        cache->put(fileName, new QPixmap(*pixmap), true);
        return *pixmap;
    }

    logMissingImage(fileName);
    std::u16string substituteCode = sizeCode;
    // Substitutes are looked up by the N form of a code: "SA" becomes "SN", "LN" stays. The length
    // test protects the index, since a caller may pass a shorter code directly.
    if (substituteCode.size() > 1 && substituteCode[1] == u'A')
        substituteCode[1] = u'N';
    const std::u16string substituteName = u"Missing_" + substituteCode + u".png";
    const ImageArchiveDescriptor& substitutes = missingImageArchive();
    // The substitute is fetched with readPixmap and not with loadPixmap, so a missing substitute
    // cannot lead to a search for its own substitute.
    ensureCache(missingCache(), substitutes);
    QPixmap substitute;
    if (const QPixmap* cached = missingCache()->get(substituteName)) {
        substitute = *cached;
    } else {
        // A size code without a substitute gets an empty picture: still cached, so
        // that the name is neither searched nor logged again.
        substitute = readPixmap(substitutes, substituteName).value_or(QPixmap());
        missingCache()->put(substituteName, new QPixmap(substitute), true);
    }
    // The substitute is also filed under the requested name, so while it stays cached the next
    // request returns early and logs nothing.
    cache->put(fileName, new QPixmap(substitute), true);
    return substitute;
}

const ImageArchiveDescriptor& ImageProviderBase::missingImageArchive()
{
    // Naming only the table leaves the reader at its default, readEmbeddedImage.
    static const ImageArchiveDescriptor descriptor{images::missingImages};
    return descriptor;
}

QPixmap ImageProvider::getPixmap(int usage, const std::u16string& name)
{
    // The toolkit archive and toolkitCache must stay paired, because the cache keys do not tell
    // archives apart.
    return ImageProviderBase::getPixmap(archive(), toolkitCache(), usage, name);
}

QIcon ImageProvider::getIconSet(int usage, const std::u16string& name)
{
    return ImageProviderBase::getIconSet(archive(), toolkitCache(), usage, name);
}

const ImageArchiveDescriptor& ImageProvider::archive()
{
    static const ImageArchiveDescriptor descriptor{images::toolkitImages};
    return descriptor;
}

} // namespace kvr::ui::qt
