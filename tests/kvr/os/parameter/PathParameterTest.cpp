// File and directory parameters: the checks of edited names against the file system,
// default extensions, paths relative to a provider's base directory, display modes,
// the base-directory listener, the case rule and the stored form.

#include "kvr/os/parameter/WindowsDirectoryParameter.h"
#include "kvr/os/parameter/WindowsFileParameter.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/thread/Event.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/ValueEnum.h"
#include "kvr/os/BaseClasses.h"
#include "kvr/os/PathProvider.h"
#include "kvr/os/StorableWindowsPath.h"

#include "support/ArrayChangeRecorder.h"
#include "support/Raises.h"
#include "support/ParameterTestSupport.h"
#include "support/PrefixTest.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kvr::base;
using kvr::os::WindowsPath;

using kvr::test::silent;
// An ordinary originator for changes whose events are expected to arrive and to carry it. Its
// counterpart is silent, with which the same change goes unreported.
const kvr::Iid caller(0, 4711);

// A provider whose base directory can change while parameters listen to it. The tests use it both
// as the anchor for relative paths and as the source of change events.
class MovableBase : public PathProvider {
public:
    explicit MovableBase(std::u16string base) : base_(std::move(base)) {}
    WindowsPath getBasePath() const override { return WindowsPath(base_); }
    // Old and new directory are not compared, so a move to the same directory also sends the
    // event.
    void moveTo(std::u16string base, const kvr::Iid& originator)
    {
        // The new base is stored before the event goes out, so a listener that calls getBasePath()
        // while handling it already gets the new directory.
        base_ = std::move(base);
        const auto event = makeSmartPointer<ModificationEvent>(kvr::Iid(0, 99), originator, 0, 0);
        send(*event);
    }

private:
    std::u16string base_;
};

// All flags start false, so a case names just the ones it turns on, for example {.mustExist =
// true}.
struct Checks {
    bool mustExist = false;
    bool overwritePrompt = false;
    bool createPrompt = false;
    bool emptyAllowed = false;
};

// Builds a file parameter with the id "File", which is also the default element id of dataWith(),
// so the two fit together without further arguments.
SmartPointer<WindowsFileParameter> fileParameter(const Checks& checks, const FileFilter& filter = FileFilter(),
                                                 std::uint32_t filterIndex = 0, std::int32_t displayMode = 0,
                                                 const WindowsPath& defaultPath = WindowsPath())
{
    // The four checks are neighbouring bool arguments in the order mustExist, overwritePrompt,
    // createPrompt, emptyAllowed. Swapping two of them would still compile and silently test the
    // wrong flag.
    return makeSmartPointer<WindowsFileParameter>(u"File", u"File", true, true, u"", u"", u"", 2, displayMode,
                                                  u"Choose", filter, filterIndex, checks.mustExist,
                                                  checks.overwritePrompt, checks.createPrompt, checks.emptyAllowed,
                                                  defaultPath);
}

// The id here is "Folder", so data arrays for this parameter are built by passing u"Folder" as the
// last argument of dataWith().
SmartPointer<WindowsDirectoryParameter> directoryParameter(const WindowsPath& defaultPath = WindowsPath())
{
    return makeSmartPointer<WindowsDirectoryParameter>(u"Folder", u"Folder", true, true, u"", u"", u"", u"Choose", 1,
                                                       defaultPath);
}

// A data array whose element "File" holds the path, with the provider when given.
SmartPointer<Array> dataWith(const WindowsPath& path, const SmartPointer<PathProvider>& provider = {},
                             const std::u16string& id = u"File")
{
    // Without a provider argument the stored path keeps none, which is how the tests get an
    // element that has no base directory of its own.
    auto stored = makeSmartPointer<StorableWindowsPath>(path);
    if (provider)
        stored->setPathProvider(provider);
    auto data = makeSmartPointer<Array>();
    data->addElement(std::make_unique<StorableValue>(stored), id, silent);
    return data;
}

// Returns the object the array holds, not a copy. Tests rely on this to compare identity before
// and after a check and to see corrections made in place.
SmartPointer<StorableWindowsPath> storedPath(const Array& data, std::uint32_t index = 0)
{
    return smartDowncast<StorableWindowsPath>(data.getStorable(index));
}

// Reaches the stored path inside the parameter's default value. Setting a provider on it changes
// the parameter itself: this is how the tests give a parameter a base directory.
SmartPointer<StorableWindowsPath> defaultStoredPath(const Parameter& parameter)
{
    return smartDowncast<StorableWindowsPath>(parameter.getDefaultValue().getStorable());
}

// Fixture for the tests that need real files. Tests that work on path text alone use the suite
// name PathParameter instead, because GoogleTest does not allow TEST and TEST_F to share one suite
// name.
class PathParameterTest : public testsupport::PrefixTest {
protected:
    // Creates the tree the tests address as C:\data: a subdirectory, a file with an extension and
    // one without. The file "readme" is there to show that a name without extension is not looked
    // up as typed once a filter supplies one.
    void SetUp() override
    {
        makeDirectory("data");
        makeDirectory("data/sub");
        write("data/present.txt", "x");
        write("data/readme", "x");
    }
};

TEST_F(PathParameterTest, EditedFileNamesAreCheckedAsTheFlagsAsk)
{
    // Code 0 accepts, 5 means no such file, 1000 asks to create and 1001 asks to overwrite.
    // mustExist wins over createPrompt: a missing file with both flags gives 5, not 1000. An empty
    // name fails mustExist unless emptyAllowed is set, an existing directory does not count as a
    // file, and letter case does not matter for the lookup.
    const struct {
        Checks checks;
        std::u16string text;
        std::int32_t code;
    } cases[] = {
        {{}, u"", 0},
        {{}, u"C:\\data\\missing.txt", 0},
        {{.mustExist = true, .emptyAllowed = true}, u"", 0},
        {{.mustExist = true}, u"", 5},
        {{.mustExist = true}, u"C:\\data\\missing.txt", 5},
        {{.mustExist = true}, u"C:\\data\\present.txt", 0},
        {{.mustExist = true}, u"c:\\DATA\\Present.TXT", 0},
        {{.mustExist = true}, u"C:\\data\\sub", 5},
        {{.mustExist = true, .createPrompt = true}, u"C:\\data\\missing.txt", 5},
        {{.overwritePrompt = true, .createPrompt = true}, u"C:\\data\\missing.txt", 1000},
        {{.overwritePrompt = true, .createPrompt = true}, u"C:\\data\\present.txt", 1001},
        {{.overwritePrompt = true}, u"C:\\data\\missing.txt", 0},
        {{.createPrompt = true}, u"C:\\data\\present.txt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const auto parameter = fileParameter(c.checks);
        EXPECT_EQ(parameter->validateEditValue(c.text), c.code) << kvr::StringConverter::toUtf8(c.text);
        // A fresh array for each case, so a path accepted in one case cannot pass for the
        // untouched old path in the next.
        const auto data = dataWith(WindowsPath(u"C:\\old.txt"));
        // The fourth argument asks for the checks. With true the code must match that of
        // validateEditValue(); with false a name is taken without looking at the disk, as a later
        // test does with x.csv.
        EXPECT_EQ(parameter->wstringToEditValue(c.text, *data, 0, true, caller), c.code);
        // Any code other than 0 leaves the element as it was. That includes 1000 and 1001,
        // although they are questions to the user and not plain refusals.
        EXPECT_EQ(storedPath(*data)->getPath().toWString(), c.code == 0 ? c.text : u"C:\\old.txt");
    }
}

TEST_F(PathParameterTest, NamesWithoutExtensionGetTheFiltersDefaultExtension)
{
    // The first filter lists two patterns and the first of them counts: at filter index 0 the
    // default extension is ".txt", not ".log".
    FileFilter filter(u"Texts", u"*.txt *.log");
    filter.addFilter(u"Logs", u"*.log");
    const auto parameter = fileParameter({.mustExist = true}, filter);
    // "present" is extended to "present.txt", which exists, so the check passes although no file
    // is called just "present".
    EXPECT_EQ(parameter->validateEditValue(u"C:\\data\\present"), 0);
    // The name as it is exists too, but the extended name is the one checked.
    EXPECT_EQ(parameter->validateEditValue(u"C:\\data\\readme"), 5);

    const auto data = dataWith(WindowsPath(u"C:\\data\\present"));
    // Reading shows the extended name but leaves the stored path alone, as the next line proves.
    // The extension enters the array when the text is written back.
    EXPECT_EQ(parameter->editValueToWString(*data, 0), u"C:\\data\\present.txt");
    EXPECT_EQ(storedPath(*data)->getPath().toWString(), u"C:\\data\\present");
    EXPECT_EQ(parameter->wstringToEditValue(u"C:\\data\\present", *data, 0, true, caller), 0);
    EXPECT_EQ(storedPath(*data)->getPath().toWString(), u"C:\\data\\present.txt");
    // A name that already has an extension keeps it, even one that no filter lists. The file does
    // not exist either, but false skips that check.
    EXPECT_EQ(parameter->wstringToEditValue(u"C:\\data\\x.csv", *data, 0, false, caller), 0);
    EXPECT_EQ(storedPath(*data)->getPath().toWString(), u"C:\\data\\x.csv");

    // The index counts from 0, so 1 selects the "Logs" filter and "b" becomes "b.log".
    const auto second = fileParameter({}, filter, 1);
    WindowsPath path(u"C:\\a\\b");
    second->applyDefaultExtension(path);
    EXPECT_EQ(path.toWString(), u"C:\\a\\b.log");
    // Two filters have the indexes 0 and 1. Index 2 lies just past the end and must leave the path
    // unchanged instead of failing.
    const auto beyond = fileParameter({}, filter, 2);
    path = WindowsPath(u"C:\\a\\b");
    beyond->applyDefaultExtension(path);
    EXPECT_EQ(path.toWString(), u"C:\\a\\b");
    // An empty path stays empty. Extending it would turn "no file" into a file named ".log".
    WindowsPath empty;
    second->applyDefaultExtension(empty);
    EXPECT_EQ(empty.toWString(), u"");
}

TEST_F(PathParameterTest, RelativeNamesAreResolvedAgainstTheProvidersBaseDirectory)
{
    const auto provider = makeSmartPointer<MovableBase>(u"C:\\data");
    const auto parameter = fileParameter({.mustExist = true}, FileFilter(u"Texts", u"*.txt"));
    // No provider is set yet, so "present" has no directory to be resolved against and counts as
    // missing.
    EXPECT_EQ(parameter->validateEditValue(u"present"), 5);
    // validateEditValue() receives no data array, so the base directory has to come from the
    // provider of the parameter's default value.
    defaultStoredPath(*parameter)->setPathProvider(provider);
    EXPECT_EQ(parameter->validateEditValue(u"present"), 0);
    // The text is joined to the base and the ".." is folded away: C:\data\sub\..\present.txt
    // becomes C:\data\present.txt.
    EXPECT_EQ(parameter->validateEditValue(u"sub\\..\\present.txt"), 0);
    EXPECT_EQ(parameter->validateEditValue(u"missing"), 5);

    const auto data = dataWith(WindowsPath(u"C:\\old.txt"), provider);
    EXPECT_EQ(parameter->wstringToEditValue(u"present", *data, 0, true, caller), 0);
    // The absolute result is stored, not the typed text: "present" gains both the base directory
    // and the extension. The element keeps its provider, unlike an accepted directory.
    EXPECT_EQ(storedPath(*data)->getPath().toWString(), u"C:\\data\\present.txt");
    EXPECT_EQ(storedPath(*data)->getPathProvider().get(), provider.get());
    EXPECT_EQ(parameter->wstringToEditValue(u"missing", *data, 0, true, caller), 5);
    EXPECT_EQ(storedPath(*data)->getPath().toWString(), u"C:\\data\\present.txt");
}

TEST(PathParameter, DisplayModesShowPathsRelativeToTheBaseDirectory)
{
    const auto provider = makeSmartPointer<MovableBase>(u"C:\\Base");
    // Mode 0 shows the path as stored and mode 1 makes it absolute. Mode 2 shows the bare name for
    // a file directly in the base directory and the full path for one further down. Mode 3
    // shortens whatever lies below the base and leaves other paths full. For mode 4 the table
    // fixes just that a relative path stays relative. The base is matched without regard to letter
    // case.
    const struct {
        std::int32_t mode;
        std::u16string path;
        std::u16string shown;
    } cases[] = {
        {0, u"C:\\Base\\a.txt", u"C:\\Base\\a.txt"},
        {0, u"a.txt", u"a.txt"},
        {1, u"sub\\a.txt", u"C:\\Base\\sub\\a.txt"},
        {1, u"..\\a.txt", u"C:\\a.txt"},
        {1, u"D:\\a.txt", u"D:\\a.txt"},
        {1, u"", u""},
        {2, u"c:\\BASE\\a.txt", u"a.txt"},
        {2, u"a.txt", u"a.txt"},
        {2, u"C:\\Base\\sub\\a.txt", u"C:\\Base\\sub\\a.txt"},
        {2, u"sub\\a.txt", u"C:\\Base\\sub\\a.txt"},
        {3, u"C:\\Base\\sub\\a.txt", u"sub\\a.txt"},
        {3, u"D:\\Base\\a.txt", u"D:\\Base\\a.txt"},
        {3, u"sub\\a.txt", u"sub\\a.txt"},
        {4, u"sub\\a.txt", u"sub\\a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const auto parameter = fileParameter({}, FileFilter(), 0, c.mode);
        EXPECT_EQ(parameter->toDisplayText(WindowsPath(c.path), provider.get()), c.shown)
            << c.mode << " " << kvr::StringConverter::toUtf8(c.path);
        // Without a provider there is no base to resolve against or to cut off, so each mode
        // returns the path unchanged, including relative ones.
        EXPECT_EQ(parameter->toDisplayText(WindowsPath(c.path), nullptr), c.path);
    }
}

TEST(PathParameter, TheParameterReportsBaseDirectoryChangesOfTheProviderItShowedLast)
{
    const auto first = makeSmartPointer<MovableBase>(u"C:\\One");
    const auto second = makeSmartPointer<MovableBase>(u"C:\\Two");
    auto parameter = fileParameter({}, FileFilter(), 0, 3);
    kvr::test::ChangeEventRecorder events;
    events.listen(*parameter);

    // The parameter has not shown a value yet and so listens to no provider: this event must not
    // reach the recorder.
    first->moveTo(u"C:\\One", caller);
    EXPECT_TRUE(events.records.empty());

    const auto data = dataWith(WindowsPath(u"C:\\One\\a.txt"), first);
    // Reading a value for display has a side effect: the parameter starts listening to that
    // value's provider. The second, identical call must not register it again, or the single move
    // below would be reported twice.
    EXPECT_EQ(parameter->editValueToWString(*data, 0), u"a.txt");
    EXPECT_EQ(parameter->editValueToWString(*data, 0), u"a.txt");
    EXPECT_EQ(parameter->getListenedProvider().get(), first.get());
    first->moveTo(u"C:\\Uno", caller);
    first->moveTo(u"C:\\Uno", silent);
    // Two moves but one record: the silent one is not passed on. The record carries the originator
    // of the move, not one of the parameter's own.
    ASSERT_EQ(events.keys(), std::vector<std::u16string>{u"Base directory changed"});
    EXPECT_EQ(events.records[0].originator, caller);

    events.records.clear();
    const auto other = dataWith(WindowsPath(u"C:\\Two\\b.txt"), second);
    // Showing a value with another provider switches the listening over. From here a move of the
    // first provider goes unheard and a move of the second is reported.
    EXPECT_EQ(parameter->editValueToWString(*other, 0), u"b.txt");
    first->moveTo(u"C:\\One", caller);
    EXPECT_TRUE(events.records.empty());
    second->moveTo(u"C:\\Zwei", caller);
    EXPECT_EQ(events.keys(), std::vector<std::u16string>{u"Base directory changed"});

    // A copy listens to nobody; a dead parameter is no longer called.
    const SmartPointer<Storable> copy = parameter->duplicate();
    EXPECT_EQ(dynamic_cast<WindowsFileParameter&>(*copy).getListenedProvider().get(), nullptr);
    events.records.clear();
    // The second provider outlives the parameter that listened to it. The parameter must have
    // signed off on its destruction, or the next move would call into a dead object.
    parameter.release();
    second->moveTo(u"C:\\Two", caller);
    EXPECT_TRUE(events.records.empty());

    // A value without provider ends the listening.
    auto third = fileParameter({});
    third->editValueToWString(*other, 0);
    third->editValueToWString(*dataWith(WindowsPath(u"C:\\x.txt")), 0);
    EXPECT_EQ(third->getListenedProvider().get(), nullptr);
}

TEST(PathParameter, ANewCaseRuleRecasesTheDefaultPath)
{
    // The constructor takes the default path as given: neither the ".txt" of the filter nor a case
    // rule has touched it yet.
    const auto file = fileParameter({}, FileFilter(u"Texts", u"*.txt"), 0, 0, WindowsPath(u"C:\\Dir\\Name"));
    const auto folder = directoryParameter(WindowsPath(u"C:\\Dir\\Sub"));
    EXPECT_EQ(file->getDefaultPath().toWString(), u"C:\\Dir\\Name");
    kvr::test::ChangeEventRecorder fileEvents;
    fileEvents.listen(*file);
    kvr::test::ChangeEventRecorder folderEvents;
    folderEvents.listen(*folder);

    // Setting the rule corrects the default path as a whole. C:\Dir\Name gains ".txt" and is
    // upper-cased with its extension to C:\DIR\NAME.TXT; the directory gets no extension, but its
    // drive letter changes case too.
    file->setCharacterCase(CharacterCaseProperty::UpperCase, caller);
    folder->setCharacterCase(CharacterCaseProperty::LowerCase, caller);
    EXPECT_EQ(file->getDefaultPath().toWString(), u"C:\\DIR\\NAME.TXT");
    EXPECT_EQ(folder->getDefaultPath().toWString(), u"c:\\dir\\sub");
    // One call sends three events in this order. The first "default" comes with a null originator
    // and the second with the caller's, so a listener that filters by originator can see the two
    // differently.
    const std::vector<std::u16string> expected = {u"default", u"default", u"characterCase"};
    EXPECT_EQ(fileEvents.keys(), expected);
    EXPECT_EQ(folderEvents.keys(), expected);
    EXPECT_EQ(fileEvents.records[0].originator, kvr::Iid::null());
    EXPECT_EQ(fileEvents.records[1].originator, caller);

    fileEvents.records.clear();
    // Two calls, yet one set of three events: repeating the rule in force adds nothing. The value
    // 7 ends upper case, which is why the default set below stays "c:\x.txt".
    file->setCharacterCase(CharacterCaseProperty::UpperCase, caller);
    file->setCharacterCase(7, caller);
    EXPECT_EQ(fileEvents.keys(), expected);

    // The new default holds no provider.
    file->setDefaultPath(WindowsPath(u"c:\\x"), caller);
    EXPECT_EQ(file->getDefaultPath().toWString(), u"c:\\x.txt");
    EXPECT_EQ(defaultStoredPath(*file)->getPathProvider().get(), nullptr);
}

TEST(PathParameter, CheckingCorrectsTheStoredPathInPlaceWithoutAnnouncingIt)
{
    const auto provider = makeSmartPointer<MovableBase>(u"C:\\Base");
    const auto file = fileParameter({}, FileFilter(u"Texts", u"*.txt"));
    // The provider sits on the default value alone, while the element below has none. Checking
    // must hand it over to the element.
    defaultStoredPath(*file)->setPathProvider(provider);
    file->setCharacterCase(CharacterCaseProperty::UpperCase, silent);
    const auto data = dataWith(WindowsPath(u"C:\\Base\\a"));
    // Keeps hold of the stored object from before the check, so that a replacement by a new object
    // would be noticed.
    const SmartPointer<StorableWindowsPath> before = storedPath(*data);
    kvr::test::ArrayChangeRecorder changes;
    changes.listen(*data);
    file->checkValues(*data, caller);
    EXPECT_EQ(storedPath(*data).get(), before.get());
    // Extension and case rule are both applied: C:\Base\a becomes C:\BASE\A.TXT.
    EXPECT_EQ(before->getPath().toWString(), u"C:\\BASE\\A.TXT");
    EXPECT_EQ(before->getPathProvider().get(), provider.get());
    // The array still holds the same object and only its content changed, so the array's listeners
    // hear nothing. Code that needs to know about such corrections cannot rely on array events.
    EXPECT_EQ(changes.size(), 0u);

    const auto folder = directoryParameter();
    const auto folderData = dataWith(WindowsPath(u"C:\\Dir"), {}, u"Folder");
    // With no case rule set, the check leaves a directory exactly as it is. The same call after
    // the change to lower case rewrites it.
    folder->checkValues(*folderData, caller);
    EXPECT_EQ(storedPath(*folderData)->getPath().toWString(), u"C:\\Dir");
    folder->setCharacterCase(CharacterCaseProperty::LowerCase, silent);
    folder->checkValues(*folderData, caller);
    EXPECT_EQ(storedPath(*folderData)->getPath().toWString(), u"c:\\dir");

    // An element that holds another stored class breaks the invariant.
    const auto wrong = makeSmartPointer<Array>();
    // A directory parameter can be stored in an array but is not a stored path. Reading it must
    // end in a FatalException and not in a misread object.
    wrong->addElement(std::make_unique<StorableValue>(makeSmartPointer<WindowsDirectoryParameter>()), u"File", silent);
    EXPECT_THROW(file->editValueToWString(*wrong, 0), kvr::FatalException);
}

TEST_F(PathParameterTest, DirectoriesMustExistWhenChecked)
{
    const auto folder = directoryParameter();
    // An existing file is not a directory and gives 5. So does the empty text: a directory
    // parameter has no emptyAllowed flag to permit it.
    const struct {
        std::u16string text;
        std::int32_t code;
    } cases[] = {
        {u"C:\\data\\sub", 0},
        {u"c:\\DATA", 0},
        {u"C:\\data\\present.txt", 5},
        {u"C:\\data\\missing", 5},
        {u"", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        EXPECT_EQ(folder->validateEditValue(c.text), c.code) << kvr::StringConverter::toUtf8(c.text);
        const auto provider = makeSmartPointer<MovableBase>(u"C:\\data");
        const auto data = dataWith(WindowsPath(u"C:\\old"), provider, u"Folder");
        EXPECT_EQ(folder->wstringToEditValue(c.text, *data, 0, true, caller), c.code);
        EXPECT_EQ(storedPath(*data)->getPath().toWString(), c.code == 0 ? c.text : u"C:\\old");
        // An accepted directory is held without the element's former provider.
        EXPECT_EQ(storedPath(*data)->getPathProvider().get(), c.code == 0 ? nullptr : provider.get());
    }
    // The case rule is applied even when the checks are skipped: c:\nowhere does not exist, is
    // accepted because of false, and is stored as C:\NOWHERE.
    folder->setCharacterCase(CharacterCaseProperty::UpperCase, silent);
    const auto data = dataWith(WindowsPath(u"C:\\old"), {}, u"Folder");
    EXPECT_EQ(folder->wstringToEditValue(u"c:\\nowhere", *data, 0, false, caller), 0);
    EXPECT_EQ(storedPath(*data)->getPath().toWString(), u"C:\\NOWHERE");
    // Reading applies the case rule as well, so the text shown can differ from the path in the
    // array.
    EXPECT_EQ(folder->editValueToWString(*dataWith(WindowsPath(u"c:\\x"), {}, u"Folder"), 0), u"C:\\X");
}

TEST(PathParameter, MessagesExplainTheCodesOfEachClassAndValueListsAreRefused)
{
    const auto file = fileParameter({});
    const auto folder = directoryParameter();
    // These four codes are the ones a file parameter can explain. The record is compared as a
    // whole, because its values belong to the message as much as the text does.
    const struct {
        std::int32_t code;
        std::u16string message;
        ValidationMessageRecord record;
    } fileCases[] = {
        {4, u"The specified filename is invalid. Do you want to correct it?", {4, 3, 0}},
        {5, u"The specified file does not exist. Please specify an existing filename", {2, 6, 0}},
        {1000, u"The specified file does not exist. Do you want to create it?", {2, 4, 3}},
        {1001, u"The specified file already exists. Do you want to overwrite it?", {2, 4, 3}},
    };
    for (const auto& c : fileCases) {
        SCOPED_TRACE("case " + std::to_string(&c - &fileCases[0]));
        std::u16string message;
        ValidationMessageRecord record{};
        file->getEditValueValidationMessage(c.code, message, record);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(record, c.record);
    }
    std::u16string message;
    ValidationMessageRecord record{};
    folder->getEditValueValidationMessage(5, message, record);
    EXPECT_EQ(message, u"The specified directory does not exist. Please specify an existing directory");
    EXPECT_EQ(record, (ValidationMessageRecord{2, 6, 0}));

    // Codes without a message are refused with an exception, among them 0, which stands for
    // success, and 1002, the first one past the known range.
    for (std::int32_t code : {0, 1, 2, 1002})
        EXPECT_TRUE(testsupport::raises([&] { file->getEditValueValidationMessage(code, message, record); },
                                        kvr::base::cat::MSG_InvalidArgument))
            << code;
    // A directory parameter explains 5 and refuses the codes of the create and overwrite
    // questions, which belong to files.
    for (std::int32_t code : {0, 4, 1000, 1001})
        EXPECT_TRUE(testsupport::raises([&] { folder->getEditValueValidationMessage(code, message, record); },
                                        kvr::base::cat::MSG_InvalidArgument))
            << code;
    const auto list = makeSmartPointer<Array>();
    list->addInt(u"one", 1, silent);
    EXPECT_TRUE(
        testsupport::raises([&] { file->setValueList(list, caller); }, kvr::base::cat::MSG_FunctionNotImplemented));
    EXPECT_TRUE(
        testsupport::raises([&] { folder->setValueList(list, caller); }, kvr::base::cat::MSG_FunctionNotImplemented));
    // The refused list must leave no trace in the parameter.
    EXPECT_FALSE(file->hasValueList());

    EXPECT_EQ(file->getTypeInfo().get(0).getType(), ValueTypeIds::WString);
}

TEST(PathParameter, StoredFormRoundTripsThroughTheCatalogue)
{
    // Both initialisations must come before createObject(), which finds the classes by their uid.
    initializeModule();
    kvr::os::initializeBaseClasses();
    const auto file = fileParameter({.mustExist = true, .emptyAllowed = true}, FileFilter(u"Texts", u"*.txt"), 0, 2,
                                    WindowsPath(u"C:\\Dir\\Name.txt"));
    file->setCharacterCase(CharacterCaseProperty::UpperCase, silent);
    const SmartPointer<Array> stored = file->toArray();
    std::vector<std::u16string> keys;
    for (std::uint32_t index = 0; index < stored->getSize(); ++index)
        keys.push_back(stored->getId(index));
    // The keys are compared in order, but just the last nine. Those in front of them are left
    // open, so additions there do not break this test.
    const std::vector<std::u16string> tail = {u"default",          u"browseMode", u"caption",
                                              u"characterCase",    u"defaultFilterIndex", u"mustExist",
                                              u"overwritePrompt",  u"createPrompt",       u"emptyAllowed"};
    // Must stop the test on failure: with fewer keys than the tail has, the iterator arithmetic
    // below would point before the start of the vector.
    ASSERT_GE(keys.size(), tail.size());
    EXPECT_EQ(std::vector<std::u16string>(keys.end() - static_cast<std::ptrdiff_t>(tail.size()), keys.end()), tail);

    const std::unique_ptr<kvr::Identifiable> made = createObject(WindowsFileParameter::uid);
    ASSERT_NE(made, nullptr);
    auto& read = dynamic_cast<WindowsFileParameter&>(*made);
    EXPECT_EQ(read.getBrowseMode(), 2);
    // The stored path has no extension: the catalogue's filter of all files adds ".*".
    stored->setStorable(u"default", makeSmartPointer<StorableWindowsPath>(WindowsPath(u"C:\\dir\\name")), silent);
    read.fromArray(*stored, false);
    EXPECT_EQ(read.getCaption(), u"Choose");
    EXPECT_TRUE(read.isMustExist());
    EXPECT_TRUE(read.isEmptyAllowed());
    EXPECT_FALSE(read.isCreatePrompt());
    EXPECT_EQ(read.getCharacterCase(), CharacterCaseProperty::UpperCase);
    // The filter is not part of the stored form. The source had "Texts", but the object read keeps
    // the filter it was created with, and its default path is extended by that one.
    EXPECT_EQ(read.getFilter().toFilterString(), u"All files (*.*)");
    EXPECT_EQ(read.getDefaultPath().toWString(), u"C:\\DIR\\NAME.*");
    // The array and the parameter share the corrected stored path.
    EXPECT_EQ(defaultStoredPath(read).get(), stored->getStorable(u"default").get());

    // The display mode is the object's own and starts again from 0.
    auto again = fileParameter({}, FileFilter(u"Texts", u"*.txt"), 0, 2);
    again->fromArray(*file->toArray(), false);
    EXPECT_EQ(again->getDisplayMode(), 0);
    EXPECT_EQ(again->getFilter().toFilterString(), u"Texts (*.txt)");

    // An unknown case value is read as KeepCase and is not an error.
    stored->setInt(u"characterCase", 3, silent);
    // A missing browse mode is tolerated and leaves the value 2 in place. A missing default, tried
    // next, is an error.
    stored->remove(u"browseMode", silent);
    read.fromArray(*stored, false);
    EXPECT_EQ(read.getCharacterCase(), CharacterCaseProperty::KeepCase);
    EXPECT_EQ(read.getBrowseMode(), 2);
    stored->remove(u"default", silent);
    EXPECT_TRUE(testsupport::raises([&] { read.fromArray(*stored, false); }, kvr::base::cat::MSG_ItemNotFound));

    const auto folder = directoryParameter(WindowsPath(u"C:\\Data"));
    const std::unique_ptr<kvr::Identifiable> madeFolder = createObject(WindowsDirectoryParameter::uid);
    ASSERT_NE(madeFolder, nullptr);
    auto& readFolder = dynamic_cast<WindowsDirectoryParameter&>(*madeFolder);
    // A newly created directory parameter starts with browse mode 1, where the file parameter
    // above starts with 2.
    EXPECT_EQ(readFolder.getBrowseMode(), 1);
    kvr::test::ChangeEventRecorder events;
    events.listen(readFolder);
    readFolder.fromArray(*folder->toArray(), true);
    EXPECT_EQ(readFolder.getDefaultPath().toWString(), u"C:\\Data");
    EXPECT_EQ(readFolder.getCaption(), u"Choose");
    // Reading with true as the second argument announces the new default first and then sends one
    // event with an empty key.
    EXPECT_EQ(events.keys(), (std::vector<std::u16string>{u"default", u""}));
    const SmartPointer<Storable> copy = readFolder.duplicate();
    EXPECT_EQ(dynamic_cast<WindowsDirectoryParameter&>(*copy).getDefaultPath().toWString(), u"C:\\Data");
}

} // namespace
