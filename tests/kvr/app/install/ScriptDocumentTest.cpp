// The install script in its stored XML form: a hand-written "__info__" in UTF-8 and in
// UTF-16 read into the model, written back by the array writer, accepted by xmllint and
// read again; bad scripts refused with clear errors. Built once the XML storage is part
// of the tree.

#if __has_include("kvr/xml/qt/ArrayReader.h") && __has_include("support/XmlTestSupport.h")

#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/app/install/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/ClosedRegistry.h"
#include "support/Raises.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

using namespace kvr::app::install;
using kvr::base::Array;
using kvr::base::SmartPointer;
using kvr::StringConverter;

// Takes an install script from stored XML into the InstallScript model and back. One test reads
// info.xml as UTF-8 and as UTF-16, compares the model with fixed expectations, writes it and reads
// the result again; the other damages one spot per case and expects the reading to fail. Reading
// and writing share one transition registry. The expected values are tied to info.xml, so the two
// must change together.
std::string fixture()
{
    const char* root = std::getenv("KVR_TEST_DATA");
    // Without KVR_TEST_DATA the path is relative to the working directory. A file that cannot be
    // opened raises nothing here and gives an empty string.
    std::ifstream in(std::string(root ? root : "tests/data") + "/install/info.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture as UTF-16LE with its mark, as the framework's writer stores documents.
std::string utf16Fixture()
{
    std::string text = fixture();
    // 16 is the length of encoding="UTF-8" with its quotes (9 + 7). The declaration has to agree
    // with the new byte form.
    text.replace(text.find("encoding=\"UTF-8\""), 16, "encoding=\"UTF-16\"");
    return kvr::xml::test::utf16Bytes(StringConverter::fromUtf8(text));
}

const kvr::base::VersionTransitionRegistry& registry()
{
    // Static, because the returned reference must stay valid after the call.
    static const kvr::test::ClosedRegistry closed(getInstallTransitions());
    return closed.get();
}

// Parses the bytes into a generic Array and lets an empty script fill itself from it. Failures of
// either step pass to the caller, which BadScriptsAreRefused relies on.
SmartPointer<InstallScript> readScript(const std::string& bytes)
{
    registerInstallLibrary();
    const SmartPointer<Array> root =
        kvr::xml::ArrayReader::readArray(kvr::xml::test::streamOf(bytes), false, {}, {}, {}, &registry());
    auto script = kvr::base::makeSmartPointer<InstallScript>();
    script->fromArray(*root, false);
    return script;
}

std::string writeScript(const InstallScript& script)
{
    SmartPointer<kvr::base::MemoryStream> stream(new kvr::base::MemoryStream(64 * 1024));
    kvr::xml::ArrayWriter::writeArray(kvr::base::StreamPointer(stream.get()), kvr::measuringProductModuleId,
                                      script.toArray(), &registry());
    return kvr::xml::test::bytesOf(*stream);
}

// Used after the first reading and again after the rewrite, so a value the writer loses shows in
// the second call. A failed ASSERT leaves only this function; the calling test goes on.
void expectFixtureScript(const InstallScript& script)
{
    EXPECT_EQ(script.getModuleId(), 2);
    // An XML parser reports a literal CR LF as LF alone, so the \r expected here survives only if
    // it is stored in another form.
    EXPECT_EQ(script.getAgreement(),
              u"Lizenzvertrag f\u00FCr Vantrel \u2013 bitte lesen.\r\n\u00DCbersetzung \u00A9 2008, \u65E5\u672C\u8A9E");
    EXPECT_EQ(script.getDirectory().getText(), u"$${PROGRAM_FILES}\\Vantrel");
    EXPECT_EQ(script.getCaption(), u"Vantrel 1.6 Setup");
    EXPECT_TRUE(script.isUpgradeEnabled());

    ASSERT_EQ(script.getFileCount(), 3u);
    // The first and third sources differ only in case, yet stay separate records, each with its
    // own spelling and destination.
    const struct {
        const char16_t* source;
        const char16_t* destination;
        bool readOnly;
    } files[] = {
        {u"bin\\Vorn.exe", u"bin\\Vorn.exe", true},
        {u"docs\\Readme.txt", u"$${COMMON_DOCUMENTS}\\Vantrel\\Readme.txt", false},
        {u"BIN\\vorn.exe", u"old\\Vorn.exe", false},
    };
    for (std::uint32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(script.getFile(index)->getSource().getText(), files[index].source);
        EXPECT_EQ(script.getFile(index)->getDestination(), files[index].destination);
        EXPECT_EQ(script.getFile(index)->isReadOnly(), files[index].readOnly);
    }

    ASSERT_EQ(script.getLinkCount(), 2u);
    const SmartPointer<InstallLink> vorn = script.getLink(0);
    EXPECT_EQ(vorn->getName(), u"Vantrel");
    EXPECT_EQ(vorn->getArguments(), u"/log \"$${DOCUMENTS}\"");
    EXPECT_EQ(vorn->getIconIndex(), 1u);
    // Order and duplicates are kept: the first and third destinations are equal.
    EXPECT_EQ(vorn->getDestinations(), (std::vector<std::u16string>{u"$${PROGRAMS}\\Vantrel", u"$${COMMON_DESKTOP}",
                                                                    u"$${PROGRAMS}\\Vantrel"}));
    const SmartPointer<InstallLink> readme = script.getLink(1);
    EXPECT_EQ(readme->getName(), u"Readme");
    EXPECT_EQ(readme->getArguments(), u"");
    EXPECT_TRUE(readme->getIconFile().isEmpty());
    EXPECT_EQ(readme->getDestinations(), (std::vector<std::u16string>{u"$${STARTMENU}", u"$${SENDTO}"}));
}

bool xmllintAccepts(const std::string& bytes)
{
    // Without xmllint the check counts as passed, so the test also runs on machines that lack it.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return true;
    char name[] = "/tmp/kvr-script-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    // A short write skips xmllint and gives false; the temporary file is removed in either case.
    const bool accepted = written && std::system(("xmllint --noout " + std::string(name)).c_str()) == 0;
    std::remove(name);
    return accepted;
}

TEST(ScriptDocument, HandWrittenScriptsAreReadWrittenAndReadAgain)
{
    for (const auto& [encoding, bytes] : {std::pair{"UTF-8", fixture()}, std::pair{"UTF-16", utf16Fixture()}}) {
        SCOPED_TRACE(encoding);
        ASSERT_FALSE(bytes.empty());
        const SmartPointer<InstallScript> script = readScript(bytes);
        expectFixtureScript(*script);

        const std::string written = writeScript(*script);
        // The UTF-16LE mark is expected for both inputs: the output encoding does not follow that
        // of the document read.
        EXPECT_EQ(written.substr(0, 2), "\xFF\xFE");
        EXPECT_TRUE(xmllintAccepts(written));
        const SmartPointer<InstallScript> again = readScript(written);
        expectFixtureScript(*again);
        // Compared with the first output, not with the fixture, whose hand-made layout need not be
        // the writer's.
        EXPECT_EQ(writeScript(*again), written);
    }
}

TEST(ScriptDocument, BadScriptsAreRefused)
{
    const struct {
        const char* name;
        std::string from;
        std::string to;
        const kvr::MessageEntry* message; // of the failure or one of its causes; null: any
    } cases[] = {
        {"missing key", "<id>caption</id>", "<id>kaption</id>", &kvr::base::cat::MSG_ItemNotFound},
        {"wrong type", "<int>2</int>", "<wstring>zwei</wstring>", nullptr},
        {"unknown record UID", "uid=\"3407874\"", "uid=\"3407877\"", nullptr},
        {"file inside links", "<storable>7</storable>", "<storable>3</storable>", &cat::MSG_WrongRecordClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = fixture();
        const auto at = bytes.find(c.from);
        // Keeps a case from testing an undamaged script after the fixture's text has changed.
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, c.from.size(), c.to);
        const auto thrown = testsupport::raisedBy([&] { readScript(bytes); });
        ASSERT_TRUE(thrown);
        if (c.message) {
            // The expected message may sit below a more general failure, so the whole chain of
            // causes is searched, not just the outermost entry.
            const std::vector<int> chain = kvr::xml::test::messageChain(*thrown);
            EXPECT_NE(std::find(chain.begin(), chain.end(), c.message->id), chain.end())
                << StringConverter::toUtf8(thrown->getReason());
        }
    }
}

} // namespace

#endif
