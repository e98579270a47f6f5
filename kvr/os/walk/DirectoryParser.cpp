/*
 * Implements the owning iterator over a parser, the wildcard match and two path helpers. The
 * iterator shows its end by holding no parser: each constructor that takes or makes one, and each
 * step, drops a parser that has no current entry. The wildcard match stands apart from it and
 * keeps its state only for one call.
 */
#include "kvr/os/walk/DirectoryParser.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/os/walk/OsFileSystemParser.h"

#include <vector>

namespace kvr::os {

DirectoryIterator::DirectoryIterator(const WindowsPath& directory, bool skipDots)
    : parser_(std::make_unique<OsFileSystemParser>(directory, skipDots))
{
    dropWhenDone();
}

DirectoryIterator::DirectoryIterator(const WindowsPath& directory, const std::u16string& pattern, bool skipDots)
    : parser_(std::make_unique<OsFileSystemParser>(directory, pattern, skipDots))
{
    dropWhenDone();
}

DirectoryIterator::DirectoryIterator(std::unique_ptr<DirectoryParser> parser) : parser_(std::move(parser))
{
    dropWhenDone();
}

const DirectoryParser& DirectoryIterator::parser() const
{
    if (!parser_)
        throwFatalExceptionForInvalidAutoPointer();
    return *parser_;
}

// A null parser handed to the constructor passes through here untouched and counts as the end.
void DirectoryIterator::dropWhenDone()
{
    if (parser_ && !parser_->isValid())
        parser_.reset();
}

const WindowsPath& DirectoryIterator::operator*() const { return parser().getPath(); }

bool DirectoryIterator::isDirectory() const { return parser().isDirectory(); }

DirectoryIterator& DirectoryIterator::operator++()
{
    // Called for its check alone: it raises the fatal error before the empty pointer is used.
    parser();
    parser_->next();
    dropWhenDone();
    return *this;
}

namespace {

// The walk of the wildcard rules from one (name, pattern) position. A '*' tries every
// rest of the name; each position pair is decided once, so that patterns with many
// stars cost name length times pattern length, not an exponential search.
class WildcardMatch {
public:
    // One state for each pair of positions, the ends included: a name of 3 and a pattern of 2
    // characters take 4 * 3 = 12. Both strings are held by reference and must outlive the object.
    WildcardMatch(const std::u16string& name, const std::u16string& pattern)
        : name_(name), pattern_(pattern), known_((name.size() + 1) * (pattern.size() + 1), Unknown)
    {
    }

    bool from(std::size_t n, std::size_t p)
    {
        // The reference stays good through the recursion because known_ is never resized. walk()
        // asks only for later pattern positions, so it cannot meet its own undecided state.
        char& state = known_[n * (pattern_.size() + 1) + p];
        if (state == Unknown)
            state = walk(n, p) ? Match : NoMatch;
        return state == Match;
    }

private:
    enum : char { Unknown, Match, NoMatch };

    bool walk(std::size_t n, std::size_t p)
    {
        while (p < pattern_.size() && n < name_.size()) {
            const char16_t c = pattern_[p];
            // For "*.xml" and "Log.XML" the rest ".xml" fails at L, o and g and matches from the
            // dot.
            if (c == u'*') {
                if (from(n, p + 1))
                    return true;
                ++n; // the star takes one more character and stays
            } else if (c == u'?') {
                // With "a?.txt" and "a.txt" the '?' is used up at the dot, which the pattern's own
                // dot then takes.
                ++p;
                if (name_[n] != u'.') // '?' never takes a dot; the dot stays to be matched
                    ++n;
            } else {
                if (StringConverter::foldCase(c) != StringConverter::foldCase(name_[n]))
                    return false;
                ++p;
                ++n;
            }
        }
        // The name may end before the pattern: "ab*" still matches "ab", as the star left over
        // stands for nothing.
        while (p < pattern_.size() && pattern_[p] == u'*')
            ++p;
        while (p < pattern_.size() && pattern_[p] == u'?')
            ++p;
        return p == pattern_.size() && n == name_.size();
    }

    const std::u16string& name_;
    const std::u16string& pattern_;
    std::vector<char> known_;
};

} // namespace

bool matchWildcard(const std::u16string& name, const std::u16string& pattern)
{
    return WildcardMatch(name, pattern).from(0, 0);
}

void combinePaths(const WindowsPath& base, const WindowsPath& name, WindowsPath& out)
{
    if (base.isEmpty()) {
        out = name;
        return;
    }
    // Built in a local path, so out may be the same object as base or name.
    WindowsPath combined(base);
    combined.appendPath(name);
    out = combined;
}

void stripBasePath(const WindowsPath& base, WindowsPath& path)
{
    // Only lengths count and the base's text is not compared, so the path must really start with
    // it. With a one-character separator, base C:\a gives 5, and C:\a\b.txt becomes b.txt; a path
    // equal to the base becomes empty.
    const std::size_t length = base.getText().size() + path.getSeparator().size();
    const std::u16string& text = path.getText();
    path = WindowsPath(length < text.size() ? text.substr(length) : std::u16string());
}

} // namespace kvr::os
