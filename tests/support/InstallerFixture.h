/*
 * Turns a plain description of an install script into XML text and builds an installer file around
 * it. A Script becomes an array, passes through the InstallScript class and is stored as the entry
 * __info__ beside the payload files, which are then packed and joined to a program. installer.exe
 * holds a copy of payload.zip, so after a further pack() it is stale until appendPayload() runs
 * again. The shell commands share tool.log, which each run overwrites, so its text must be read
 * before the next command. The fake page is independent of this and records the calls it gets.
 */
#pragma once
// What the installer tests share: install scripts built as arrays and written by the
// framework's XML writer, installers made as the build makes them (the payload packed
// by Info-ZIP with the payload password, appended to a copy of a program, offsets
// fixed by `zip -A`), and a scripted upgrade page.

#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/app/installer/UpgradePage.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/xml/ArrayWriter.h"

#include "support/ArrayTestSupport.h"
#include "support/PrefixTest.h"

#include <QAbstractButton>
#include <QWizard>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace installertest {

using kvr::base::Array;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::test::silent;

struct FileRecord {
    std::u16string source;
    std::u16string destination;
    int attributes;
};

struct LinkRecord {
    std::u16string name;
    std::u16string file;
    std::u16string arguments;
    std::u16string workingDirectory;
    std::u16string iconFile;
    std::vector<std::u16string> destinations;
};

struct Script {
    int moduleId = 2;
    std::u16string agreement;
    std::u16string directory;
    std::u16string caption = u"Vantrel 1.6";
    // Stored as the element enableUpgradeVornScenarios.
    bool upgrade = false;
    std::vector<FileRecord> files;
    std::vector<LinkRecord> links;
};

inline SmartPointer<Array> records(const std::vector<SmartPointer<kvr::base::Storable>>& storables)
{
    auto array = makeSmartPointer<Array>();
    // The elements are added without ids, so they could not be told apart by id; duplicates are
    // allowed before the first one goes in.
    array->allowDuplicateIds();
    for (const auto& storable : storables)
        array->addStorable(storable, silent);
    return array;
}

// Files and links are first loaded into their own storable classes from small arrays, so the
// result nests InstallFile and InstallLink objects, not bare arrays. An empty list still yields
// its element, holding an empty array. The element names must match what the fromArray methods
// read.
inline SmartPointer<Array> toArray(const Script& script)
{
    std::vector<SmartPointer<kvr::base::Storable>> files;
    for (const FileRecord& file : script.files) {
        auto array = makeSmartPointer<Array>();
        array->addWString(u"source", file.source, silent);
        array->addWString(u"destination", file.destination, silent);
        array->addInt(u"attributes", file.attributes, silent);
        auto record = makeSmartPointer<kvr::app::install::InstallFile>();
        record->fromArray(*array, false);
        files.push_back(record);
    }
    std::vector<SmartPointer<kvr::base::Storable>> links;
    for (const LinkRecord& link : script.links) {
        auto destinations = makeSmartPointer<Array>();
        destinations->allowDuplicateIds();
        for (const auto& destination : link.destinations)
            destinations->addWString(destination, silent);
        auto array = makeSmartPointer<Array>();
        array->addWString(u"arguments", link.arguments, silent);
        // The description is derived, not taken from the record: a link named "Tool" gets "Starts
        // Tool".
        array->addWString(u"description", u"Starts " + link.name, silent);
        array->addArray(u"destinations", destinations, silent);
        array->addWString(u"file", link.file, silent);
        array->addWString(u"iconFile", link.iconFile, silent);
        array->addUInt(u"iconIndex", 1, silent);
        array->addWString(u"name", link.name, silent);
        array->addWString(u"workingDirectory", link.workingDirectory, silent);
        auto record = makeSmartPointer<kvr::app::install::InstallLink>();
        record->fromArray(*array, false);
        links.push_back(record);
    }
    auto array = makeSmartPointer<Array>();
    array->addInt(u"moduleId", script.moduleId, silent);
    array->addWString(u"agreement", script.agreement, silent);
    array->addWString(u"directory", script.directory, silent);
    array->addArray(u"files", records(files), silent);
    array->addArray(u"links", records(links), silent);
    array->addWString(u"caption", script.caption, silent);
    array->addBool(u"enableUpgradeVornScenarios", script.upgrade, silent);
    return array;
}

inline std::string scriptDocument(const Script& script)
{
    auto script_ = makeSmartPointer<kvr::app::install::InstallScript>();
    script_->fromArray(*toArray(script), false);
    SmartPointer<kvr::base::MemoryStream> stream(new kvr::base::MemoryStream(64 * 1024));
    // The script object writes itself back to an array here, so the document has the form that
    // InstallScript produces, not the hand-built one. The local stream pointer keeps the buffer
    // alive until its bytes are copied below.
    kvr::xml::ArrayWriter::writeArray(kvr::base::StreamPointer(stream.get()), 2, script_->toArray());
    return std::string(stream->getData(), stream->getSize());
}

class InstallerFixture : public testsupport::PrefixTest {
protected:
    // The installer's own file, as the wizard is given it.
    static constexpr char16_t installerPath[] = u"C:\\installer.exe";

    // Returns the command's exit code, or -1 when it did not exit normally, which no exit code (0
    // to 255) can equal. Callers put paths in single quotes, so the paths must not contain one.
    int run(const std::string& command)
    {
        // The parentheses make the redirections cover a whole "a && b" chain. Input comes from
        // /dev/null, so a tool that asks a question gets end of file instead of blocking the test.
        const int status =
            std::system(("(" + command + ") </dev/null >'" + prefix.host("tool.log") + "' 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool haveTool(const char* tool) { return run(std::string("command -v ") + tool) == 0; }

    static std::string password()
    {
        const std::vector<std::uint8_t> bytes = kvr::app::install::getArchivePassword();
        return std::string(bytes.begin(), bytes.end());
    }

    // "payload/<entry>" for every entry (paths with "/"), "payload/__info__" from the
    // script; "payload.zip" packed with the payload password; "installer.exe".
    void buildInstaller(const Script& script, const std::map<std::string, std::string>& entries)
    {
        // zip updates an archive that already exists, so without this removal entries of an
        // earlier build would stay in the new installer.
        run("rm -rf '" + prefix.host("payload") + "' '" + prefix.host("payload.zip") + "'");
        makeDirectory("payload");
        std::string names = "__info__";
        for (const auto& [entry, content] : entries) {
            // Creates the parent folders from the outside in: for "a/b/c.txt" first payload/a,
            // then payload/a/b. An entry without a slash needs none.
            for (std::size_t slash = entry.find('/'); slash != std::string::npos; slash = entry.find('/', slash + 1))
                run("mkdir -p '" + prefix.host("payload/" + entry.substr(0, slash)) + "'");
            write("payload/" + entry, content);
            // Quoted one by one, because pack() puts the list into a shell command as it stands.
            names += " '" + entry + "'";
        }
        write("payload/__info__", scriptDocument(script));
        pack(names, password());
        appendPayload();
    }

    // Adds (or replaces) entries of payload.zip under another password.
    void pack(const std::string& names, const std::string& with)
    {
        // The password goes to zip on its command line only; the output goes to a log.
        ASSERT_EQ(run("cd '" + prefix.host("payload") + "' && zip -q -P '" + with + "' ../payload.zip " + names), 0)
            << read("tool.log");
    }

    // The archive's offsets count from its own start, so behind a program of 30000 bytes each is
    // 30000 too small until zip -A rewrites them. This must run after pack(), and it replaces any
    // installer.exe changed by flipByteOfEntry().
    void appendPayload()
    {
        std::ifstream self("/bin/true", std::ios::binary);
        write("installer.exe", std::string(std::istreambuf_iterator<char>(self), {}) + read("payload.zip"), 0755);
        ASSERT_EQ(run("zip -q -A '" + prefix.host("installer.exe") + "'"), 0) << read("tool.log");
    }

    // Flips one byte in the middle of the stored data of the entry in installer.exe.
    void flipByteOfEntry(const std::string& entry)
    {
        std::string bytes = read("installer.exe");
        const std::size_t name = bytes.find(entry);
        ASSERT_NE(name, std::string::npos);
        // A local file header has 30 fixed bytes before the name. The signature check below stops
        // the test if the first match is not the start of a name, such as "b.txt" found inside
        // "a/b.txt".
        const std::size_t header = name - 30;
        ASSERT_EQ(bytes.compare(header, 4, "PK\x03\x04"), 0);
        // Zip headers store numbers with the low byte first; the casts to an unsigned byte keep
        // values from 0x80 up from being sign-extended.
        auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8; };
        auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
        // The data follows the name and the extra field, whose lengths stand at offsets 26 and 28;
        // the compressed size stands at 18.
        const std::size_t data = header + 30 + u16(header + 26) + u16(header + 28);
        const std::size_t size = u32(header + 18);
        ASSERT_GT(size, 40u);
        // The first 12 bytes are the encryption header, which is left alone so that the damage
        // falls in the content. With a size of 52 the byte at data + 32 changes. XOR with a value
        // other than zero changes the byte whatever it was.
        bytes[data + 12 + (size - 12) / 2] ^= 0x5A;
        write("installer.exe", bytes, 0755);
    }

    // Every file below the host folder, relative, sorted.
    std::vector<std::string> filesBelow(const std::string& relative)
    {
        std::vector<std::string> files;
        run("cd '" + prefix.host(relative) + "' && find . -type f | sort");
        std::istringstream lines(read("tool.log"));
        // find prints "./a/b", which becomes "a/b"; the size check drops lines too short to hold a
        // name. The order is that of the sort command, which follows the locale.
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 2)
                files.push_back(line.substr(2));
        return files;
    }
};

// Page 3 as the wizard and the run see it: answers and failures are scripted.
class FakeUpgradePage : public kvr::app::installer::UpgradePage {
public:
    explicit FakeUpgradePage(QWidget* parent) : UpgradePage(u"Upgrade Vantrel", parent) {}

    void setInstallDir(const kvr::os::WindowsPath& directory) override
    {
        // Recorded before the scripted failure, so a call that throws is listed too.
        directories.push_back(directory.getText());
        if (failSetInstallDir)
            failSetInstallDir();
    }
    bool isUpgradeNeeded() override { return needed; }
    std::optional<kvr::LogItem> upgradeSettings() override
    {
        // Counts attempts, including those that failUpgrade ends by throwing.
        ++upgrades;
        if (failUpgrade)
            failUpgrade();
        return {};
    }

    bool needed = false;
    // Both hooks are optional: an empty function is skipped and the call succeeds. To script a
    // failure, a test sets one that throws.
    std::function<void()> failSetInstallDir;
    std::function<void()> failUpgrade;
    std::vector<std::u16string> directories;
    int upgrades = 0;
};

} // namespace installertest
