/*
 * Checks how display names become text and how a reference lists the named nodes on the way to its
 * target. A DisplayNameFormat picks parts of a DisplayName by bit flags, translates the fixed
 * texts and puts a marker in front. A DisplayPath is filled from the inside out and shares its
 * data with copies until one of them changes.
 */
#include "kvr/base/data/DisplayNameFormat.h"
#include "kvr/base/data/DisplayPath.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"

#include "support/ReferenceTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::test::silent;

// A private-use character that leads the formatted text even when no part is rendered. tr drops it
// and returns the rest as it stands.
constexpr char16_t marker = u'\uE000';

// A count of -1 means no count and renders nothing; 0 is a real count and gives (0 references).
DisplayName named(const std::u16string& type, const std::u16string& name, std::vector<std::uint32_t> indices,
                  const std::u16string& detail, std::int32_t count)
{
    DisplayName displayName(type, name, detail, count);
    displayName.setIndices(indices);
    return displayName;
}

struct FormatCase {
    // Read bit by bit: 1 type, 2 name, 4 indices, 8 detail, 16 count, 32 count in words. So 0x33
    // is 32 + 16 + 2 + 1 and gives type, name and (3 references).
    std::uint32_t flags;
    DisplayName name;
    std::u16string expected; // without the leading marker
};

TEST(DisplayNameFormatTest, RendersTheChosenParts)
{
    const DisplayName length(u"Dimension Settings", u"Length", u"", 3);
    // An empty part leaves no gap: flags 12 give [1] more, and flags 2 without a name leave just
    // the marker. Indices follow the name without a space.
    const FormatCase cases[] = {
        {7, length, u"Dimension Settings Length"},
        {31, length, u"Dimension Settings Length (3)"},
        {30, length, u"Length (3)"},
        {0x33, length, u"Dimension Settings Length (3 references)"},
        {0x32, named(u"", u"x", {}, u"", 1), u"x (1 reference)"},
        {0x32, named(u"", u"x", {}, u"", 0), u"x (0 references)"},
        {0x3f, named(u"T", u"x", {}, u"", -1), u"T x"},
        {7, named(u"", u"Table", {2, 5}, u"", -1), u"Table[2][5]"},
        {7, named(u"", u"Table", {4}, u"", -1), u"Table[4]"},
        {4, named(u"T", u"Table", {1, 2, 3}, u"d", 2), u"[1][2][3]"},
        {15, named(u"T", u"n", {1}, u"more", -1), u"T n[1] more"},
        {12, named(u"", u"", {1}, u"more", -1), u"[1] more"},
        {0x18, named(u"", u"", {}, u"more", 2), u"more (2)"},
        {2, named(u"T", u"", {}, u"", -1), u""},
        {31, DisplayName(), u""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const std::u16string text = DisplayNameFormat(c.flags).format(c.name);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.front(), marker);
        EXPECT_EQ(text.substr(1), c.expected) << "flags " << c.flags;
    }
}

TEST(DisplayNameFormatTest, TranslatesTextsButNotTheName)
{
    kvr::setTranslation(u"Deutsch", u"de");
    kvr::addTranslation(u"Dimension Settings", u"Maßeinstellungen");
    kvr::addTranslation(u"(%1 references)", u"(%1 Verweise)");
    kvr::addTranslation(u"Length", u"Länge");
    // Length has a translation too, so the mark must keep the name from turning into Länge.
    const DisplayName name(u"Dimension Settings", kvr::markDeveloperText(u"Length"), u"", 2);
    const std::u16string text = DisplayNameFormat(0x33).format(name);
    // The reset comes before the checks, so tr below works without the German entries and has just
    // the marker to remove.
    kvr::resetTranslation();
    EXPECT_EQ(text, std::u16string(1, marker) + u"Maßeinstellungen Length (2 Verweise)");
    EXPECT_EQ(kvr::tr(text), u"Maßeinstellungen Length (2 Verweise)");
}

TEST(DisplayNameFormatTest, ProcessWideFormatsCarryTheirFlags)
{
    EXPECT_EQ(DisplayNameFormat::typeNameAndIndices().getFlags(), 7u);
    const std::uint32_t flags[] = {
        DisplayNameFormat::name().getFlags(),
        DisplayNameFormat::typeAndName().getFlags(),
        DisplayNameFormat::nameAndIndices().getFlags(),
        DisplayNameFormat::typeNameAndIndices().getFlags(),
        DisplayNameFormat::typeNameIndicesAndDetail().getFlags(),
        DisplayNameFormat::allParts().getFlags(),
        DisplayNameFormat::nameIndicesAndDetail().getFlags(),
        DisplayNameFormat::allButTypeText().getFlags(),
        DisplayNameFormat::allPartsWithReferenceCount().getFlags(),
    };
    EXPECT_EQ(std::vector<std::uint32_t>(std::begin(flags), std::end(flags)),
              (std::vector<std::uint32_t>{2, 3, 6, 7, 15, 31, 14, 30, 31}));
    // Both carry 31, so their flags cannot tell them apart; they must still be separate objects.
    EXPECT_NE(&DisplayNameFormat::allParts(), &DisplayNameFormat::allPartsWithReferenceCount());
}

TEST(DisplayNameTest, EmptyOnlyWithoutAnyPart)
{
    EXPECT_TRUE(DisplayName().isEmpty());
    EXPECT_TRUE(DisplayName(u"", u"", u"", -1).isEmpty());
    // 0 is a count and therefore a part, unlike -1. An index of 0 is enough in the same way.
    EXPECT_FALSE(DisplayName(u"", u"", u"", 0).isEmpty());
    EXPECT_FALSE(DisplayName(u"x").isEmpty());
    EXPECT_FALSE(named(u"", u"", {0}, u"", -1).isEmpty());
    EXPECT_FALSE(DisplayName(u"", u"", u"d", -1).isEmpty());
}

TEST(DisplayPathTest, PrependingToACopyLeavesTheOriginal)
{
    DisplayPath path;
    path.prepend(DisplayName(u"inner"));
    DisplayPath copy = path;
    EXPECT_TRUE(path.isShared());
    // Until this prepend both paths share one list; now copy gets its own and path is the sole
    // user of the old one.
    copy.prepend(DisplayName(u"outer"));
    EXPECT_FALSE(path.isShared());
    ASSERT_EQ(path.getSize(), 1u);
    ASSERT_EQ(copy.getSize(), 2u);
    EXPECT_EQ(copy.getNames()[0].getName(), u"outer");
    EXPECT_EQ(copy.getNames()[1].getName(), u"inner");
    EXPECT_EQ(path.getNames()[0].getName(), u"inner");
}

// An array that names itself in display paths, as settings objects do; the base of a
// path is not part of it.
class NamedArray : public Array {
public:
    explicit NamedArray(std::u16string name) : name_(std::move(name)) {}
    // Adds this array's name, then lets Array carry the walk on to the holder above. As the walk
    // starts at the target, prepending puts the outermost name first.
    PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) override
    {
        if (!name_.empty() && base != this)
            path.prepend(DisplayName(name_));
        return Array::determineDisplayPath(path, base);
    }

private:
    std::u16string name_;
};

std::vector<std::u16string> namesOf(const DisplayPath& path)
{
    std::vector<std::u16string> names;
    for (const DisplayName& name : path.getNames())
        names.push_back(name.getName());
    return names;
}

TEST(ReferenceDisplayPathTest, ListsTheNamedNodesFromBelowTheBaseToTheTarget)
{
    SmartPointer<Array> root(new NamedArray(u"root"));
    SmartPointer<Array> outer(new NamedArray(u"outer"));
    SmartPointer<Array> unnamed(new NamedArray(u""));
    SmartPointer<Array> target(new NamedArray(u"target"));
    root->addArray(u"o", outer, silent);
    outer->addArray(u"u", unnamed, silent);
    unnamed->addArray(u"t", target, silent);
    unnamed->addInt(u"i", 1, silent);

    Reference toArray(root.get());
    toArray.setPath(ItemPath(u"o.u.t"));
    // getItem resolves the path and links the reference, without which getDisplayPath would raise.
    // root is the base and unnamed has no name, so outer and target remain.
    ASSERT_TRUE(toArray.getItem());
    EXPECT_EQ(namesOf(toArray.getDisplayPath()), (std::vector<std::u16string>{u"outer", u"target"}));

    Reference toInt(root.get());
    toInt.setPath(ItemPath(u"o.u.i"));
    ASSERT_TRUE(toInt.getItem());
    // The Int adds no name of its own, so the list ends with the last named array above it.
    EXPECT_EQ(namesOf(toInt.getDisplayPath()), (std::vector<std::u16string>{u"outer"}));

    Reference fromOuter(outer.get());
    fromOuter.setPath(ItemPath(u"u.t"));
    ASSERT_TRUE(fromOuter.getItem());
    EXPECT_EQ(namesOf(fromOuter.getDisplayPath()), (std::vector<std::u16string>{u"target"}));
}

TEST(ReferenceDisplayPathTest, NeedsALinkedReference)
{
    kvr::test::ReferenceTree tree;
    Reference unlinked(tree.root.get());
    unlinked.setPath(ItemPath(u"a.w"));
    // Setting the path alone does not link the reference, and the failing call does not link it
    // either.
    EXPECT_TRUE(testsupport::raises([&] { unlinked.getDisplayPath(); }, cat::MSG_DisplayPathNotAvailable));
    EXPECT_FALSE(unlinked.isLinked());
}

} // namespace
