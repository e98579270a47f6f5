/*
 * Keeps a file path as a stored path object that may refer to a path provider, whose base path
 * completes relative paths. Every path is brought into form in the same order, default extension
 * first and character case second, before it is checked, shown or stored. Validation and display
 * work on copies; storing edited text works on a clone that replaces the element only once
 * accepted. Showing a value also subscribes the parameter to that value's provider, so a change of
 * the base directory reaches the parameter's own listeners. That subscription is the one piece of
 * state shared between calls, and the destructor ends it.
 */
#include "kvr/os/parameter/WindowsFileParameter.h"

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/StoredClass.h"
#include "kvr/base/thread/Event.h"
#include "kvr/base/Messages.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/parameter/PathParameterSupport_p.h"
#include "kvr/os/PathProvider.h"

namespace kvr::base {

namespace {

// Announces that displayed text may differ although no stored path has changed.
constexpr char16_t baseDirectoryChangedKey[] = u"Base directory changed";

} // namespace

WindowsFileParameter::WindowsFileParameter(const std::u16string& identifier, const std::u16string& name,
                                           bool editable, bool visible, const std::u16string& description,
                                           const std::u16string& help, const std::u16string& owner,
                                           std::int32_t browseMode, std::int32_t displayMode,
                                           const std::u16string& caption, const FileFilter& filter,
                                           std::uint32_t defaultFilterIndex, bool mustExist, bool overwritePrompt,
                                           bool createPrompt, bool emptyAllowed, const os::WindowsPath& defaultPath)
    : FileParameterBase(identifier, name, editable, visible, description, help, owner,
                        detail::storedPathValue(defaultPath), browseMode, displayMode, caption, filter,
                        defaultFilterIndex, mustExist, overwritePrompt, createPrompt, emptyAllowed)
{
}

WindowsFileParameter::WindowsFileParameter()
    : WindowsFileParameter(u"", u"", true, true, u"", u"", u"", BrowseFile, DisplayAsIs, u"", FileFilter::allFiles(),
                           0, false, false, false, false, os::WindowsPath())
{
}

// The subscription is deliberately not taken over: the copy listens to no provider until it shows
// a value itself.
WindowsFileParameter::WindowsFileParameter(const WindowsFileParameter& other) : FileParameterBase(other) {}

WindowsFileParameter::~WindowsFileParameter()
{
    // The provider may outlive this object, so the registered callback has to be removed here.
    listenTo(nullptr);
}

SmartPointer<Storable> WindowsFileParameter::duplicate() const
{
    return makeSmartPointer<WindowsFileParameter>(*this);
}

void WindowsFileParameter::setValueList(const SmartPointer<Array>&, const Iid&)
{
    throw Exception(LogTextBase(&cat::MSG_FunctionNotImplemented),
                    KVR_SITE(cat::FNC_setValueList, cat::CLS_WindowsFileParameter));
}

SmartPointer<StorableWindowsPath> WindowsFileParameter::defaultStoredPath() const
{
    return detail::storedPathOf(getDefaultValue());
}

os::WindowsPath WindowsFileParameter::getDefaultPath() const
{
    return defaultStoredPath()->getPath();
}

void WindowsFileParameter::setDefaultPath(const os::WindowsPath& path, const Iid& originator)
{
    os::WindowsPath corrected = path;
    // The extension comes first so that the case rule also covers the extension just added.
    applyDefaultExtension(corrected);
    applyCharacterCase(corrected);
    setDefaultValue(detail::storedPathValue(corrected), originator);
}

void WindowsFileParameter::applyDefaultExtension(os::WindowsPath& path) const
{
    // An empty path stays empty instead of becoming a bare extension, and without filters there is
    // no extension to take.
    if (path.isEmpty() || getFilter().getCount() == 0)
        return;
    const std::unique_ptr<os::PathComponents> components = path.split();
    // An extension already present wins, even one that no filter names: `report.log` stays, while
    // `report` gets the extension of the default filter.
    if (!components->extension.empty())
        return;
    components->extension = getFilter().getDefaultExtension(getDefaultFilterIndex());
    path.compose(*components);
}

bool WindowsFileParameter::applyCharacterCase(os::WindowsPath& path) const
{
    return detail::applyCharacterCase(*this, path);
}

// Returns the edit code for a path without changing it. The existence rules are tried in a fixed
// order, and the file system is asked only if at least one of them is set.
std::int32_t WindowsFileParameter::validatePath(const StorableWindowsPath& storedPath) const
{
    os::WindowsPath path = storedPath.getPath();
    // Must come before the rules below, or an allowed empty path would be refused as a missing
    // file.
    if (isEmptyAllowed() && path.isEmpty())
        return EditAccepted;
    applyDefaultExtension(path);
    applyCharacterCase(path);
    if (!isMustExist() && !isCreatePrompt() && !isOverwritePrompt())
        return EditAccepted;

    const SmartPointer<PathProvider> provider = storedPath.getPathProvider();
    os::WindowsPath base = provider ? provider->getBasePath() : os::WindowsPath();
    bool exists;
    // A relative path is tested below the provider's base: `a.txt` with base `C:\data` is looked
    // for as `C:\data\a.txt`. An absolute path, or any path without a base, is tested as it
    // stands.
    if (base.isEmpty() || path.isAbsolute()) {
        exists = os::FileSystem::isFile(path);
    } else {
        if (getCharacterCase() != KeepCase)
            applyCharacterCase(base);
        base.appendPath(path);
        exists = os::FileSystem::isFile(base);
    }

    // The order decides when several rules are set. With must-exist and create-prompt together, a
    // missing file is refused and the question is never asked. With must-exist and
    // overwrite-prompt, a missing file is refused and an existing one leads to the overwrite
    // question.
    if (isMustExist() && !exists)
        return EditNotFound;
    if (isCreatePrompt() && !exists)
        return EditCreateWanted;
    if (isOverwritePrompt() && exists)
        return EditOverwriteWanted;
    return EditAccepted;
}

std::u16string WindowsFileParameter::toDisplayText(const os::WindowsPath& path, const PathProvider* provider) const
{
    // Without a provider there is no base to convert against, so the display mode has no effect.
    if (!provider)
        return path.toWString();
    const std::int32_t mode = getDisplayMode();
    os::WindowsPath shown = path;
    if (mode == DisplayAbsolute || mode == DisplayNameInBaseDirectory) {
        // An empty path is left alone; joined with the base it would show the base directory as if
        // it were a file.
        if (shown.isRelative() && !shown.isEmpty()) {
            shown = provider->getBasePath() / shown;
            shown.normalize();
        }
        // Only files directly in the base directory shrink to their name. With base `C:\data`,
        // `a.txt` is shown as `a.txt`, but `sub\a.txt` as `C:\data\sub\a.txt`.
        if (mode == DisplayNameInBaseDirectory) {
            const os::WindowsPath base = provider->getBasePath();
            os::WindowsPath directory;
            directory.setToDirectoryOf(shown);
            // The name is taken from a temporary copy, since `shown` is both source and target.
            if (directory.getKind() == base.getKind() && directory.compare(base.toWString()) == 0)
                shown.setToNameOf(os::WindowsPath(shown));
        }
    } else if (mode == DisplayRelative && shown.isAbsolute()) {
        // Paths that are already relative are shown as stored.
        shown.makeRelative(provider->getBasePath(), false);
    }
    return shown.toWString();
}

// Moves the subscription to `provider`, or ends it for null. The result is true only when a new
// subscription was made.
bool WindowsFileParameter::listenTo(PathProvider* provider) const
{
    const SmartPointer<PathProvider> current = listenedProvider_.lock();
    // Equal addresses alone do not prove the same provider: the old one may be gone and a new one
    // may have taken its address. Then `current` is null and the new provider is subscribed to.
    if (listenedProvider_.getRawBody() == provider && (current || !provider))
        return false;
    // Display methods are constant but have to register this object as a listener, hence the cast.
    auto* self = const_cast<WindowsFileParameter*>(this);
    if (current)
        current->removeModificationListener(self, &WindowsFileParameter::onBaseDirectoryChanged);
    // Assigned before the null test, so that passing null also forgets the old provider.
    listenedProvider_.assign(provider);
    if (!provider)
        return false;
    provider->addModificationListener(self, &WindowsFileParameter::onBaseDirectoryChanged);
    return true;
}

bool WindowsFileParameter::onBaseDirectoryChanged(ModificationEvent& event)
{
    // The originator of the provider's change is passed on, so listeners can still tell who caused
    // it.
    notifyChange(baseDirectoryChangedKey, event.getOriginator());
    return true;
}

std::u16string WindowsFileParameter::editValueToWString(const Array& data, std::uint32_t index) const
{
    const SmartPointer<StorableWindowsPath> stored = detail::storedPathOf(*data.getValue(index));
    os::WindowsPath path = stored->getPath();
    applyDefaultExtension(path);
    applyCharacterCase(path);
    const SmartPointer<PathProvider> provider = stored->getPathProvider();
    // The parameter follows one provider at a time, that of the value shown last; showing a value
    // without provider ends the subscription.
    listenTo(provider.get());
    return toDisplayText(path, provider.get());
}

std::int32_t WindowsFileParameter::validateEditValue(const std::u16string& text) const
{
    StorableWindowsPath edited{os::WindowsPath(text)};
    // Plain text has no provider, so the default path's provider supplies the base here, whereas
    // `wstringToEditValue` validates with the edited element's clone.
    edited.setPathProvider(defaultStoredPath()->getPathProvider());
    return validatePath(edited);
}

void WindowsFileParameter::getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                                         ValidationMessageRecord& record) const
{
    switch (code) {
    case EditInvalidFileName:
        message = u"The specified filename is invalid. Do you want to correct it?";
        record = {4, 3, 0};
        return;
    case EditNotFound:
        message = u"The specified file does not exist. Please specify an existing filename";
        record = {2, 6, 0};
        return;
    case EditCreateWanted:
        message = u"The specified file does not exist. Do you want to create it?";
        record = {2, 4, 3};
        return;
    case EditOverwriteWanted:
        message = u"The specified file already exists. Do you want to overwrite it?";
        record = {2, 4, 3};
        return;
    // `EditAccepted` lands here too, as acceptance has no message.
    default:
        throw Exception(LogTextBase(&cat::MSG_InvalidArgument),
                        KVR_SITE(cat::FNC_getValidationMessage, cat::CLS_WindowsFileParameter));
    }
}

std::int32_t WindowsFileParameter::wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index,
                                                      bool validate, const Iid& originator)
{
    // Working on a clone leaves the element as it was when validation refuses the text.
    const SmartPointer<StorableWindowsPath> edited =
        smartDowncast<StorableWindowsPath>(detail::storedPathOf(*data.getValue(index))->clone());
    edited->setPath(os::WindowsPath(text));
    if (validate) {
        if (const std::int32_t code = validatePath(*edited); code != EditAccepted)
            return code;
    }
    // `validatePath` corrected only its own copy, so extension and case are applied again to the
    // path that will be stored.
    applyDefaultExtension(edited->getPath());
    applyCharacterCase(edited->getPath());
    data.setStorable(index, edited, originator);
    return EditAccepted;
}

void WindowsFileParameter::checkValues(Array& data, const Iid& originator)
{
    Parameter::checkValues(data, originator);
    const auto index = static_cast<std::uint32_t>(getIndex(data));
    const SmartPointer<StorableWindowsPath> stored = detail::storedPathOf(*data.getValue(index));
    // The stored object is corrected in place, and no notice is sent from here for it.
    applyDefaultExtension(stored->getPath());
    if (getCharacterCase() != KeepCase)
        applyCharacterCase(stored->getPath());
    const SmartPointer<PathProvider> provider = defaultStoredPath()->getPathProvider();
    // Elements take over the default path's provider, including none at all; the comparison avoids
    // setting the same one again.
    if (stored->getPathProvider().get() != provider.get())
        stored->setPathProvider(provider);
}

void WindowsFileParameter::onCharacterCaseChanged(const std::u16string& key, const Iid& originator)
{
    os::WindowsPath path = getDefaultPath();
    // A default that already fits the new rule is neither replaced nor announced.
    if (applyCharacterCase(path)) {
        setDefaultPath(path, Iid::null());
        notifyChange(detail::defaultPathKey, originator);
    }
    FileParameterBase::onCharacterCaseChanged(key, originator);
}

void WindowsFileParameter::fromArray(const Array& array, bool notify)
{
    // Loaded without a notice, because listeners would otherwise read the default path before it
    // is replaced below.
    FileParameterBase::fromArray(array, false);
    const SmartPointer<StorableWindowsPath> stored = requiredStoredAs<StorableWindowsPath>(
        array.getStorable(detail::defaultPathKey), KVR_SITE(cat::FNC_fromArray, cat::CLS_WindowsFileParameter));
    // Corrects the object held by the array itself, which then becomes the default without being
    // copied.
    applyDefaultExtension(stored->getPath());
    applyCharacterCase(stored->getPath());
    setDefaultValue(std::make_unique<StorableValue>(stored), Iid::null());
    // One notice with an empty key covers the whole load and names this parameter as its
    // originator.
    if (notify)
        notifyChange({}, getIid());
}

} // namespace kvr::base
