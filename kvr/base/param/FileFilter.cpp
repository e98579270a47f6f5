/*
 * Collects pairs of description and patterns in the order they are added, and builds from them the
 * texts a file dialog needs. An entry's index is its position in that order.
 */
#include "kvr/base/param/FileFilter.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

namespace kvr::base {

FileFilter::FileFilter(const std::u16string& description, const std::u16string& patterns)
{
    // Named with its class because a virtual call in a constructor would not reach an override
    // anyway.
    FileFilter::addFilter(description, patterns);
}

void FileFilter::addFilter(const std::u16string& description, const std::u16string& patterns)
{
    entries_.push_back({description, patterns});
}

std::u16string FileFilter::getFilterText(std::uint32_t index) const
{
    if (index >= entries_.size())
        return {};
    const Entry& entry = entries_[index];
    return StringConverter::formatString(u"%1 (%2)", tr(entry.description), entry.patterns);
}

std::u16string FileFilter::toFilterString() const
{
    std::u16string text;
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        if (index > 0)
            text += u";;";
        text += getFilterText(index);
    }
    return text;
}

std::u16string FileFilter::getDefaultExtension(std::uint32_t index) const
{
    if (index >= entries_.size() || entries_[index].patterns.empty())
        return {};
    const std::u16string& patterns = entries_[index].patterns;
    const std::size_t blank = patterns.find(u' ');
    // A single pattern has no blank: "*.txt" gives ".txt". With "*.txt *.log" the blank is at 5,
    // so four characters from position 1 give the same.
    if (blank == std::u16string::npos)
        return patterns.substr(1);
    // A leading blank is handled apart, as blank - 1 would wrap around and return nearly the whole
    // text.
    return blank == 0 ? std::u16string() : patterns.substr(1, blank - 1);
}

const FileFilter& FileFilter::allFiles()
{
    static const FileFilter instance(u"All files", u"*.*");
    return instance;
}

} // namespace kvr::base
