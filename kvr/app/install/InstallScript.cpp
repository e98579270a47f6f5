/*
 * Keeps the install script's settings and its two record lists, and converts them to and from a
 * keyed array. The records stay in generic arrays, and the typed getters cast on each access. That
 * rests on fromArray, which checks every element before it accepts a list, so the counting can
 * call straight into each link. Shortcut questions are answered by walking the links anew each
 * time, with no totals kept.
 */
#include "kvr/app/install/InstallScript.h"

#include "kvr/Exception.h"
#include "kvr/Iid.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/install/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/StorableValue.h"

namespace kvr::app::install {

namespace {

// A stored record of class T at every position; the first element that holds
// anything else is refused, so that nothing later meets a record of another class.
template <class T>
void checkRecords(const base::Array& records, const char16_t* key)
{
    // An instance is needed only because getTypeName is a member function; it supplies the
    // expected class name for the message.
    const T expected;
    for (std::uint32_t index = 0; index < records.getSize(); ++index) {
        std::u16string found;
        // The value type is tested first, so getStorable is called only for elements that hold a
        // storable.
        if (records.getType(index) != static_cast<std::int32_t>(base::StorableValue::typeId)) {
            found = u"a value of type " + StringConverter::intToWString(records.getType(index));
        } else {
            const base::SmartPointer<base::Storable> record = records.getStorable(index);
            // A null record fails here too, while classes derived from T pass if their isOfType
            // asks the base class. For an InstallLink at position 2 of the files, the message gets
            // 2, "files", InstallLink and InstallFile.
            if (record && record->isOfType(T::uid))
                continue;
            found = record ? record->getTypeName() : u"no object";
        }
        throw Exception(LogText(&cat::MSG_WrongRecordClass, markDeveloperText(StringConverter::uintToWString(index)),
                                markDeveloperText(key), markDeveloperText(found),
                                markDeveloperText(expected.getTypeName())),
                        KVR_SITE(cat::FNC_fromArray, cat::CLS_InstallScript));
    }
}

// The script's arrays are shared with the stored form, not copied.
base::SmartPointer<base::Array> recordsForWriting(const base::Array& records)
{
    // The outer array is new, but it is filled with the record pointers the script itself holds.
    auto written = base::makeSmartPointer<base::Array>();
    written->allowDuplicateIds();
    written->reserve(records.getSize());
    for (std::uint32_t index = 0; index < records.getSize(); ++index)
        written->addStorable(records.getStorable(index), Iid::silent());
    return written;
}

} // namespace

// Both arrays exist from the start, so the counts and loops work on a new script without a null
// test.
InstallScript::InstallScript()
    : files_(base::makeSmartPointer<base::Array>()), links_(base::makeSmartPointer<base::Array>())
{
}

InstallScript::~InstallScript() = default;

base::SmartPointer<base::Storable> InstallScript::duplicate() const { return nullptr; }

// Hands out the held array itself, so whoever adds to it must keep to the class that getFile casts
// to.
base::SmartPointer<base::Array> InstallScript::getFiles() const { return files_; }
base::SmartPointer<base::Array> InstallScript::getLinks() const { return links_; }

std::uint32_t InstallScript::getFileCount() const { return files_->getSize(); }
std::uint32_t InstallScript::getLinkCount() const { return links_->getSize(); }

base::SmartPointer<InstallFile> InstallScript::getFile(std::uint32_t index) const
{
    return base::smartDowncast<InstallFile>(files_->getStorable(index));
}

base::SmartPointer<InstallLink> InstallScript::getLink(std::uint32_t index) const
{
    return base::smartDowncast<InstallLink>(links_->getStorable(index));
}

void InstallScript::countShortcutDestinations(int& programs, int& desktop, int& startMenu, int& other) const
{
    for (std::uint32_t index = 0; index < getLinkCount(); ++index)
        getLink(index)->countDestinations(programs, desktop, startMenu, other);
}

bool InstallScript::hasShortcuts() const
{
    int programs = 0;
    int desktop = 0;
    int startMenu = 0;
    int other = 0;
    countShortcutDestinations(programs, desktop, startMenu, other);
    // Destinations of the kind Other count as well; links without a destination do not make this
    // true.
    return programs != 0 || desktop != 0 || startMenu != 0 || other != 0;
}

void InstallScript::addToArray(base::Array& array) const
{
    array.addInt(u"moduleId", moduleId_, Iid::silent());
    array.addWString(u"agreement", agreement_, Iid::silent());
    array.addWString(u"directory", directory_.getText(), Iid::silent());
    array.addArray(u"files", recordsForWriting(*files_), Iid::silent());
    array.addArray(u"links", recordsForWriting(*links_), Iid::silent());
    array.addWString(u"caption", caption_, Iid::silent());
    array.addBool(u"enableUpgradeVornScenarios", enableUpgradeVornScenarios_, Iid::silent());
}

void InstallScript::fromArray(const base::Array& array, bool)
{
    const std::int32_t moduleId = array.getInt(u"moduleId");
    std::u16string agreement = array.getWString(u"agreement");
    os::WindowsPath directory(array.getWString(u"directory"));
    base::SmartPointer<base::Array> files = array.getArray(u"files");
    // Checked before the links are fetched, so with wrong records in both lists the files are the
    // ones reported.
    checkRecords<InstallFile>(*files, u"files");
    base::SmartPointer<base::Array> links = array.getArray(u"links");
    checkRecords<InstallLink>(*links, u"links");
    std::u16string caption = array.getWString(u"caption");
    const bool enableUpgrade = array.getBool(u"enableUpgradeVornScenarios");

    // From here on nothing is read or checked any more. A new field has to be read above this
    // point, or its failure would leave the script half replaced.
    moduleId_ = moduleId;
    agreement_ = std::move(agreement);
    directory_ = directory;
    files_ = std::move(files);
    links_ = std::move(links);
    caption_ = std::move(caption);
    enableUpgradeVornScenarios_ = enableUpgrade;
}

} // namespace kvr::app::install
