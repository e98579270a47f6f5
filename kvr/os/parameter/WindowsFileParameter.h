#pragma once
// The parameter of a file path. Its values are stored paths that may be held relative
// to the base directory of a path provider; edited names get the filter's default
// extension and the case rule, are checked against the file system as the flags
// ask, and are shown in one of four display modes. The parameter follows the
// provider of the value it showed last and reports its base-directory changes as
// "Base directory changed".

#include "kvr/base/param/FileParameterBase.h"
#include "kvr/base/pointer/WeakPointer.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::base {

class ModificationEvent;
class PathProvider;
class StorableWindowsPath;

class WindowsFileParameter : public FileParameterBase {
public:
    static constexpr Uid uid = 0x2000f;

    // The default is a stored path without provider; the filter is copied.
    WindowsFileParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                         const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                         std::int32_t browseMode, std::int32_t displayMode, const std::u16string& caption,
                         const FileFilter& filter, std::uint32_t defaultFilterIndex, bool mustExist,
                         bool overwritePrompt, bool createPrompt, bool emptyAllowed,
                         const os::WindowsPath& defaultPath);
    // As the class catalogue makes it: a file browser over "All files", no checks, an
    // empty default path.
    WindowsFileParameter();
    // The copy listens to no provider.
    WindowsFileParameter(const WindowsFileParameter& other);
    WindowsFileParameter& operator=(const WindowsFileParameter&) = delete;
    ~WindowsFileParameter() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || FileParameterBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"WindowsFileParameter"; }
    SmartPointer<Storable> duplicate() const override;

    // Paths have no value list: "Function not implemented.".
    void setValueList(const SmartPointer<Array>& valueList, const Iid& originator) override;

    os::WindowsPath getDefaultPath() const;
    // The path gets the default extension and the case rule and becomes the default,
    // held without provider.
    void setDefaultPath(const os::WindowsPath& path, const Iid& originator);

    // A path without extension gets the default extension of the filter entry
    // defaultFilterIndex (none when there is no such entry).
    void applyDefaultExtension(os::WindowsPath& path) const;
    // Applies the case rule to the whole path; true when that changed it.
    bool applyCharacterCase(os::WindowsPath& path) const;
    using CharacterCaseProperty::applyCharacterCase;

    // 0, or the first of 5 (must exist), 1000 (create?) and 1001 (overwrite?) that the
    // flags ask for. A relative path is looked for in the provider's base directory.
    std::int32_t validatePath(const StorableWindowsPath& storedPath) const;
    // The text of the path in the display mode; without provider, the path as it is.
    virtual std::u16string toDisplayText(const os::WindowsPath& path, const PathProvider* provider) const;

    // Listens to the provider of the element's path from then on.
    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    // The text is taken relative to the default path's provider.
    std::int32_t validateEditValue(const std::u16string& text) const override;
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    // The stored path is the checked one: resolved against the element's provider,
    // with the default extension and the case rule.
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override;
    // Corrects the element's path in place (extension, case, the default's provider);
    // nothing is announced.
    void checkValues(Array& data, const Iid& originator) override;

    // The stored default path, corrected in place, becomes the default; the array keeps
    // sharing it.
    void fromArray(const Array& array, bool notify) override;

    // The provider whose base-directory changes the parameter reports, null for none.
    SmartPointer<PathProvider> getListenedProvider() const { return listenedProvider_.lock(); }

protected:
    void onCharacterCaseChanged(const std::u16string& key, const Iid& originator) override;

private:
    bool onBaseDirectoryChanged(ModificationEvent& event);
    // Moves the registration to the provider; false when it is the one listened to.
    bool listenTo(PathProvider* provider) const;

    SmartPointer<StorableWindowsPath> defaultStoredPath() const;

    mutable WeakPointer<PathProvider> listenedProvider_;
};

} // namespace kvr::base
