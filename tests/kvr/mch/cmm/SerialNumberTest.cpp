// The machine serial number: the suffix rule of each machine type, the text form and
// its parsing, and the machine-type table behind them.

#include "kvr/mch/cmm/SerialNumber.h"

#include "kvr/StringConverter.h"
#include "kvr/mch/cmm/MachineTypeTable.h"
#include "kvr/mch/cmm/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace kvr::mch::cmm;
using testsupport::raisedMessageId;

std::string narrow(const std::u16string& text) { return kvr::StringConverter::toUtf8(text); }

const int suffixMessage = kvr::mch::cmm::cat::MSG_SuffixDoesNotMatchType.id;

TEST(SerialNumber, SuffixesAreAcceptedOrRefusedByTheirType)
{
    struct Case {
        const char* name;
        std::int32_t type;
        std::u16string suffix;
        bool accepted;
        std::u16string stored;
    };
    const std::vector<Case> cases = {
        {"letter of the range and four digits", 1, u"A1234", true, u"A1234"},
        {"last letter of the range, six characters", 1, u"C12345", true, u"C12345"},
        {"lower-case letter is upper-cased", 1, u"b123", true, u"B123"},
        {"letter outside the range", 1, u"D1234", false, {}},
        {"second type of the same model", 2, u"D1234", true, u"D1234"},
        {"single-letter range", 6, u"D0000", true, u"D0000"},
        {"single-letter range, neighbour letter", 6, u"C0000", false, {}},
        {"three characters", 1, u"A12", false, {}},
        {"seven characters", 1, u"A123456", false, {}},
        {"a letter after the first character", 1, u"A12B", false, {}},
        {"a digit first", 1, u"11234", false, {}},
        {"type 0, any first character", 0, u"#1234", true, u"#1234"},
        {"type 0, empty suffix is too short", 0, u"", false, {}},
        {"placeholder with any type", 25, u"XXXX", true, u"XXXX"},
        {"placeholder in lower case", 7, u"xxxx", true, u"XXXX"},
        {"negative type with a real suffix", -1, u"A1234", false, {}},
        {"type above the table", 20, u"A1234", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.accepted) {
            EXPECT_EQ(raisedMessageId([&] { SerialNumber(c.type, c.suffix); }), suffixMessage);
            continue;
        }
        const SerialNumber serial(c.type, c.suffix);
        EXPECT_EQ(serial.getMachineType(), c.type);
        EXPECT_EQ(narrow(serial.getSuffix()), narrow(c.stored));
    }
}

TEST(SerialNumber, TheDefaultAndTheTextForm)
{
    const SerialNumber none;
    EXPECT_EQ(none.getMachineType(), 0);
    EXPECT_TRUE(none.isDefault());
    EXPECT_EQ(narrow(none.toWString()), "-");
    EXPECT_EQ(SerialNumber(u"-"), none);
    EXPECT_EQ(narrow(SerialNumber(25, u"XXXX").toWString()), "-XXXX");
    EXPECT_EQ(narrow(SerialNumber(11, u"m99999").toWString()), "QNA250150100-M99999");

    SerialNumber copy(3, u"A100");
    copy = copy;
    EXPECT_EQ(narrow(copy.toWString()), "QN400400200-A100");
}

TEST(SerialNumber, EveryTypeRoundTripsThroughItsText)
{
    for (const MachineTypeRow& row : machineTypeRows()) {
        SCOPED_TRACE(row.type);
        std::u16string first(1, row.firstLetter), last(1, row.lastLetter);
        for (const std::u16string& suffix : {first + u"1234", last + u"00000", std::u16string(u"XXXX")}) {
            SCOPED_TRACE(kvr::StringConverter::toUtf8(suffix));
            const SerialNumber serial(row.type, suffix);
            // The lowest type of the same model that accepts the suffix is the one parsed.
            std::int32_t expected = row.type;
            for (const MachineTypeRow& other : machineTypeRows()) {
                if (other.type < expected && SerialNumber::modelString(other.type) == serial.getModelString() &&
                    (suffix == u"XXXX" || SerialNumber::suffixMatchesType(other.type, suffix)))
                    expected = other.type;
            }
            const std::u16string text = serial.toWString();
            EXPECT_EQ(SerialNumber(text).getMachineType(), expected) << narrow(text);
            const SerialNumber lower(kvr::StringConverter::toLower(text));
            EXPECT_EQ(lower.getMachineType(), expected) << narrow(text);
            EXPECT_EQ(lower.getSuffix(), serial.getSuffix());
        }
    }
}

TEST(SerialNumber, ParsingPicksTheLowestFittingTypeOrFails)
{
    struct Case {
        const char* text;
        std::int32_t type; // 0: refused
        const char* suffix;
    };
    const std::vector<Case> cases = {
        {"QN300300200-A0001", 1, "A0001"},
        {"QN300300200-E0001", 2, "E0001"},
        {"QN300300200-H0001", 13, "H0001"},
        {"qn300300200-xxxx", 1, "XXXX"},
        {"QN500500300-D1234-extra", 6, "D1234"},
        {"QNA400300150-A1234", 12, "A1234"},
        {"QN300300200-Z0001", 0, ""},  // no type of that model has the letter
        {"QN999999999-A0001", 0, ""},  // no such model
        {"QN300300200", 0, ""},        // no hyphen, empty suffix
        {"-XXXX", 0, ""},              // no type has an empty model
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::u16string text = kvr::StringConverter::fromUtf8(c.text);
        if (c.type == 0) {
            EXPECT_EQ(raisedMessageId([&] { SerialNumber{text}; }), suffixMessage);
            continue;
        }
        const SerialNumber serial(text);
        EXPECT_EQ(serial.getMachineType(), c.type);
        EXPECT_EQ(narrow(serial.getSuffix()), c.suffix);
    }
}

TEST(MachineTypeTable, RowsAreConsistent)
{
    std::set<std::u16string> texts{machineTypeText(0)};
    std::set<std::u16string> models;
    for (const MachineTypeRow& row : machineTypeRows()) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(&row, findMachineType(row.type));
        EXPECT_EQ(narrow(SerialNumber::machineFamilyPrefix(row.type)),
                  row.type == 11 || row.type == 12 ? "QNA" : "QN");
        EXPECT_LE(row.firstLetter, row.lastLetter);
        EXPECT_TRUE(row.firstLetter >= u'A' && row.lastLetter <= u'Z');
        std::int32_t x = 0, y = 0, z = 0;
        ASSERT_TRUE(SerialNumber::machineAxisLengths(row.type, x, y, z));
        EXPECT_EQ(narrow(SerialNumber::modelString(row.type)),
                  narrow(row.prefix) + std::to_string(x) + std::to_string(y) + std::to_string(z));
        EXPECT_TRUE(texts.insert(machineTypeText(row.type)).second) << "texts are unique";
        models.insert(SerialNumber::modelString(row.type));
    }
    EXPECT_EQ(machineTypeRows().size(), 19u);
    EXPECT_LT(models.size(), 19u) << "some types share a model";

    for (std::int64_t outside : {0ll, -1ll, 20ll, 4294967297ll}) {
        SCOPED_TRACE(outside);
        std::int32_t x = 7, y = 7, z = 7;
        EXPECT_FALSE(SerialNumber::machineAxisLengths(outside, x, y, z));
        EXPECT_EQ(x + y + z, 21);
        EXPECT_EQ(narrow(SerialNumber::machineFamilyPrefix(outside)), "Unknown");
        EXPECT_TRUE(SerialNumber::modelString(outside).empty());
    }
    EXPECT_EQ(narrow(machineTypeText(0)), "NotSet");
}

} // namespace
