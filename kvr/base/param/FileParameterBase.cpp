/*
 * Extends the path parameter with the settings of a file dialog and the flags for checking a file
 * name. The index and the four flags go through arrays after the base class's elements, while the
 * display mode and the filter stay with the object.
 */
#include "kvr/base/param/FileParameterBase.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

namespace {

constexpr char16_t defaultFilterIndexKey[] = u"defaultFilterIndex";
constexpr char16_t mustExistKey[] = u"mustExist";
constexpr char16_t overwritePromptKey[] = u"overwritePrompt";
constexpr char16_t createPromptKey[] = u"createPrompt";
constexpr char16_t emptyAllowedKey[] = u"emptyAllowed";

} // namespace

// The filter is copied, so entries the caller adds to its own object later do not show up here.
// The default index is not compared with the number of entries; FileFilter answers an index past
// the end with empty text.
FileParameterBase::FileParameterBase(const std::u16string& identifier, const std::u16string& name, bool editable,
                                     bool visible, const std::u16string& description, const std::u16string& help,
                                     const std::u16string& owner, std::unique_ptr<ValueType> defaultValue,
                                     std::int32_t browseMode, std::int32_t displayMode, const std::u16string& caption,
                                     const FileFilter& filter, std::uint32_t defaultFilterIndex, bool mustExist,
                                     bool overwritePrompt, bool createPrompt, bool emptyAllowed)
    : PathParameter(identifier, name, editable, visible, description, help, owner, std::move(defaultValue),
                    browseMode, caption),
      displayMode_(displayMode), filter_(filter), defaultFilterIndex_(defaultFilterIndex), mustExist_(mustExist),
      overwritePrompt_(overwritePrompt), createPrompt_(createPrompt), emptyAllowed_(emptyAllowed)
{
}

void FileParameterBase::addToArray(Array& array) const
{
    PathParameter::addToArray(array);
    const Iid& silent = Iid::silent();
    array.addUInt(defaultFilterIndexKey, defaultFilterIndex_, silent);
    array.addBool(mustExistKey, mustExist_, silent);
    array.addBool(overwritePromptKey, overwritePrompt_, silent);
    array.addBool(createPromptKey, createPrompt_, silent);
    array.addBool(emptyAllowedKey, emptyAllowed_, silent);
}

void FileParameterBase::fromArray(const Array& array, bool notify)
{
    PathParameter::fromArray(array, false);
    // Reset because the array carries no display mode; otherwise the object would keep the one it
    // had before reading.
    displayMode_ = DisplayAsIs;
    // Missing elements fall back to the first filter entry and to flags that are off, whatever the
    // object held before.
    defaultFilterIndex_ = array.getUInt(defaultFilterIndexKey, 0);
    mustExist_ = array.getBool(mustExistKey, false);
    overwritePrompt_ = array.getBool(overwritePromptKey, false);
    createPrompt_ = array.getBool(createPromptKey, false);
    emptyAllowed_ = array.getBool(emptyAllowedKey, false);
    // Announced once, after the base class and all the fields here have been read.
    if (notify)
        notifyChange({}, Iid::null());
}

} // namespace kvr::base
