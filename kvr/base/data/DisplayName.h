#pragma once
// The user-facing label of one node of the data tree: the kind of object, its name,
// its positions, a further detail and how many references point at it.

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::base {

class DisplayName {
public:
    // Without reference count (-1).
    explicit DisplayName(const std::u16string& name = std::u16string()) : name_(name) {}
    DisplayName(const std::u16string& typeText, const std::u16string& name, const std::u16string& detail,
                std::int32_t referenceCount)
        : typeText_(typeText), name_(name), detail_(detail), referenceCount_(referenceCount)
    {
    }

    bool hasTypeText() const { return !typeText_.empty(); }
    const std::u16string& getTypeText() const { return typeText_; }
    const std::u16string& getName() const { return name_; }
    // Outermost position first.
    const std::vector<std::uint32_t>& getIndices() const { return indices_; }
    void setIndices(const std::vector<std::uint32_t>& indices) { indices_ = indices; }
    bool hasDetail() const { return !detail_.empty(); }
    const std::u16string& getDetail() const { return detail_; }
    bool hasReferenceCount() const { return referenceCount_ != -1; }
    std::int32_t getReferenceCount() const { return referenceCount_; }
    // Nothing to show: display paths skip such a name.
    bool isEmpty() const
    {
        return typeText_.empty() && name_.empty() && detail_.empty() && indices_.empty() && referenceCount_ == -1;
    }

private:
    std::u16string typeText_;
    std::u16string name_;
    std::vector<std::uint32_t> indices_;
    std::u16string detail_;
    std::int32_t referenceCount_ = -1;
};

} // namespace kvr::base
