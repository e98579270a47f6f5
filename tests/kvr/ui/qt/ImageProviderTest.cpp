#include "support/LogRecorder.h"
#include "support/Raises.h"

#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/Messages.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using kvr::test::LogRecorder;
using kvr::ui::qt::ImageArchiveDescriptor;
using kvr::ui::qt::ImageCacheHolder;
using kvr::ui::qt::ImageProvider;
using kvr::ui::qt::ImageProviderBase;

// Counts the reads of each entry of the toolkit's table.
std::map<std::u16string, int> reads;
bool countingRead(const ImageArchiveDescriptor& descriptor, const std::u16string& fileName, QByteArray& bytes)
{
    ++reads[fileName];
    return kvr::ui::qt::readEmbeddedImage(descriptor, fileName, bytes);
}

class ImageProviderTest : public ::testing::Test {
protected:
    void SetUp() override { reads.clear(); }

    QPixmap pixmap(int usage, const std::u16string& name)
    {
        return ImageProviderBase::getPixmap(archive, cache, usage, name);
    }
    static QImage missingPicture(const char16_t* code)
    {
        QByteArray bytes;
        EXPECT_TRUE(kvr::ui::qt::readEmbeddedImage(ImageProviderBase::missingImageArchive(),
                                                   std::u16string(u"Missing_") + code + u".png", bytes));
        return QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
    }
    static QImage imageOf(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

    const ImageArchiveDescriptor archive{kvr::ui::qt::images::toolkitImages, &countingRead};
    ImageCacheHolder cache;
    LogRecorder log;
};

TEST_F(ImageProviderTest, EachImageIsReadOnceAndThenServedFromTheCache)
{
    const QPixmap first = pixmap(6, u"Info");
    EXPECT_EQ(first.size(), QSize(48, 48));
    const QPixmap second = pixmap(6, u"Info");
    EXPECT_EQ(second.toImage(), first.toImage());
    EXPECT_EQ(reads, (std::map<std::u16string, int>{{u"Info_HN.png", 1}}));
    EXPECT_EQ(cache->getCapacity(), static_cast<std::size_t>(kvr::ui::qt::images::toolkitImages.count));
    EXPECT_TRUE(log.items().empty());
}

TEST_F(ImageProviderTest, AMissingImageIsSubstitutedAndLoggedOncePerName)
{
    const QPixmap small = pixmap(11, u"NoSuchImage");
    EXPECT_EQ(imageOf(small), missingPicture(u"SN"));
    (void)pixmap(11, u"NoSuchImage");
    // An active size code gets the normal substitute.
    EXPECT_EQ(imageOf(ImageProviderBase::loadPixmap(archive, cache, u"NoSuchImage", u"SA")), missingPicture(u"SN"));

    EXPECT_EQ(reads, (std::map<std::u16string, int>{{u"NoSuchImage_SN.png", 1}, {u"NoSuchImage_SA.png", 1}}));
    ASSERT_EQ(log.items().size(), 2u);
    const kvr::LogItemBase& item = *log.items()[0];
    EXPECT_EQ(item.getMessageEntry(), &kvr::ui::qt::cat::MSG_ImageNotFound);
    EXPECT_EQ(item.getArguments()->getArgument(0), u"\uE000NoSuchImage_SN.png");
    EXPECT_EQ(item.getType(), kvr::LogTypeError); // the product is not in its Gamma phase
    EXPECT_EQ(item.getImportance(), kvr::LogImportanceNormal);
    EXPECT_EQ(item.getFunctionName(), u"FNC_loadPixmap");
}

TEST_F(ImageProviderTest, UsagesFixSizeCodesIconPatternsAndWidths)
{
    struct Width {
        int usage;
        bool large;
        int width;
    };
    for (const Width& w : {Width{8, true, 32}, Width{8, false, 20}, Width{0, true, 20}, Width{6, false, 48},
                           Width{9, false, 0}, Width{14, true, 45}}) {
        SCOPED_TRACE(w.usage);
        EXPECT_EQ(ImageProviderBase::getWidth(w.usage, w.large), w.width);
    }

    const QIcon smallOnly = ImageProviderBase::getIconSet(archive, cache, 0, u"Copy");
    EXPECT_EQ(smallOnly.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(20, 20)});
    EXPECT_EQ(smallOnly.availableSizes(QIcon::Active, QIcon::Off), QList<QSize>{QSize(20, 20)});
    const QIcon mediumOnly = ImageProviderBase::getIconSet(archive, cache, 2, u"Copy");
    EXPECT_EQ(mediumOnly.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(24, 24)});
    EXPECT_TRUE(mediumOnly.availableSizes(QIcon::Active, QIcon::Off).isEmpty());

    // The toggle form shows the active pictures when the action is on.
    const QIcon toggle = ImageProviderBase::getIconSet(archive, cache, 8, u"Copy");
    EXPECT_EQ(toggle.availableSizes(QIcon::Normal, QIcon::Off), (QList<QSize>{QSize(20, 20), QSize(32, 32)}));
    EXPECT_EQ(toggle.availableSizes(QIcon::Normal, QIcon::On), (QList<QSize>{QSize(20, 20), QSize(32, 32)}));
    EXPECT_TRUE(toggle.availableSizes(QIcon::Active, QIcon::Off).isEmpty());
}

TEST_F(ImageProviderTest, RequestsWithoutAnEntryForTheUsageAreUnknownUsages)
{
    struct Case {
        const char* name;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"pixmap of an icon-set usage", [this] { pixmap(1, u"Info"); }},
        {"icon set of a pixmap usage", [this] { ImageProviderBase::getIconSet(archive, cache, 6, u"Info"); }},
        {"pixmap above 14", [this] { pixmap(15, u"Info"); }},
        {"negative pixmap usage", [this] { pixmap(-1, u"Info"); }},
        {"width above 14", [] { ImageProviderBase::getWidth(15, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(testsupport::raises(c.request, kvr::ui::qt::cat::MSG_UnknownUsage));
    }
    EXPECT_TRUE(reads.empty());
}

TEST(ToolkitImages, EveryRequestedPictureIsCompiledIn)
{
    struct Request {
        int usage;
        std::vector<const char16_t*> names;
    };
    const Request requests[] = {
        {4, {u"Setup"}},
        {6, {u"Info", u"Question", u"Exclamation", u"Critical", u"Fatal"}},
        {11, {u"OkGreen", u"FailureRed", u"FailureOrange"}},
        {12, {u"OkGreen", u"FailureRed", u"FailureOrange"}},
    };
    LogRecorder log;
    for (const Request& request : requests) {
        for (const char16_t* name : request.names) {
            SCOPED_TRACE(QString::fromUtf16(name).toStdString());
            EXPECT_FALSE(ImageProvider::getPixmap(request.usage, name).isNull());
        }
    }
    for (const char16_t* name : {u"About", u"Close", u"Copy", u"Cut", u"Delete", u"Quit", u"SystemInformation",
                                 u"New", u"Next", u"Open", u"Paste", u"Pause", u"Previous", u"Restore", u"Redo",
                                 u"Refresh", u"Save", u"Run", u"Stop", u"Undo", u"Zoom"})
        (void)ImageProvider::getIconSet(8, name);
    EXPECT_TRUE(log.items().empty()) << log.items().size() << " pictures are missing";
    EXPECT_EQ(kvr::ui::qt::images::missingImages.count, 18u);
}

} // namespace
