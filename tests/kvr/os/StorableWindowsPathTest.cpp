// Stored paths held absolute and stored relative to a provider's base directory.

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/os/BaseClasses.h"
#include "kvr/os/StorableWindowsPath.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::os::WindowsPath;

// Gives the same base directory on every call, so the expected absolute and relative texts can be
// written out in the tests.
class FixedBase : public PathProvider {
public:
    explicit FixedBase(std::u16string base) : base_(std::move(base)) {}
    WindowsPath getBasePath() const override { return WindowsPath(base_); }

private:
    std::u16string base_;
};

// Goes through toArray to show the text that would be stored, which may differ from the path the
// object holds.
std::u16string storedText(const StorableWindowsPath& path) { return path.toArray()->getWString(u"path"); }

TEST(StorableWindowsPath, WithoutProviderTheTextIsStoredAndReadUnchanged)
{
    // A relative path, an absolute one, one that climbs a level and an empty one: without a base,
    // none of them may be resolved or normalised.
    for (const char16_t* text : {u"a\\b.xml", u"C:\\Data\\x.xml", u"..\\up", u""}) {
        StorableWindowsPath path{WindowsPath(text)};
        const SmartPointer<Array> array = path.toArray();
        EXPECT_EQ(array->getTypeUid(), StorableWindowsPath::uid);
        EXPECT_EQ(array->getWString(u"path"), text);
        StorableWindowsPath back;
        back.fromArray(*array, true);
        EXPECT_EQ(back.getPath().toWString(), text);
    }
}

TEST(StorableWindowsPath, AProviderKeepsPathsAbsoluteAndStoresThemRelative)
{
    auto provider = makeSmartPointer<FixedBase>(u"C:\\Data\\Sets");
    StorableWindowsPath path;
    // False, because the path is still empty and the provider has nothing to resolve. Installed
    // over a relative path, the same call gives true.
    EXPECT_FALSE(path.setPathProvider(provider));
    EXPECT_EQ(path.getPathProvider().get(), provider.get());

    EXPECT_FALSE(path.setPath(WindowsPath(u"C:\\Data\\Sets\\a\\b.xml")));
    EXPECT_EQ(path.getPath().toWString(), u"C:\\Data\\Sets\\a\\b.xml");
    EXPECT_EQ(storedText(path), u"a\\b.xml");
    // Read again after storing, since making the relative text must not change the absolute path
    // held.
    EXPECT_EQ(path.getPath().toWString(), u"C:\\Data\\Sets\\a\\b.xml");

    StorableWindowsPath reader;
    reader.setPathProvider(provider);
    auto array = makeSmartPointer<Array>();
    // Reading joins the text to the base and normalises it: the single dot goes, x and the double
    // dot cancel out, and a\b.xml below C:\Data\Sets remains.
    array->addWString(u"path", u"a\\.\\x\\..\\b.xml", kvr::Iid::silent());
    reader.fromArray(*array, false);
    EXPECT_EQ(reader.getPath().toWString(), u"C:\\Data\\Sets\\a\\b.xml");

    // A path on another drive cannot be expressed relative to the base, so it is stored in full.
    EXPECT_FALSE(path.setPath(WindowsPath(u"D:\\Other\\c.xml")));
    EXPECT_EQ(storedText(path), u"D:\\Other\\c.xml");
    // An empty path stays empty and does not turn into the base directory.
    EXPECT_FALSE(path.setPath(WindowsPath(u"")));
    EXPECT_EQ(path.getPath().toWString(), u"");
}

TEST(StorableWindowsPath, InstallingAProviderResolvesARelativePathOnce)
{
    StorableWindowsPath path{WindowsPath(u"sub\\file.txt")};
    auto provider = makeSmartPointer<FixedBase>(u"C:\\Base");
    EXPECT_TRUE(path.setPathProvider(provider));
    EXPECT_EQ(path.getPath().toWString(), u"C:\\Base\\sub\\file.txt");
    // The path is absolute by now, so installing the provider again changes nothing and puts no
    // second C:\Base in front.
    EXPECT_FALSE(path.setPathProvider(provider));
    EXPECT_EQ(path.getPath().toWString(), u"C:\\Base\\sub\\file.txt");

    // A copy keeps the provider; removing it leaves the path absolute.
    const SmartPointer<Storable> copy = path.clone();
    // The cast is unchecked and relies on clone making an object of the same class.
    auto& copied = static_cast<StorableWindowsPath&>(*copy);
    EXPECT_EQ(copied.getPathProvider().get(), provider.get());
    // With the provider gone the stored text is the full path, where it would have been
    // sub\file.txt before.
    EXPECT_FALSE(copied.setPathProvider(nullptr));
    EXPECT_EQ(storedText(copied), u"C:\\Base\\sub\\file.txt");
}

TEST(StorableWindowsPath, OrdersByPathTextIgnoringCase)
{
    auto lower = makeSmartPointer<StorableWindowsPath>(WindowsPath(u"c:\\a"));
    auto upper = makeSmartPointer<StorableWindowsPath>(WindowsPath(u"C:\\A"));
    auto later = makeSmartPointer<StorableWindowsPath>(WindowsPath(u"C:\\b"));
    EXPECT_EQ(lower->compare(*upper), 0);
    // The distance is part of the expected result, not just the sign: -2 for a path that sorts
    // earlier, 2 for the reverse, 0 for texts that differ only in case.
    EXPECT_EQ(lower->compare(*later), -2);
    EXPECT_EQ(later->compare(*lower), 2);

    EXPECT_TRUE(lower->isOfType(StorableWindowsPath::uid));
    EXPECT_TRUE(lower->isOfType(Storable::uid));
    EXPECT_EQ(lower->getTypeName(), u"StorableWindowsPath");

    // Held by values: the value's text names the class, copies are paths again.
    StorableValue value{SmartPointer<Storable>(lower)};
    EXPECT_EQ(value.toWString(), u"Storable131090");
    EXPECT_EQ(value.duplicate()->compare(value), 0);
    // Equal by comparison but at another address: duplicating a value copies the object it holds
    // instead of sharing it.
    EXPECT_NE(value.duplicate()->getStorable().get(), lower.get());
}

} // namespace

namespace {

TEST(StorableWindowsPath, TheBaseCatalogueMakesItOnceTheOsLayerProvidesIt)
{
    // The base module is set up before the OS layer adds its classes to it. The repeated OS call
    // checks that a second registration does no harm.
    kvr::base::initializeModule();
    kvr::os::initializeBaseClasses();
    kvr::os::initializeBaseClasses();
    const std::unique_ptr<kvr::Identifiable> made =
        kvr::GlobalObjectFactory::make(kvr::base::StorableWindowsPath::uid, true);
    // The factory returns the general base type, so a wrong class shows up as null here and the
    // test stops before using it.
    const auto* path = dynamic_cast<kvr::base::StorableWindowsPath*>(made.get());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getPath().getText(), u"");
    EXPECT_FALSE(path->getPathProvider());
}

} // namespace
