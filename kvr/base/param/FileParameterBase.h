#pragma once
// A path parameter of files: the file types of its browse dialog, the type whose
// default extension completes a name without one, the way a path is shown, and the
// four checks an edited file name goes through.

#include "kvr/base/param/FileFilter.h"
#include "kvr/base/param/PathParameter.h"

namespace kvr::base {

class FileParameterBase : public PathParameter {
public:
    static constexpr Uid uid = 0x20027;

    // How a path is shown in an editor.
    enum DisplayMode : std::int32_t {
        // The path as it is.
        DisplayAsIs = 0,
        // A relative path joined to the base directory.
        DisplayAbsolute = 1,
        // As DisplayAbsolute, but only the name of a file in the base directory itself.
        DisplayNameInBaseDirectory = 2,
        // An absolute path relative to the base directory on the same drive.
        DisplayRelative = 3,
    };

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || PathParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"FileParameterBase"; }

    std::int32_t getDisplayMode() const { return displayMode_; }
    const FileFilter& getFilter() const { return filter_; }
    std::uint32_t getDefaultFilterIndex() const { return defaultFilterIndex_; }
    // The file must exist.
    bool isMustExist() const { return mustExist_; }
    // An existing file is reported, for the user to confirm overwriting it.
    bool isOverwritePrompt() const { return overwritePrompt_; }
    // A missing file is reported, for the user to confirm creating it.
    bool isCreatePrompt() const { return createPrompt_; }
    // An empty path passes without any other check.
    bool isEmptyAllowed() const { return emptyAllowed_; }

    // PathParameter's keys, then "defaultFilterIndex", "mustExist", "overwritePrompt",
    // "createPrompt" and "emptyAllowed". The display mode and the filter belong to the
    // object only: reading keeps the filter and shows paths as they are.
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

protected:
    FileParameterBase(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                      const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                      std::unique_ptr<ValueType> defaultValue, std::int32_t browseMode, std::int32_t displayMode,
                      const std::u16string& caption, const FileFilter& filter, std::uint32_t defaultFilterIndex,
                      bool mustExist, bool overwritePrompt, bool createPrompt, bool emptyAllowed);
    FileParameterBase(const FileParameterBase& other) = default;

private:
    std::int32_t displayMode_;
    FileFilter filter_;
    std::uint32_t defaultFilterIndex_;
    bool mustExist_;
    bool overwritePrompt_;
    bool createPrompt_;
    bool emptyAllowed_;
};

} // namespace kvr::base
