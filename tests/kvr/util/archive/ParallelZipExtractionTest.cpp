// Entries of one encrypted ZIP file extracted on several threads at once and taken in
// their order: every file whole and prepared for before it is written, a failing entry
// raised in its turn, and nothing left behind by the files never taken. The tests run
// under ThreadSanitizer too (scripts/test).

#include "kvr/os/FileSystem.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ParallelZipExtraction.h"

#include "support/PrefixTest.h"
#include "support/Raises.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kvr::os::FileSystem;
using kvr::os::WindowsPath;
using kvr::util::ParallelZipExtraction;
using testsupport::raisedBy;
using testsupport::raises;

const std::string thePassword = "9F3E71B0C4D28A65";

std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class ParallelZipExtractionTest : public testsupport::PrefixTest {
protected:
    // Entry i is "e<i>.bin" of a few to some hundred kilobytes, text or random.
    void SetUp() override
    {
        contents.clear();
        for (int i = 0; i < 24; ++i) {
            const std::size_t size = 1000 + (i * 37u % 7) * 12000;
            contents.push_back(i % 2 ? ziptest::randomBytes(size, i) : ziptest::textBytes(size));
        }
        contents.push_back({}); // an empty entry as well
        writeArchive({});
    }

    // The archive with entry `other` under another password (none: every entry alike).
    void writeArchive(std::optional<std::size_t> other)
    {
        std::vector<ziptest::EntryData> data;
        for (std::size_t i = 0; i < contents.size(); ++i)
            data.push_back({name(i), contents[i], other == i ? "another password" : thePassword});
        write("payload.zip", ziptest::zipBytes(data));
    }

    static std::u16string name(std::size_t i) { return u"e" + wide(std::to_string(i)) + u".bin"; }

    std::vector<ParallelZipExtraction::Entry> entries(const std::string& folder) const
    {
        std::vector<ParallelZipExtraction::Entry> list;
        for (std::size_t i = 0; i < contents.size(); ++i)
            list.push_back({WindowsPath(name(i)), WindowsPath(u"C:\\" + wide(folder) + u"\\" + name(i))});
        return list;
    }

    std::unique_ptr<ParallelZipExtraction> extraction(std::vector<ParallelZipExtraction::Entry> list, unsigned threads,
                                                      ParallelZipExtraction::Prepare prepare = {})
    {
        return std::make_unique<ParallelZipExtraction>(WindowsPath(u"C:\\payload.zip"),
                                                       ziptest::password(thePassword), std::move(list), threads,
                                                       std::move(prepare));
    }

    std::vector<std::string> contents;
};

// The folder of each target is made by `prepare`, so a file written before its
// preparation would fail; committing in the order taken gives every entry whole.
TEST_F(ParallelZipExtractionTest, EveryEntryIsPreparedThenExtractedWholeAndTakenInOrder)
{
    for (unsigned threads : {1u, 4u, 0u}) {
        SCOPED_TRACE(threads);
        const std::string folder = "out" + std::to_string(threads);
        std::vector<int> prepared;
        auto list = entries(folder);
        auto run = extraction(list, threads, [&](std::size_t index) {
            if (prepared.empty())
                FileSystem::createPath(WindowsPath(u"C:\\" + wide(folder)));
            prepared.push_back(static_cast<int>(index));
            return true;
        });
        EXPECT_GE(run->getThreadCount(), 1u);
        for (std::size_t i = 0; i < contents.size(); ++i) {
            std::unique_ptr<kvr::os::ReplacementFile> file = run->take();
            EXPECT_EQ(file->getTarget(), list[i].target);
            file->commit();
        }
        EXPECT_THROW(run->take(), std::logic_error);
        run.reset();
        std::vector<int> inOrder(contents.size());
        for (std::size_t i = 0; i < inOrder.size(); ++i)
            inOrder[i] = static_cast<int>(i);
        EXPECT_EQ(prepared, inOrder);
        for (std::size_t i = 0; i < contents.size(); ++i)
            EXPECT_TRUE(read(folder + "/e" + std::to_string(i) + ".bin") == contents[i]) << i;
        EXPECT_EQ(namesIn(folder).size(), contents.size());
    }
}

// A failing entry is raised when its turn comes, after the entries before it; the
// ones after it that were written already are discarded with the extraction, and their
// older files keep their bytes.
TEST_F(ParallelZipExtractionTest, AFailingEntryIsRaisedInItsTurnAndLaterFilesAreDiscarded)
{
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const kvr::MessageEntry* message;
        const kvr::MessageEntry* otherMessage; // a wrong password passes its check byte once in 256
    };
    const std::size_t failing = 5;
    const Case cases[] = {
        {"another password", [&] { writeArchive(failing); }, &kvr::util::cat::MSG_BadPassword,
         &kvr::util::cat::MSG_CorruptZipFile},
        {"flipped byte",
         [&] {
             std::string bytes = read("payload.zip");
             const std::size_t header = bytes.find("e5.bin") - 30;
             ASSERT_EQ(ziptest::get32(bytes, header), 0x04034b50u);
             // Entry 5 holds 37,000 random bytes: 100 bytes into its data is inside it.
             bytes[header + 30 + ziptest::get16(bytes, header + 26) + ziptest::get16(bytes, header + 28) + 112] ^= 0x5A;
             write("payload.zip", bytes);
         },
         &kvr::util::cat::MSG_CorruptZipFile, nullptr},
    };
    for (unsigned threads : {1u, 4u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            SetUp();
            c.breakIt();
            const std::string folder = "out";
            ::system(("rm -rf '" + prefix.host(folder) + "'").c_str());
            makeDirectory(folder);
            for (std::size_t i = 0; i < contents.size(); ++i)
                write(folder + "/e" + std::to_string(i) + ".bin", "older " + std::to_string(i));
            auto run = extraction(entries(folder), threads);
            for (std::size_t i = 0; i < failing; ++i)
                run->take()->commit();
            const auto failure = raisedBy([&] { run->take(); });
            ASSERT_TRUE(failure.has_value());
            EXPECT_TRUE(failure->getMessageEntry() == c.message || failure->getMessageEntry() == c.otherMessage);
            run.reset();
            for (std::size_t i = 0; i < contents.size(); ++i) {
                const std::string file = folder + "/e" + std::to_string(i) + ".bin";
                if (i < failing)
                    EXPECT_TRUE(read(file) == contents[i]) << i;
                else
                    EXPECT_EQ(read(file), "older " + std::to_string(i));
            }
            EXPECT_EQ(namesIn(folder).size(), contents.size()) << "a temporary file stayed";
        }
    }
}

// A directory that cannot be read whole is read by each worker on its own, as far as
// it goes: the entries found before the damaged header are extracted, and the one
// behind it fails in its turn, as it would one entry after another.
TEST_F(ParallelZipExtractionTest, ADamagedDirectoryFailsOnlyTheEntriesItHides)
{
    std::string bytes = read("payload.zip");
    // Central headers are in path order: the last one is "e9.bin".
    const std::size_t last = bytes.rfind("PK\x01\x02");
    ASSERT_EQ(bytes.compare(last + 46, 6, "e9.bin"), 0);
    bytes[last + 3] = 9;
    write("payload.zip", bytes);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const std::string folder = "damaged" + std::to_string(threads);
        makeDirectory(folder);
        auto run = extraction(entries(folder), threads);
        for (std::size_t i = 0; i < contents.size(); ++i) {
            if (i == 9) {
                EXPECT_TRUE(raises([&] { run->take(); }, kvr::util::cat::MSG_WrongFormat));
                continue;
            }
            run->take()->commit();
            EXPECT_TRUE(read(folder + "/e" + std::to_string(i) + ".bin") == contents[i]) << i;
        }
    }
}

// Preparation that refuses or raises keeps its entry from being written; taking it
// raises, and the other entries are unaffected. An entry whose target is an earlier
// entry's is prepared only once that one has been taken.
TEST_F(ParallelZipExtractionTest, PreparationDecidesAndTargetsTakeTheirEntriesInOrder)
{
    makeDirectory("out");
    auto list = entries("out");
    list[3].target = WindowsPath(u"C:\\out\\E1.BIN");
    int taken = 0;
    int takenWhenThirdPrepared = -1;
    auto run = extraction(list, 4, [&](std::size_t index) {
        if (index == 3)
            takenWhenThirdPrepared = taken;
        if (index == 7)
            throw kvr::Exception(kvr::LogTextBase(&kvr::util::cat::MSG_WrongFormat),
                                 KVR_SITE(kvr::util::cat::FNC_open, kvr::util::cat::CLS_Zipfile));
        return index != 9;
    });
    for (std::size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 7)
            EXPECT_TRUE(raises([&] { run->take(); }, kvr::util::cat::MSG_WrongFormat));
        else if (i == 9)
            EXPECT_THROW(run->take(), std::logic_error);
        else
            run->take()->commit();
        ++taken;
    }
    EXPECT_EQ(takenWhenThirdPrepared, 2);
    EXPECT_TRUE(read("out/e1.bin") == contents[3]);
    EXPECT_FALSE(exists("out/e3.bin"));
    EXPECT_FALSE(exists("out/e7.bin"));
    EXPECT_FALSE(exists("out/e9.bin"));
    EXPECT_TRUE(read("out/e10.bin") == contents[10]);
}

// Giving up at once, with every worker busy, leaves no file at all.
TEST_F(ParallelZipExtractionTest, DestroyingItUntakenLeavesNothing)
{
    makeDirectory("out");
    for (int round = 0; round < 5; ++round) {
        auto run = extraction(entries("out"), 4);
        if (round % 2)
            run->take();
    }
    EXPECT_TRUE(namesIn("out").empty());
}

} // namespace
