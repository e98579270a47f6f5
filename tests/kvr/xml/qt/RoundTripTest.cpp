// Random trees of every kind of value written, read back and written again: the second
// document must equal the first byte for byte. Texts may hold any code unit but NUL,
// which the writer refuses; xmllint and Python's ElementTree must accept the documents
// whose texts hold only characters that XML 1.0 allows below U+10000 (the escape writes
// every other code unit as a reference of its own, which XML 1.0 does not know).

#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/Values.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/qt/ArrayReader.h"
#include "support/DependencyDocument.h"
#include "support/XmlTestSupport.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace kvr::xml::test {
namespace {

using base::Array;

using kvr::test::silent;

// Writes `root` into a memory stream of its own and returns the bytes. The writer gets the same
// registry as `readTree`, so both directions see the same test module.
std::string write(const SmartPointer<Array>& root)
{
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(64 * 1024));
    ArrayWriter::writeArray(base::StreamPointer(stream.get()), moduleId, root, &dependencytest::testRegistry());
    return bytesOf(*stream);
}

SmartPointer<Array> readTree(const std::string& bytes)
{
    return ArrayReader::readArray(streamOf(bytes), false, {}, {}, {}, &dependencytest::testRegistry());
}

// Builds one pseudo-random tree from a seed. `make` starts the recursion in `fill`, which hands
// leaves to `addPlain` and on the way records which arrays may be shared and which values a
// reference may point to. Use one maker per tree: the recorded arrays and paths are not cleared,
// so a second `make` would mix in those of the first.
class TreeMaker {
public:
    // Which code units the texts hold.
    enum class Texts { XmlBelowPlane1, AnyButNul, AnyWithNul };

    // The seed drives every choice, so a failing seed can be run again with the same build and
    // gives the same tree.
    TreeMaker(unsigned seed, Texts texts) : random_(seed), texts_(texts) {}

    SmartPointer<Array> make()
    {
        SmartPointer<Array> root(new Array);
        // The root's prefix is empty but present. An array with no entry at all is one that no
        // chain of identifiers leads to, and its values are never recorded as targets.
        prefixes_[root.get()] = u"";
        fill(*root, 0);
        // References to elements made above, counted from the root.
        for (int i = 0; i < 3 && !paths_.empty(); ++i) {
            const auto& [path, type] = paths_[pick(paths_.size())];
            // The targets come from `paths_`, so each reference names a value that is in the tree,
            // with its type. Identifiers "ref0" to "ref2" cannot collide with the "e0", "e1" that
            // `fill` gives out.
            root->addReference(u"ref" + StringConverter::intToWString(i),
                               base::ArrayElementReference(type, base::ItemPath(path), root.get()), silent);
            // The reference was just appended, hence the last index.
            root->getValue(root->getSize() - 1)->getReference()->getItem();
        }
        return root;
    }

    // Whether a text holds a NUL.
    bool usedNul() const { return usedNul_; }

private:
    // A uniform index from 0 to count - 1: `pick(4)` gives 0 to 3. `count` must not be 0, as the
    // subtraction would wrap to the largest size_t; callers check for empty containers first.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

    // Joins one to four pieces. With AnyWithNul a piece is ordinary half of the time, a NUL one
    // time in eight and otherwise from `outsideXml`. The result may be empty, since one of the
    // ordinary pieces is.
    std::u16string text()
    {
        static const std::u16string pieces[] = {u"plain", u"a<b>&c\"d'e",  u"\u00E9\u20AC\u03A9", u"\t\r\n", u"{|}~",
                                                u"",      u" two  spaces "};
        // The test of random trees looks for the references of these pieces in the documents, such
        // as "&#1;&#31;" for the fourth, so a change here needs one there. U+1F600 is a legal
        // character, but is listed because the escape writes it as two surrogate references.
        static const std::u16string outsideXml[] = {u"\U0001F600", std::u16string(1, char16_t(0xD800)),
                                                    std::u16string(1, char16_t(0xDFFF)), u"\x01\x1F",
                                                    std::u16string{char16_t(0xFFFE), char16_t(0xFFFF)}};
        std::u16string result;
        for (std::size_t n = 1 + pick(4); n > 0; --n) {
            if (texts_ == Texts::XmlBelowPlane1 || pick(2) == 0) {
                result += pieces[pick(std::size(pieces))];
            } else if (texts_ == Texts::AnyWithNul && pick(4) == 0) {
                // Appended as a single unit: `+=` with a literal would stop at the NUL and add
                // nothing.
                result.push_back(u'\0');
                usedNul_ = true;
            } else {
                result += outsideXml[pick(std::size(outsideXml))];
            }
        }
        return result;
    }

    // Adds one leaf of random type and, where a reference can reach it, records its path. Of the
    // 15 draws, 13 and 14 both fall to the default, so WString comes up twice as often as any
    // other type.
    void addPlain(Array& array, const std::u16string& id)
    {
        std::unique_ptr<base::ValueType> value;
        switch (pick(15)) {
        case 0: value = std::make_unique<base::Bool>(pick(2) == 1); break;
        case 1: value = std::make_unique<base::Char>(static_cast<char>('a' + pick(26))); break;
        case 2: value = std::make_unique<base::UChar>(static_cast<std::uint8_t>(pick(256))); break;
        case 3: value = std::make_unique<base::WChar>(pick(2) ? u'\u00E9' : u'Q'); break;
        // The subtraction wraps in size_t, and the cast keeps the low 16 bits: a draw of 0 becomes
        // -32768, 65535 becomes 32767, so the whole range is covered.
        case 4: value = std::make_unique<base::Short>(static_cast<std::int16_t>(pick(65536) - 32768)); break;
        case 5: value = std::make_unique<base::Long>(static_cast<std::int32_t>(random_())); break;
        case 6: value = std::make_unique<base::ULong>(static_cast<std::uint32_t>(random_())); break;
        // Division by 7 gives mostly values without a short decimal form, which shows whether the
        // written digits read back to the same float.
        case 7: value = std::make_unique<base::Float>(static_cast<float>(random_()) / 7.0f); break;
        case 8: value = std::make_unique<base::Int>(static_cast<std::int32_t>(random_())); break;
        case 9: value = std::make_unique<base::UInt>(static_cast<std::uint32_t>(random_())); break;
        case 10: value = std::make_unique<base::Double>(static_cast<double>(random_()) / 3.0, pick(2) ? 1 : 0); break;
        case 11: value = std::make_unique<base::String>("latin \xE9 <&>"); break;
        case 12: value = std::make_unique<base::Nil>(); break;
        default: value = std::make_unique<base::WString>(text()); break;
        }
        // All four combinations of the bits 1 and 4.
        static const std::uint8_t flags[] = {4, 5, 0, 1};
        value->setFlags(flags[pick(std::size(flags))]);
        // Type and quantity are read before the value is moved into the array, which leaves
        // `value` null.
        const std::int32_t type = value->getType();
        const std::uint16_t quantity = value->getQuantityId();
        if (id.empty())
            array.addElement(std::move(value), silent);
        else
            array.addElement(std::move(value), id, silent);
        const auto prefix = prefixes_.find(&array);
        // Only a named value that is not Nil, in an array itself reached by names, becomes a
        // target. With the prefix "e2." and the identifier "e0" the path is "e2.e0".
        if (type != base::ValueTypeIds::Nil && !id.empty() && prefix != prefixes_.end())
            paths_.emplace_back(prefix->second + id, base::TypeInfo(type, quantity));
    }

    // An empty identifier selects the overload for an unnamed element. The identifier comes first
    // here, but second in `addElement`.
    static void addArray(Array& array, const std::u16string& id, const SmartPointer<Array>& nested)
    {
        if (id.empty())
            array.addArray(nested, silent);
        else
            array.addArray(id, nested, silent);
    }

    // Adds two to seven elements. Kinds 0 to 5 are plain values, 6 a Settings, 7 a new array, 8 a
    // shared one, 9 a Point; kind 8 turns plain while no array is finished. From depth 3 on only
    // plain values are added, which ends the recursion.
    void fill(Array& array, int depth)
    {
        const std::size_t count = 2 + pick(6);
        for (std::size_t i = 0; i < count; ++i) {
            const std::u16string id = pick(5) == 0 ? std::u16string() : u"e" + StringConverter::intToWString(int(i));
            const std::size_t kind = depth < 3 ? pick(10) : 0;
            if (kind == 7) {
                SmartPointer<Array> nested(new Array);
                const auto prefix = prefixes_.find(&array);
                // Set before the nested array is filled, because its elements look the prefix up
                // as they are added. Under an unnamed array no entry is made, nor for anything
                // below it.
                if (!id.empty() && prefix != prefixes_.end())
                    prefixes_[nested.get()] = prefix->second + id + u".";
                addArray(array, id, nested);
                fill(*nested, depth + 1);
                // Only a finished array is shared: an array holding its own holder
                // cannot be stored.
                arrays_.push_back(nested);
            } else if (kind == 8 && !arrays_.empty()) {
                // Shared: an array already in the tree, held once more.
                addArray(array, id, arrays_[pick(arrays_.size())]);
            } else if (kind == 9) {
                // About half of the later draws reuse the last Point, so the same object is held
                // in several places of the tree.
                if (!point_ || pick(2) == 0) {
                    point_ = SmartPointer<dependencytest::Point>(new dependencytest::Point);
                    point_->x = static_cast<std::int32_t>(pick(1000));
                }
                if (id.empty())
                    array.addStorable(point_, silent);
                else
                    array.addStorable(id, point_, silent);
            } else if (kind == 6) {
                // Neither the Settings nor its text is recorded, so it is never shared or referred
                // to. Its text can still hold a NUL and set `usedNul_`.
                SmartPointer<dependencytest::Settings> settings(new dependencytest::Settings);
                settings->addWString(u"name", text(), silent);
                addArray(array, id, settings);
            } else {
                addPlain(array, id);
            }
        }
    }

    std::mt19937 random_;
    Texts texts_;
    bool usedNul_ = false;
    // Finished nested arrays, the candidates for sharing.
    std::vector<SmartPointer<Array>> arrays_;
    // Path from the root to each array reachable by names, with the trailing dot: "e2.e0.".
    std::map<const Array*, std::u16string> prefixes_;
    std::vector<std::pair<std::u16string, base::TypeInfo>> paths_;
    SmartPointer<dependencytest::Point> point_;
};

// Runs both tools on a temporary file and judges by their exit status. The second runs even if the
// first refuses, so `report` names each that did. The process id in the file name keeps test
// processes running side by side apart.
bool externalToolsAccept(const std::string& bytes, std::string& report)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kvr-xml-roundtrip-" + std::to_string(getpid()) + ".xml");
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // tool opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    const std::string lint = "xmllint --noout '" + file.string() + "' 2>&1";
    const std::string python =
        "python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' '" + file.string() + "' 2>&1";
    bool accepted = true;
    for (const std::string& command : {lint, python}) {
        // The command already ends in "2>&1", so errors go to the test's own output and only then
        // is standard output discarded: the tools' complaints stay visible.
        if (std::system((command + " > /dev/null").c_str()) != 0) {
            accepted = false;
            report += command + " refused the document\n";
        }
    }
    std::filesystem::remove(file);
    return accepted;
}

// Stored texts as the format escapes them, one reference per code unit: controls,
// U+FFFE and U+FFFF, surrogates alone or in a pair. Documents written so over the
// years are read as those code units and written again byte for byte.
TEST(RoundTrip, EveryCodeUnitTheEscapeWritesReadsBackAsWritten)
{
    // `escaped` must be spelled exactly as the writer spells it, in decimal and with "{" as
    // "&#123;", because the document is compared with what is written again. "&#xFFFE;" would read
    // the same but come back as "&#65534;".
    const struct {
        const char* name;
        std::u16string escaped; // the element text in the document
        std::u16string units;   // the text it stands for
    } cases[] = {
        {"U+0001 between letters", u"a&#1;b", u"a\u0001b"},
        {"escape and unit separator", u"&#27;&#31;", u"\x1B\x1F"},
        {"U+FFFE", u"&#65534;", std::u16string(1, char16_t(0xFFFE))},
        {"U+FFFF", u"&#65535;", std::u16string(1, char16_t(0xFFFF))},
        {"U+FFFF before more text", u"&#65535;&#65535;z", std::u16string{char16_t(0xFFFF), char16_t(0xFFFF), u'z'}},
        {"lone high surrogate", u"&#55296;", std::u16string(1, char16_t(0xD800))},
        {"lone low surrogate", u"x&#56832;", std::u16string{u'x', char16_t(0xDE00)}},
        {"reversed pair", u"&#56832;&#55357;", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}},
        {"surrogate pair", u"&#55357;&#56832;", u"\U0001F600"},
        {"tab, line ends and markup", u"&#9;&#13;&#10;&lt;&amp;&#123;&#233;", u"\t\r\n<&{\u00E9"},
    };
    // The frame of the documents: one element whose identifier and value hold the text.
    SmartPointer<Array> frame(new Array);
    frame->addWString(u"@ID@", u"@TEXT@", silent);
    const std::u16string frameText = utf16Text(write(frame));
    // If the writer changed the placeholders or their elements, the replacements below would miss
    // and the cases would test nothing.
    ASSERT_NE(frameText.find(u"<id>@ID@</id>"), std::u16string::npos) << utf8(frameText);
    ASSERT_NE(frameText.find(u"<wstring>@TEXT@</wstring>"), std::u16string::npos) << utf8(frameText);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = frameText;
        // For "a&#1;b" the identifier becomes "ia&#1;b", so the same escape is checked in an
        // identifier and in a value.
        StringConverter::replaceAll(text, u"@ID@", u"i" + c.escaped);
        StringConverter::replaceAll(text, u"@TEXT@", c.escaped);
        const std::string document = utf16Bytes(text);

        SmartPointer<Array> read;
        const auto raised = testsupport::raisedBy([&] { read = readTree(document); });
        ASSERT_FALSE(raised) << utf8(raised->toWString());
        ASSERT_EQ(read->getSize(), 1u);
        EXPECT_EQ(read->getWString(0u), c.units);
        EXPECT_EQ(read->getId(0), u"i" + c.units);
        const std::string again = write(read);
        EXPECT_EQ(again, document) << utf8(utf16Text(again));
        const SmartPointer<Array> back = readTree(again);
        EXPECT_EQ(back->getWString(0u), c.units);
        EXPECT_EQ(back->getId(0), u"i" + c.units);
    }
}

// A pair that this program wrote as one reference to its code point reads as the same
// two code units, written since as the escape writes them.
TEST(RoundTrip, APairWrittenAsOneReferenceReadsAsItsTwoCodeUnits)
{
    SmartPointer<Array> frame(new Array);
    frame->addWString(u"t", u"@TEXT@", silent);
    std::u16string text = utf16Text(write(frame));
    StringConverter::replaceAll(text, u"@TEXT@", u"&#128512;");
    const SmartPointer<Array> read = readTree(utf16Bytes(text));
    EXPECT_EQ(read->getWString(u"t"), u"\U0001F600");
    // 128512 is 0x1F600; less 0x10000 that leaves 0xF600, whose upper ten bits give 0xD83D (55357)
    // and lower ten 0xDE00 (56832).
    StringConverter::replaceAll(text, u"&#128512;", u"&#55357;&#56832;");
    EXPECT_EQ(utf8(utf16Text(write(read))), utf8(text));
}

TEST(RoundTrip, RandomTreesReadBackAsWritten)
{
    // Done before the first tree is read, as these trees hold Point and Settings objects, unlike
    // the frames of the tests above.
    kvr::GlobalObjectFactory::registerPredefinedFactory(dependencytest::makeTestObject, dependencytest::testModule);
    // Without both tools the documents go unchecked, "checked by the tools" stays false and the
    // last loop fails, so the test needs them installed.
    const bool haveTools = std::system("command -v xmllint > /dev/null && command -v python3 > /dev/null") == 0;
    // What the trees of all seeds met, so that the test keeps covering every kind.
    std::map<std::string, bool> met{
        {"<sto ", false},    {"<cus ", false},     {"<reference ", false},      {"&#55357;&#56832;", false},
        {"&#55296;", false}, {"&#1;&#31;", false}, {"&#65534;&#65535;", false}, {"bwp=", false},
        {"flags=", false},   {"qty=", false},      {"refused", false},          {"checked by the tools", false}};
    using Texts = TreeMaker::Texts;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        // Eight of the 24 seeds go to each kind of text.
        const Texts texts = seed % 3 == 0   ? Texts::XmlBelowPlane1
                            : seed % 3 == 1 ? Texts::AnyButNul
                                            : Texts::AnyWithNul;
        SCOPED_TRACE("seed " + std::to_string(seed));
        TreeMaker maker(seed, texts);
        const SmartPointer<Array> tree = maker.make();
        // The escape cannot write a NUL (it would end the text): refused, never cut.
        if (maker.usedNul()) {
            // A tree with a NUL ends here; one made with AnyWithNul that happened to get none goes
            // through the round trip like the others.
            const auto refused = testsupport::raisedBy([&] { write(tree); });
            ASSERT_TRUE(refused);
            EXPECT_EQ(messageChain(*refused).front(), cat::MSG_CharacterNotWritable.id);
            met["refused"] = true;
            continue;
        }
        const std::string first = write(tree);
        SmartPointer<Array> back;
        const auto raised = testsupport::raisedBy([&] { back = readTree(first); });
        ASSERT_FALSE(raised) << utf8(raised->toWString()) << utf8(utf16Text(first));
        const std::string second = write(back);
        const std::string text = utf8(utf16Text(first));
        // Once seen, a part stays seen, whatever later seeds produce.
        for (auto& [part, seen] : met)
            seen = seen || text.find(part) != std::string::npos;
        // Compared as UTF-8 so that a mismatch prints as readable text.
        EXPECT_EQ(utf8(utf16Text(second)), utf8(utf16Text(first)));
        if (haveTools && texts == Texts::XmlBelowPlane1) {
            met["checked by the tools"] = true;
            std::string report;
            EXPECT_TRUE(externalToolsAccept(first, report)) << report << utf8(utf16Text(first));
        }
    }
    for (const auto& [part, seen] : met)
        EXPECT_TRUE(seen) << part;
}

} // namespace
} // namespace kvr::xml::test
