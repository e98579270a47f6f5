#pragma once
// The file types a file dialog offers: each entry pairs a description with a text of
// blank-separated file-name patterns ("*.txt *.log"). Never stored.

#include "kvr/Identifiable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::base {

class FileFilter : public Identifiable {
public:
    static constexpr Uid uid = 0x20072;

    FileFilter() = default;
    FileFilter(const std::u16string& description, const std::u16string& patterns);
    FileFilter(const FileFilter& other) = default;
    FileFilter& operator=(const FileFilter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"FileFilter"; }

    // The description is translated when shown; the patterns never are.
    virtual void addFilter(const std::u16string& description, const std::u16string& patterns);

    std::uint32_t getCount() const { return static_cast<std::uint32_t>(entries_.size()); }
    // "<translated description> (<patterns>)"; empty for an index past the last entry.
    std::u16string getFilterText(std::uint32_t index) const;
    // The filter texts joined by ";;", the list form of the GUI library's file dialogs.
    std::u16string toFilterString() const;
    // The entry's first pattern without its first character: ".txt" for "*.txt *.log".
    // Empty for an index past the last entry and for an entry without patterns.
    std::u16string getDefaultExtension(std::uint32_t index) const;

    // The shared filter of the one entry "All files", "*.*".
    static const FileFilter& allFiles();

private:
    struct Entry {
        std::u16string description;
        std::u16string patterns;
    };
    std::vector<Entry> entries_;
};

} // namespace kvr::base
