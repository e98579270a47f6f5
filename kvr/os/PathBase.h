#pragma once
// File-system path values: a text plus the separator that structures it. Paths do
// no file-system access of their own; texts are stored as given (no normalisation
// on construction, a trailing separator stays).

#include <cstdint>
#include <memory>
#include <string>

namespace kvr::os {

// The parsed form of a path; drive + directory + name + extension is the whole text.
struct PathComponents {
    std::u16string drive;     // "C:" when the second character is ':'
    std::u16string directory; // up to and including the last separator
    std::u16string name;
    std::u16string extension; // from the last '.' of the final component, dot included
};

class PathBase {
public:
    virtual ~PathBase() = default;

    // --- the operations a kind of path defines -------------------------------------
    // Not empty and beginning with the separator.
    virtual bool isAbsolute(const std::u16string& text) const;
    virtual std::unique_ptr<PathComponents> split() const = 0;
    // Drive + directory + name + extension, nothing inserted between them.
    virtual void compose(const PathComponents& components);
    // The other path's text with its separator replaced by this path's separator.
    virtual std::u16string convertText(const PathBase& other) const;
    // 0 when this path's text equals the text.
    virtual int compare(const std::u16string& text) const;
    virtual int compareTexts(const std::u16string& a, const std::u16string& b) const;

    std::int32_t getKind() const { return kind_; }
    const std::u16string& getSeparator() const { return separator_; }
    const std::u16string& getText() const { return text_; }
    std::u16string toWString() const { return text_; }
    bool isEmpty() const { return text_.empty(); }
    bool isAbsolute() const { return isAbsolute(text_); }
    bool isRelative() const { return !isAbsolute(text_); }

    // Same kind: the text is copied; another kind: its text is converted.
    void assign(const PathBase& other);
    bool operator==(const PathBase& other) const;
    bool operator!=(const PathBase& other) const { return !(*this == other); }

    // The string is not empty and its last separator ends exactly at its end.
    bool endsWithSeparator(const std::u16string& text) const;
    // Adds a name or relative text, with a separator between unless one is there
    // already. An empty component changes nothing; an empty path is not special.
    void append(const std::u16string& component);
    void appendPath(const PathBase& other);
    // The other's text before its last separator; empty when it has none.
    void setToDirectoryOf(const PathBase& other);
    // The other's text after its last separator; the whole text when it has none.
    void setToNameOf(const PathBase& other);

    static std::u16string convertSeparators(const std::u16string& text, const std::u16string& from,
                                            const std::u16string& to);

    // Removes "." components and pairs of a name followed by ".." from the directory
    // part; true when the text changed.
    bool normalize();
    // Makes this absolute path relative to an absolute base on the same drive; true
    // when the text changed. Without `evenWithoutCommonDirectory`, paths that share
    // nothing but the drive stay as they are.
    bool makeRelative(const PathBase& base, bool evenWithoutCommonDirectory);

protected:
    PathBase(std::int32_t kind, std::u16string separator, std::u16string text)
        : text_(std::move(text)), kind_(kind), separator_(std::move(separator))
    {
    }
    PathBase(const PathBase& other) = default;
    PathBase& operator=(const PathBase& other)
    {
        assign(other);
        return *this;
    }

    std::u16string text_;

private:
    std::int32_t kind_;
    std::u16string separator_;
};

// True when the path's text begins with the prefix's text followed by the path's
// separator (exact letter case), or when the prefix is empty.
bool isPathPrefix(const PathBase& prefix, const PathBase& path);

} // namespace kvr::os
