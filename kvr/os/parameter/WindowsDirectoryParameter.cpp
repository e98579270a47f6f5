/*
 * Keeps a directory path as a stored path object inside the parameter's values and applies the
 * character case rule wherever a path enters or is shown. Text from an editor becomes a path, is
 * recased, may be checked against the file system, and only then replaces the array element.
 * Reading works on copies of the stored path, whereas checking values and loading from an array
 * change the stored object itself. Changing the case rule also recases the default path.
 */
#include "kvr/os/parameter/WindowsDirectoryParameter.h"

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/Messages.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/parameter/PathParameterSupport_p.h"

namespace kvr::base {

WindowsDirectoryParameter::WindowsDirectoryParameter(const std::u16string& identifier, const std::u16string& name,
                                                     bool editable, bool visible, const std::u16string& description,
                                                     const std::u16string& help, const std::u16string& owner,
                                                     const std::u16string& caption, std::int32_t browseMode,
                                                     const os::WindowsPath& defaultPath)
    : PathParameter(identifier, name, editable, visible, description, help, owner,
                    detail::storedPathValue(defaultPath), browseMode, caption)
{
}

WindowsDirectoryParameter::WindowsDirectoryParameter()
    : WindowsDirectoryParameter(u"", u"", true, true, u"", u"", u"", u"", BrowseDirectory, os::WindowsPath())
{
}

SmartPointer<Storable> WindowsDirectoryParameter::duplicate() const
{
    return makeSmartPointer<WindowsDirectoryParameter>(*this);
}

void WindowsDirectoryParameter::setValueList(const SmartPointer<Array>&, const Iid&)
{
    throw Exception(LogTextBase(&cat::MSG_FunctionNotImplemented),
                    KVR_SITE(cat::FNC_setValueList, cat::CLS_WindowsDirectoryParameter));
}

os::WindowsPath WindowsDirectoryParameter::getDefaultPath() const
{
    return detail::storedPathOf(getDefaultValue())->getPath();
}

void WindowsDirectoryParameter::setDefaultPath(const os::WindowsPath& path, const Iid& originator)
{
    // The argument is constant, so a copy takes the case rule.
    os::WindowsPath corrected = path;
    applyCharacterCase(corrected);
    setDefaultValue(detail::storedPathValue(corrected), originator);
}

bool WindowsDirectoryParameter::applyCharacterCase(os::WindowsPath& path) const
{
    return detail::applyCharacterCase(*this, path);
}

std::u16string WindowsDirectoryParameter::editValueToWString(const Array& data, std::uint32_t index) const
{
    // A copy is recased, so showing a value never alters the stored path.
    os::WindowsPath path = detail::storedPathOf(*data.getValue(index))->getPath();
    applyCharacterCase(path);
    return path.toWString();
}

std::int32_t WindowsDirectoryParameter::validateEditValue(const std::u16string& text) const
{
    // The path is recased before the check, as `wstringToEditValue` does, so both test the same
    // path.
    os::WindowsPath path(text);
    applyCharacterCase(path);
    return os::FileSystem::isDirectory(path) ? EditAccepted : EditNotFound;
}

void WindowsDirectoryParameter::getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                                              ValidationMessageRecord& record) const
{
    // `EditNotFound` is the one refusal this class produces; any other code, `EditAccepted`
    // included, is an invalid argument.
    if (code != EditNotFound)
        throw Exception(LogTextBase(&cat::MSG_InvalidArgument),
                        KVR_SITE(cat::FNC_getValidationMessage, cat::CLS_WindowsDirectoryParameter));
    message = u"The specified directory does not exist. Please specify an existing directory";
    record = {2, 6, 0};
}

std::int32_t WindowsDirectoryParameter::wstringToEditValue(const std::u16string& text, Array& data,
                                                           std::uint32_t index, bool validate, const Iid& originator)
{
    os::WindowsPath path(text);
    applyCharacterCase(path);
    // A refusal returns before the array is touched, so the old element stays. Without `validate`
    // a directory that does not exist is stored as well.
    if (validate && !os::FileSystem::isDirectory(path))
        return EditNotFound;
    data.setStorable(index, makeSmartPointer<StorableWindowsPath>(path), originator);
    return EditAccepted;
}

void WindowsDirectoryParameter::checkValues(Array& data, const Iid& originator)
{
    Parameter::checkValues(data, originator);
    // With `KeepCase` there is nothing to recase, so the element is not even looked up.
    if (getCharacterCase() == KeepCase)
        return;
    const auto index = static_cast<std::uint32_t>(getIndex(data));
    // The rule works directly on the path inside the stored object, so whoever shares that object
    // sees the new case too.
    applyCharacterCase(detail::storedPathOf(*data.getValue(index))->getPath());
}

void WindowsDirectoryParameter::onCharacterCaseChanged(const std::u16string& key, const Iid& originator)
{
    os::WindowsPath path = getDefaultPath();
    // The default is replaced and announced only if the new rule really changes it. The
    // replacement carries a null originator; the notice after it carries the caller's.
    if (applyCharacterCase(path)) {
        setDefaultPath(path, Iid::null());
        notifyChange(detail::defaultPathKey, originator);
    }
    // Runs in either case, after the default already follows the new rule.
    PathParameter::onCharacterCaseChanged(key, originator);
}

void WindowsDirectoryParameter::fromArray(const Array& array, bool notify)
{
    // The base class loads silently, because the default path is not in place yet; the single
    // notice comes at the end.
    PathParameter::fromArray(array, false);
    const SmartPointer<StorableWindowsPath> stored = requiredStoredAs<StorableWindowsPath>(
        array.getStorable(detail::defaultPathKey), KVR_SITE(cat::FNC_fromArray, cat::CLS_WindowsDirectoryParameter));
    applyCharacterCase(stored->getPath());
    // The value wraps the very object found in the array rather than a copy of it.
    setDefaultValue(std::make_unique<StorableValue>(stored), Iid::null());
    if (notify)
        notifyChange({}, Iid::null());
}

} // namespace kvr::base
