// The install script's records and their array view, the description reader, the
// destination kinds of shortcuts, the class factory and the library registration.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/app/install/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/WString.h"

#include "support/ArrayTestSupport.h"
#include "support/ClosedRegistry.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::app::install;
using kvr::base::Array;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::test::silent;

// Builds the complete keyed form of one file record, with the keys in the order in which
// InstallFile writes them back. The tests read attributes 2 as read-only and 0 as writable.
SmartPointer<Array> fileArray(const std::u16string& source, const std::u16string& destination, int attributes)
{
    auto array = makeSmartPointer<Array>();
    array->addWString(u"source", source, silent);
    array->addWString(u"destination", destination, silent);
    array->addInt(u"attributes", attributes, silent);
    return array;
}

// Builds the complete keyed form of one link record. Most texts derive from the name, so "Vorn"
// gives the file "bin\Vorn.exe" and the description "Starts Vorn", which lets a test tell two
// links apart by name alone. The destinations go in as a nested list in the order given.
SmartPointer<Array> linkArray(const std::u16string& name, const std::vector<std::u16string>& destinations)
{
    auto list = makeSmartPointer<Array>();
    // The destinations are added without a key, so the list is told to accept repeated ids before
    // the first one goes in.
    list->allowDuplicateIds();
    for (const auto& destination : destinations)
        list->addWString(destination, silent);
    auto array = makeSmartPointer<Array>();
    array->addWString(u"arguments", u"/log \"$${DOCUMENTS}\"", silent);
    array->addWString(u"description", u"Starts " + name, silent);
    array->addArray(u"destinations", list, silent);
    array->addWString(u"file", u"bin\\" + name + u".exe", silent);
    array->addWString(u"iconFile", u"$${SYSTEM}\\shell32.dll", silent);
    array->addUInt(u"iconIndex", 3, silent);
    array->addWString(u"name", name, silent);
    array->addWString(u"workingDirectory", u"bin", silent);
    return array;
}

// Takes a record through the same fromArray that the tests examine, so a helper array that lacks a
// required key raises here, before the test reaches its own checks.
template <class Record>
SmartPointer<Record> recordFrom(const SmartPointer<Array>& array)
{
    auto record = makeSmartPointer<Record>();
    record->fromArray(*array, false);
    return record;
}

// A link for tests in which nothing but the destinations matters; the name is fixed. An empty list
// is allowed and gives a link that has no shortcut to place.
SmartPointer<InstallLink> link(const std::vector<std::u16string>& destinations)
{
    return recordFrom<InstallLink>(linkArray(u"Vantrel", destinations));
}

// Wraps records as the unkeyed list that a script expects under "files" and "links". The order of
// the vector becomes the element index, and that index appears in the reports about a wrong record
// class.
SmartPointer<Array> storables(const std::vector<SmartPointer<kvr::base::Storable>>& records)
{
    auto array = makeSmartPointer<Array>();
    array->allowDuplicateIds();
    for (const auto& record : records)
        array->addStorable(record, silent);
    return array;
}

// Module 2; a read-only file, a writable one and a second record of the first source;
// two links whose destinations repeat.
SmartPointer<Array> scriptArray()
{
    // Each call builds a new array with new records, so a test may damage its copy without
    // touching another. The keys are added in the order that the writing test expects from
    // toArray, and every key here is required when the script is read.
    auto array = makeSmartPointer<Array>();
    array->addInt(u"moduleId", 2, silent);
    // Characters outside ASCII show that the text passes through reading and writing unchanged.
    array->addWString(u"agreement", u"Lizenzvertrag \u2013 \u00DCbersicht, \u00A9 \u65E5\u672C", silent);
    array->addWString(u"directory", u"$${PROGRAM_FILES}\\Vantrel", silent);
    array->addArray(u"files",
                    storables({recordFrom<InstallFile>(fileArray(u"bin\\Vorn.exe", u"bin\\Vorn.exe", 2)),
                               recordFrom<InstallFile>(fileArray(u"readme.txt", u"$${DOCUMENTS}\\readme.txt", 0)),
                               recordFrom<InstallFile>(fileArray(u"BIN\\vorn.exe", u"other\\Vorn.exe", 0))}),
                    silent);
    // By kind, the first link gives two Programs destinations and one Desktop, the second one
    // StartMenu and one Other. The totals checked later, 2, 1, 1 and 1, depend on these lists.
    array->addArray(u"links",
                    storables({recordFrom<InstallLink>(linkArray(
                                   u"Vorn", {u"$${PROGRAMS}\\Vantrel", u"$${DESKTOP}", u"$${PROGRAMS}\\Vantrel"})),
                               recordFrom<InstallLink>(linkArray(u"Readme", {u"$${STARTMENU}", u"$${SENDTO}"}))}),
                    silent);
    array->addWString(u"caption", u"Vantrel 1.6", silent);
    array->addBool(u"enableUpgradeVornScenarios", true, silent);
    return array;
}

// Returns the ids by rising index, so that comparing the result with a vector checks the order of
// the keys as well as their presence.
std::vector<std::u16string> keysOf(const Array& array)
{
    std::vector<std::u16string> keys;
    for (std::uint32_t index = 0; index < array.getSize(); ++index)
        keys.push_back(array.getId(index));
    return keys;
}

// Uses only EXPECT checks, so one run reports every field that differs. The destinations are
// compared as a whole, including their order and repeats.
void expectSameLink(const InstallLink& a, const InstallLink& b)
{
    EXPECT_EQ(a.getName(), b.getName());
    EXPECT_EQ(a.getDescription(), b.getDescription());
    EXPECT_EQ(a.getFile(), b.getFile());
    EXPECT_EQ(a.getArguments(), b.getArguments());
    EXPECT_EQ(a.getWorkingDirectory(), b.getWorkingDirectory());
    EXPECT_EQ(a.getIconFile(), b.getIconFile());
    EXPECT_EQ(a.getIconIndex(), b.getIconIndex());
    EXPECT_EQ(a.getDestinations(), b.getDestinations());
}

// Compares two scripts by content, not by the identity of their records. A failed ASSERT on a
// count leaves this helper before the loop can index past the end of the shorter list, but the
// calling test carries on.
void expectSameScript(const InstallScript& a, const InstallScript& b)
{
    EXPECT_EQ(a.getModuleId(), b.getModuleId());
    EXPECT_EQ(a.getDirectory().getText(), b.getDirectory().getText());
    EXPECT_EQ(a.getAgreement(), b.getAgreement());
    EXPECT_EQ(a.getCaption(), b.getCaption());
    EXPECT_EQ(a.isUpgradeEnabled(), b.isUpgradeEnabled());
    ASSERT_EQ(a.getFileCount(), b.getFileCount());
    for (std::uint32_t index = 0; index < a.getFileCount(); ++index) {
        SCOPED_TRACE(index);
        // Compares the texts because equality of the source paths ignores letter case:
        // "BIN\vorn.exe" equals "bin\Vorn.exe" as a path, but not as text.
        EXPECT_EQ(a.getFile(index)->getSource().getText(), b.getFile(index)->getSource().getText());
        EXPECT_EQ(a.getFile(index)->getDestination(), b.getFile(index)->getDestination());
        EXPECT_EQ(a.getFile(index)->getAttributes(), b.getFile(index)->getAttributes());
    }
    ASSERT_EQ(a.getLinkCount(), b.getLinkCount());
    for (std::uint32_t index = 0; index < a.getLinkCount(); ++index) {
        SCOPED_TRACE(index);
        // Both getLink calls are dereferenced, which the count check above makes possible for
        // every index of the loop.
        expectSameLink(*a.getLink(index), *b.getLink(index));
    }
}

// Checks that fromArray fills each member from its own key and keeps files and links in list
// order. The variables such as "$${DOCUMENTS}" must stay in the texts unexpanded.
TEST(InstallScript, ReadsItsMembersAndRecordsInOrder)
{
    InstallScript script;
    script.fromArray(*scriptArray(), false);

    EXPECT_EQ(script.getModuleId(), 2);
    EXPECT_EQ(script.getDirectory().getText(), u"$${PROGRAM_FILES}\\Vantrel");
    EXPECT_TRUE(script.hasAgreement());
    EXPECT_EQ(script.getAgreement(), u"Lizenzvertrag \u2013 \u00DCbersicht, \u00A9 \u65E5\u672C");
    EXPECT_EQ(script.getCaption(), u"Vantrel 1.6");
    EXPECT_TRUE(script.isUpgradeEnabled());

    ASSERT_EQ(script.getFileCount(), 3u);
    EXPECT_EQ(script.getFile(0)->getSource().getText(), u"bin\\Vorn.exe");
    EXPECT_TRUE(script.getFile(0)->isReadOnly());
    EXPECT_EQ(script.getFile(1)->getDestination(), u"$${DOCUMENTS}\\readme.txt");
    EXPECT_FALSE(script.getFile(1)->isReadOnly());
    EXPECT_EQ(script.getFile(2)->getSource(), script.getFile(0)->getSource()); // same source, letter case aside

    ASSERT_EQ(script.getLinkCount(), 2u);
    const SmartPointer<InstallLink> vorn = script.getLink(0);
    EXPECT_EQ(vorn->getName(), u"Vorn");
    EXPECT_EQ(vorn->getDescription(), u"Starts Vorn");
    EXPECT_EQ(vorn->getFile().getText(), u"bin\\Vorn.exe");
    EXPECT_EQ(vorn->getArguments(), u"/log \"$${DOCUMENTS}\"");
    EXPECT_EQ(vorn->getWorkingDirectory().getText(), u"bin");
    EXPECT_EQ(vorn->getIconFile().getText(), u"$${SYSTEM}\\shell32.dll");
    EXPECT_EQ(vorn->getIconIndex(), 3u);
    // The repeated Programs folder is kept, because destinations are an ordered list and not a
    // set.
    EXPECT_EQ(vorn->getDestinations(),
              (std::vector<std::u16string>{u"$${PROGRAMS}\\Vantrel", u"$${DESKTOP}", u"$${PROGRAMS}\\Vantrel"}));

    int programs = 0, desktop = 0, startMenu = 0, other = 0;
    // Adds up the destinations of all links, repeats included. The two equal Programs entries of
    // the first link therefore count as 2, while "$${SENDTO}" falls under other.
    script.countShortcutDestinations(programs, desktop, startMenu, other);
    EXPECT_EQ(std::vector<int>({programs, desktop, startMenu, other}), std::vector<int>({2, 1, 1, 1}));
    EXPECT_TRUE(script.hasShortcuts());
}

// Fixes the written form: the type uid, the keys and their order for the script and both record
// classes. It then reads the result into a second script to show that nothing is lost on the way.
TEST(InstallScript, WritesItsKeysInOrderAndReadsBackWhatItWrote)
{
    InstallScript script;
    script.fromArray(*scriptArray(), false);

    const SmartPointer<Array> written = script.toArray();
    // The written array carries the uid of the script class, so the array itself tells which class
    // it describes.
    EXPECT_EQ(written->getTypeUid(), InstallScript::uid);
    EXPECT_EQ(keysOf(*written), (std::vector<std::u16string>{u"moduleId", u"agreement", u"directory", u"files",
                                                             u"links", u"caption", u"enableUpgradeVornScenarios"}));
    EXPECT_EQ(keysOf(*script.getFile(0)->toArray()),
              (std::vector<std::u16string>{u"source", u"destination", u"attributes"}));
    const SmartPointer<Array> link = script.getLink(0)->toArray();
    EXPECT_EQ(keysOf(*link), (std::vector<std::u16string>{u"arguments", u"description", u"destinations", u"file",
                                                          u"iconFile", u"iconIndex", u"name", u"workingDirectory"}));
    // All three destinations are written, the repeated one too, and as list elements without an
    // id.
    EXPECT_EQ(link->getArray(u"destinations")->getSize(), 3u);
    EXPECT_FALSE(link->getArray(u"destinations")->hasId(0));

    InstallScript back;
    back.fromArray(*written, false);
    expectSameScript(back, script);
    // The stored records are the script's own, not copies.
    EXPECT_EQ(back.getFile(1).get(), script.getFile(1).get());
}

// Covers both ways to have no shortcut: a script without links, and one with two links that have
// no destinations. The mere presence of a link must not count as a shortcut.
TEST(InstallScript, HasNoShortcutsWithoutLinkDestinations)
{
    for (const auto& links : {storables({}), storables({link({}), link({})})}) {
        auto array = scriptArray();
        // Replaces only the value under "links"; the other keys stay, since the script would
        // refuse an array that lacks one.
        array->setValue(u"links", std::make_unique<kvr::base::ArrayValue>(links), silent);
        InstallScript script;
        script.fromArray(*array, false);
        EXPECT_FALSE(script.hasShortcuts());
        // The counters start at 7 to show that counting adds to what the caller passes and does
        // not reset it. A caller that wants plain totals must start from zero, as the other tests
        // do.
        int programs = 7, desktop = 7, startMenu = 7, other = 7;
        script.countShortcutDestinations(programs, desktop, startMenu, other);
        EXPECT_EQ(std::vector<int>({programs, desktop, startMenu, other}), std::vector<int>({7, 7, 7, 7}));
    }
}

// Damages one thing per case and checks two promises of fromArray: it raises a report about the
// damage, and the script keeps the content of its earlier successful read.
TEST(InstallScript, RefusesBadScriptsAndStaysAsItWas)
{
    // A null message accepts any raised report, for cases where the entry is not fixed. An empty
    // text in the last field is found in every reason, so that check then passes by itself.
    struct Case {
        const char* name;
        std::function<void(Array&)> spoil;
        const kvr::MessageEntry* message;
        std::u16string named; // a text the report must contain
    };
    const auto replace = [](const char16_t* key, std::unique_ptr<kvr::base::ValueType> value) {
        // std::function needs a callable that can be copied, which a captured unique_ptr would
        // prevent, so the value moves into a shared_ptr. Each call puts a clone into the array,
        // and the captured original is never handed over.
        return [key, value = std::shared_ptr<kvr::base::ValueType>(std::move(value))](Array& array) {
            array.setValue(key, value->clone(false), silent);
        };
    };
    const Case cases[] = {
        {"missing key", [](Array& array) { array.remove(u"caption", silent); }, &kvr::base::cat::MSG_ItemNotFound,
         u"caption"},
        {"wrong type of a member", replace(u"files", std::make_unique<kvr::base::WString>(u"none")), nullptr, {}},
        {"file inside links",
         [](Array& array) {
             // The script array already holds two links, so the appended record gets index 2, the
             // number that the expected report names. Its class alone is wrong for this list; no
             // field of it has been filled.
             array.getArray(u"links")->addStorable(makeSmartPointer<InstallFile>(), silent);
         },
         &cat::MSG_WrongRecordClass, u"Element 2 of 'links' holds InstallFile instead of InstallLink."},
        {"link inside files",
         [](Array& array) {
             // Inserting at the front gives the link index 0 and moves the three files up, so the
             // report must name element 0 even though valid records follow.
             array.getArray(u"files")->insertValue(0, std::make_unique<kvr::base::StorableValue>(link({})), silent);
         },
         &cat::MSG_WrongRecordClass, u"Element 0 of 'files' holds InstallLink instead of InstallFile."},
        {"plain value inside files", [](Array& array) { array.getArray(u"files")->addInt(5, silent); },
         &cat::MSG_WrongRecordClass, u"Element 3 of 'files'"},
        {"text for a number", replace(u"moduleId", std::make_unique<kvr::base::WString>(u"zwei")), nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallScript script;
        // The script is filled first so that there is earlier content which a refused read could
        // damage.
        script.fromArray(*scriptArray(), false);
        auto array = scriptArray();
        c.spoil(*array);
        const auto thrown = testsupport::raisedBy([&] { script.fromArray(*array, false); });
        ASSERT_TRUE(thrown);
        if (c.message) {
            EXPECT_EQ(thrown->getMessageEntry(), c.message);
        }
        EXPECT_NE(thrown->getReason().find(c.named), std::u16string::npos) << kvr::StringConverter::toUtf8(thrown->getReason());
        // A freshly read script serves as the reference. After the refused "link inside files",
        // for example, the tested script must still have its three original files and not a partly
        // read list.
        InstallScript unchanged;
        unchanged.fromArray(*scriptArray(), false);
        expectSameScript(script, unchanged);
    }
}

// Leaves out one key at a time and expects a report that names it. With 3 keys for a file, 8 for a
// link and 7 for a script, this makes 18 reads that must fail.
TEST(InstallScript, RecordsRequireEveryKey)
{
    // The record parameter is generic because three different classes are checked. One record
    // serves all keys of its class, which works because each of its reads is expected to fail.
    const auto check = [](auto record, const SmartPointer<Array>& complete) {
        for (std::uint32_t index = 0; index < complete->getSize(); ++index) {
            const std::u16string key = complete->getId(index);
            SCOPED_TRACE(kvr::StringConverter::toUtf8(key));
            auto array = makeSmartPointer<Array>();
            // Rebuilds the array without the key at index, using clones so that the complete array
            // stays whole for the next round.
            for (std::uint32_t other = 0; other < complete->getSize(); ++other)
                if (other != index)
                    array->add(complete->getId(other), complete->getValue(other)->clone(false), silent);
            const auto thrown = testsupport::raisedBy([&] { record->fromArray(*array, false); });
            // The ASSERT leaves only this lambda: the remaining keys of the record are skipped,
            // but the checks of the other classes still run.
            ASSERT_TRUE(thrown);
            EXPECT_EQ(thrown->getMessageEntry(), &kvr::base::cat::MSG_ItemNotFound);
            EXPECT_NE(thrown->getReason().find(key), std::u16string::npos);
        }
    };
    check(makeSmartPointer<InstallFile>(), fileArray(u"a", u"b", 2));
    check(makeSmartPointer<InstallLink>(), linkArray(u"a", {u"$${DESKTOP}"}));
    check(makeSmartPointer<InstallScript>(), scriptArray());
}

// The kind depends on the variable at the very start of the text, with letter case respected.
// "$${COMMON_DESKTOP}\Tools" is Desktop, while "x$${DESKTOP}" and "$${desktop}" are Other. A
// literal path to a desktop folder is Other as well, since nothing is resolved.
TEST(InstallLink, DestinationKindsByTheirLeadingVariable)
{
    const struct {
        const char16_t* destination;
        ShortcutDestinationKind kind;
    } cases[] = {
        {u"$${DESKTOP}", ShortcutDestinationKind::Desktop},
        {u"$${COMMON_DESKTOP}\\Tools", ShortcutDestinationKind::Desktop},
        {u"$${PROGRAMS}\\Vantrel", ShortcutDestinationKind::Programs},
        {u"$${COMMON_PROGRAMS}", ShortcutDestinationKind::Programs},
        {u"$${STARTMENU}", ShortcutDestinationKind::StartMenu},
        {u"$${COMMON_STARTMENU}\\x", ShortcutDestinationKind::StartMenu},
        {u"x$${DESKTOP}", ShortcutDestinationKind::Other},
        {u"$${desktop}", ShortcutDestinationKind::Other},
        {u"$${SENDTO}", ShortcutDestinationKind::Other},
        {u"$${STARTUP}", ShortcutDestinationKind::Other},
        {u"C:\\Users\\Public\\Desktop", ShortcutDestinationKind::Other},
        {u"", ShortcutDestinationKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(c.destination));
        EXPECT_EQ(getShortcutDestinationKind(c.destination), c.kind);
    }
}

// Separates two views of the same list: the getters return the first destination of a kind, while
// the count takes in all of them.
TEST(InstallLink, TheFirstDestinationOfEachKindCountsAndAllAreCounted)
{
    const auto shortcut = link({u"$${DESKTOP}", u"$${PROGRAMS}\\Group", u"$${COMMON_DESKTOP}", u"$${SENDTO}"});
    // "$${COMMON_DESKTOP}" is of the Desktop kind too but comes later in the list, so it does not
    // appear here; it does raise the desktop count below to 2.
    EXPECT_EQ(shortcut->getDesktopDestination(), u"$${DESKTOP}");
    EXPECT_EQ(shortcut->getProgramsDestination(), u"$${PROGRAMS}\\Group");
    EXPECT_EQ(shortcut->getStartMenuDestination(), u"");
    EXPECT_TRUE(shortcut->desktopDestinationExists());
    EXPECT_TRUE(shortcut->programsDestinationExists());
    EXPECT_FALSE(shortcut->startMenuDestinationExists());
    int programs = 0, desktop = 0, startMenu = 0, other = 0;
    shortcut->countDestinations(programs, desktop, startMenu, other);
    EXPECT_EQ(std::vector<int>({programs, desktop, startMenu, other}), std::vector<int>({1, 2, 0, 1}));
}

// Covers readDescription, the second way to fill a record, in which every value is text, numbers
// and attributes included. Unlike fromArray it accepts missing keys, except for the few checked
// here, and the same object can be read into repeatedly.
TEST(InstallRecords, DescriptionReader)
{
    auto description = makeSmartPointer<Array>();
    description->addWString(u"targets", u" Vorn ,Lab,  Service\t", silent);
    description->addWString(u"source", u"bin\\a.dll", silent);
    description->addWString(u"destination", u"$${SYSTEM}\\a.dll", silent);
    description->addWString(u"attributes", u"hr", silent);
    InstallFile file;
    file.readDescription(*description);
    // Targets are split at commas, and blanks and tabs around each name are dropped, so " Vorn "
    // and "Service" followed by a tab match the plain names.
    EXPECT_EQ(file.getTargets(), (std::set<std::u16string>{u"Vorn", u"Lab", u"Service"}));
    EXPECT_EQ(file.getSource().getText(), u"bin\\a.dll");
    // The lower-case letter r anywhere in the text makes the file read-only, as "hr" shows. The
    // loop below shows that "h" and a capital "R" leave it writable.
    EXPECT_EQ(file.getAttributes(), InstallFile::readOnlyAttributes);
    for (const char16_t* writable : {u"", u"h", u"R"}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(writable));
        description->setValue(u"attributes", std::make_unique<kvr::base::WString>(writable), silent);
        file.readDescription(*description);
        EXPECT_EQ(file.getAttributes(), InstallFile::writableAttributes);
    }
    // Targets are optional, and reading again without them must empty the set instead of keeping
    // the three names from before. The destination, removed next, is required.
    description->remove(u"targets", silent);
    file.readDescription(*description);
    EXPECT_TRUE(file.getTargets().empty());
    description->remove(u"destination", silent);
    EXPECT_TRUE(testsupport::raises([&] { file.readDescription(*description); }, kvr::base::cat::MSG_ItemNotFound));

    // Only name and file are given at first, so the checks that follow show the defaults of the
    // optional keys.
    auto shortcut = makeSmartPointer<Array>();
    shortcut->addWString(u"name", u"Vorn", silent);
    shortcut->addWString(u"file", u"bin\\Vorn.exe", silent);
    InstallLink link;
    link.readDescription(*shortcut);
    EXPECT_EQ(link.getName(), u"Vorn");
    EXPECT_EQ(link.getDescription(), u"");
    EXPECT_EQ(link.getIconIndex(), 0u);
    EXPECT_TRUE(link.getIconFile().isEmpty());
    EXPECT_TRUE(link.getDestinations().empty());
    shortcut->addWString(u"iconIndex", u"12", silent);
    // Destinations are split at commas but not trimmed, unlike targets: the second one keeps its
    // leading blank. Order and the repeated desktop entry are kept.
    shortcut->addWString(u"destinations", u"$${DESKTOP}, $${PROGRAMS}\\G,$${DESKTOP}", silent);
    link.readDescription(*shortcut);
    EXPECT_EQ(link.getIconIndex(), 12u);
    EXPECT_EQ(link.getDestinations(),
              (std::vector<std::u16string>{u"$${DESKTOP}", u" $${PROGRAMS}\\G", u"$${DESKTOP}"}));
    shortcut->remove(u"name", silent);
    EXPECT_TRUE(testsupport::raises([&] { link.readDescription(*shortcut); }, kvr::base::cat::MSG_ItemNotFound));
}

// Asks for every uid from 0x340000 to 0x340005, both from the library's own createObject and from
// the global factory. The gaps must yield null from both, so an unknown uid is not an error.
TEST(InstallLibrary, FactoryMakesTheThreeStoredClasses)
{
    const struct {
        kvr::Uid uid;
        const char16_t* name; // null: nothing is made
    } cases[] = {
        {0x340001, u"InstallLink"}, {0x340002, u"InstallFile"}, {0x340003, nullptr},
        {0x340004, u"InstallScript"}, {0x340005, nullptr},      {0x340000, nullptr},
    };
    // Registration has to come before the global lookups below, which find the library's classes
    // through it.
    registerInstallLibrary();
    registerInstallLibrary(); // a second call registers nothing again
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        const std::unique_ptr<kvr::Identifiable> made = createObject(c.uid);
        const std::unique_ptr<kvr::Identifiable> global = kvr::GlobalObjectFactory::make(c.uid);
        if (!c.name) {
            EXPECT_FALSE(made);
            EXPECT_FALSE(global);
            continue;
        }
        ASSERT_TRUE(made);
        ASSERT_TRUE(global);
        EXPECT_EQ(made->getUid(), c.uid);
        EXPECT_EQ(made->getTypeName(), c.name);
        EXPECT_EQ(global->getTypeName(), c.name);
        const auto* storable = dynamic_cast<const kvr::base::Storable*>(made.get());
        ASSERT_TRUE(storable);
        EXPECT_FALSE(storable->duplicate()); // records are never copied
        EXPECT_TRUE(made->isOfType(kvr::base::Storable::uid));
        // Files and links share the base type InstallTargets, but the script does not, so the
        // expected answer depends on the uid.
        EXPECT_EQ(made->isOfType(InstallTargets::uid), c.uid != InstallScript::uid);
    }
}

// Checks the version table entry by entry: one birth per stored class and no conversion function,
// since no earlier form of the records has to be upgraded.
TEST(InstallLibrary, TransitionsAreThreeBirthsAtTheFirstVersion)
{
    static const kvr::test::ClosedRegistry registry(getInstallTransitions());
    const auto table = getInstallTransitions();
    ASSERT_EQ(table.size(), 3u);
    // The table lists the file before the link, although the link has the lower uid. The position
    // matters because it sets the number in the data version.
    const kvr::Uid uids[] = {InstallFile::uid, InstallLink::uid, InstallScript::uid};
    for (std::size_t index = 0; index < table.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(table[index]._type, kvr::base::VersionTransitionKind::Birth);
        EXPECT_EQ(static_cast<kvr::Uid>(table[index]._uid), uids[index]);
        // The second part counts from 1 by position, so file, link and script get 1, 2 and 3 under
        // the same version 0.80.0.0.
        EXPECT_EQ(table[index].getDataVersion(), (kvr::base::DataVersion{kvr::Vrm(0, 80, 0, 0), std::int32_t(index + 1)}));
        EXPECT_FALSE(table[index].hasFunction());
        kvr::Vrm reference, plain;
        registry.get().getMaximumVrm(static_cast<std::int32_t>(uids[index]), false, reference, plain);
        EXPECT_EQ(plain, kvr::Vrm(0, 80, 0, 0));
    }
}

// Fixes the form of the password, not its value. The archive tests put it unquoted into a zip
// command line, where digits and the capitals A to F stay a single word; lower-case digits would
// fail here.
TEST(InstallLibrary, ArchivePasswordIsThirtyTwoHexadecimalCharacters)
{
    const std::vector<std::uint8_t> password = getArchivePassword();
    ASSERT_EQ(password.size(), 32u);
    // On failure the byte is printed as a number, because a uint8_t would otherwise be written to
    // the stream as a character.
    for (const std::uint8_t byte : password)
        EXPECT_TRUE((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F')) << int(byte);
}

} // namespace
