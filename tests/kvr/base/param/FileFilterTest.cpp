// File types of file dialogs: filter texts, the dialog's filter list and default
// extensions.

#include "kvr/base/param/FileFilter.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <gtest/gtest.h>

namespace {

using kvr::base::FileFilter;

TEST(FileFilter, AnEmptyFilterGivesEmptyTextsForEveryIndex)
{
    const FileFilter filter;
    EXPECT_EQ(filter.getCount(), 0u);
    EXPECT_EQ(filter.toFilterString(), u"");
    // The last index is the largest 32-bit number: a bounds check that added 1 to it would wrap to
    // 0 and let it through.
    for (std::uint32_t index : {0u, 1u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        EXPECT_EQ(filter.getFilterText(index), u"");
        EXPECT_EQ(filter.getDefaultExtension(index), u"");
    }
}

TEST(FileFilter, EntriesGiveFilterTextsJoinedForTheDialog)
{
    // The constructor's arguments become entry 0, so the two added below have the indexes 1 and 2.
    FileFilter filter(u"Log Files", u"*.log");
    filter.addFilter(u"Texts", u"*.txt *.text");
    // If description and patterns were inserted one after the other, the %2 inside this
    // description would be replaced by the patterns.
    filter.addFilter(u"100%2 sure", u"*.%1");
    ASSERT_EQ(filter.getCount(), 3u);
    EXPECT_EQ(filter.getFilterText(0), u"Log Files (*.log)");
    EXPECT_EQ(filter.getFilterText(1), u"Texts (*.txt *.text)");
    // Placeholders inside the entry are not replaced again.
    EXPECT_EQ(filter.getFilterText(2), u"100%2 sure (*.%1)");
    EXPECT_EQ(filter.getFilterText(3), u"");
    EXPECT_EQ(filter.toFilterString(), u"Log Files (*.log);;Texts (*.txt *.text);;100%2 sure (*.%1)");
}

TEST(FileFilter, DescriptionsAreTranslatedPatternsAreNot)
{
    kvr::setTranslation(u"Deutsch", u"de");
    kvr::addTranslation(u"All files", u"Alle Dateien");
    // A translation for the pattern is registered on purpose: it must have no effect, since a
    // translated pattern would match other files.
    kvr::addTranslation(u"*.*", u"*.alle");
    const std::u16string translated = FileFilter::allFiles().getFilterText(0);
    kvr::resetTranslation();
    EXPECT_EQ(translated, u"Alle Dateien (*.*)");
    EXPECT_EQ(FileFilter::allFiles().toFilterString(), u"All files (*.*)");
}

TEST(FileFilter, TheDefaultExtensionIsTheFirstPatternWithoutItsFirstCharacter)
{
    // The first pattern runs up to the first blank, and its first character is dropped without a
    // look at what it is: readme becomes eadme. With a leading blank the first pattern is empty,
    // and so is the extension.
    const struct {
        std::u16string patterns;
        std::u16string expected;
    } cases[] = {
        {u"*.*", u".*"},
        {u"*.txt", u".txt"},
        {u"*.txt *.log", u".txt"},
        {u"*.txt  *.log", u".txt"},
        {u"readme", u"eadme"},
        {u"*", u""},
        {u" *.txt", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const FileFilter filter(u"Type", c.patterns);
        EXPECT_EQ(filter.getDefaultExtension(0), c.expected) << kvr::StringConverter::toUtf8(c.patterns);
        EXPECT_EQ(filter.getDefaultExtension(1), u"");
    }
    EXPECT_EQ(FileFilter::allFiles().getCount(), 1u);
    EXPECT_EQ(FileFilter::allFiles().getDefaultExtension(0), u".*");
}

TEST(FileFilter, CopiesHoldTheirOwnEntries)
{
    FileFilter original(u"Texts", u"*.txt");
    FileFilter copy(original);
    // Adding to the copy must leave the count of the source at 1, so the entries cannot be shared.
    copy.addFilter(u"Logs", u"*.log");
    EXPECT_EQ(original.getCount(), 1u);
    EXPECT_EQ(copy.getCount(), 2u);

    original = copy;
    EXPECT_EQ(original.toFilterString(), u"Texts (*.txt);;Logs (*.log)");
    // Assigning an object to itself must keep its entries; clearing the target before copying
    // would leave none.
    const FileFilter& self = original;
    original = self;
    EXPECT_EQ(original.getCount(), 2u);
    EXPECT_EQ(original.getUid(), 0x20072u);
    EXPECT_TRUE(original.isOfType(FileFilter::uid));
    EXPECT_FALSE(original.isOfType(0x20013));
}

} // namespace
