/*
 * Works on paths purely as text, cut at a separator that belongs to the kind of path. Where two
 * paths of different kinds meet, the other's text is first converted to this path's separator,
 * while this object's own kind and separator stay fixed. The larger operations, normalize and
 * makeRelative, take the path apart with the subclass's split(), work on lists of components and
 * join them again.
 */
#include "kvr/os/PathBase.h"

#include "kvr/StringConverter.h"

#include <deque>
#include <vector>

namespace kvr::os {

bool PathBase::isAbsolute(const std::u16string& text) const
{
    return !text.empty() && text.compare(0, separator_.size(), separator_) == 0;
}

void PathBase::compose(const PathComponents& components)
{
    text_ = components.drive + components.directory + components.name + components.extension;
}

std::u16string PathBase::convertText(const PathBase& other) const
{
    return convertSeparators(other.text_, other.separator_, separator_);
}

int PathBase::compare(const std::u16string& text) const { return StringConverter::compareWStrings(text_, text, true); }

int PathBase::compareTexts(const std::u16string& a, const std::u16string& b) const
{
    return StringConverter::compareWStrings(a, b, true);
}

// Only the text is taken over. The assignment operator comes through here too, so assigning a path
// of another kind converts its text and leaves kind_ and separator_ alone.
void PathBase::assign(const PathBase& other)
{
    if (&other == this)
        return;
    text_ = other.kind_ == kind_ ? other.text_ : convertText(other);
}

// Paths of different kinds are unequal even if their texts match; nothing is converted for the
// comparison.
bool PathBase::operator==(const PathBase& other) const { return kind_ == other.kind_ && compare(other.text_) == 0; }

bool PathBase::endsWithSeparator(const std::u16string& text) const
{
    if (text.empty() || separator_.empty())
        return false;
    const std::size_t last = text.rfind(separator_);
    return last != std::u16string::npos && last + separator_.size() == text.size();
}

void PathBase::append(const std::u16string& component)
{
    if (component.empty())
        return;
    // An empty path does not end with a separator, so appending "b" to it gives "\b" where the
    // separator is "\".
    if (!endsWithSeparator(text_) && component.compare(0, separator_.size(), separator_) != 0)
        text_ += separator_;
    text_ += component;
}

void PathBase::appendPath(const PathBase& other) { append(other.kind_ == kind_ ? other.text_ : convertText(other)); }

void PathBase::setToDirectoryOf(const PathBase& other)
{
    const std::size_t last = other.text_.rfind(other.separator_);
    // The separator itself is dropped: "C:\dir\f.txt" gives "C:\dir". The substring is a copy, so
    // passing this very object is fine.
    text_ = last == std::u16string::npos
                ? std::u16string()
                : convertSeparators(other.text_.substr(0, last), other.separator_, separator_);
}

void PathBase::setToNameOf(const PathBase& other)
{
    const std::size_t last = other.text_.rfind(other.separator_);
    const std::u16string name =
        last == std::u16string::npos ? other.text_ : other.text_.substr(last + other.separator_.size());
    text_ = convertSeparators(name, other.separator_, separator_);
}

std::u16string PathBase::convertSeparators(const std::u16string& text, const std::u16string& from,
                                           const std::u16string& to)
{
    // An empty `from` offers nothing to search for, and equal separators need no work.
    if (text.empty() || from.empty() || from == to)
        return text;
    std::u16string out = text;
    StringConverter::replaceAll(out, from, to);
    return out;
}

bool PathBase::normalize()
{
    if (text_.empty())
        return false;
    std::unique_ptr<PathComponents> parts = split();
    std::vector<std::u16string> pieces;
    StringConverter::split(parts->directory, separator_, pieces);

    // `names` counts the ordinary components at the end of `kept`. A ".." removes one of them if
    // there is any; otherwise it is kept, since it leads above the start. "..\a\..\b\f" thus
    // becomes "..\b\f": the first ".." stays, the second removes "a".
    std::vector<std::u16string> kept;
    int names = 0;
    bool changed = false;
    for (auto& piece : pieces) {
        if (piece == u"..") {
            if (names == 0) {
                kept.push_back(std::move(piece));
            } else {
                kept.pop_back();
                --names;
                changed = true;
            }
        } else if (piece == u".") {
            changed = true;
        } else {
            kept.push_back(std::move(piece));
            ++names;
        }
    }
    // Without a change the text is left alone and not rebuilt from its parts.
    if (!changed)
        return false;
    parts->directory = StringConverter::join(kept, separator_);
    compose(*parts);
    return true;
}

bool PathBase::makeRelative(const PathBase& base, bool evenWithoutCommonDirectory)
{
    if (!isAbsolute() || !base.isAbsolute())
        return false;
    std::unique_ptr<PathComponents> own = split();
    std::unique_ptr<PathComponents> other = base.split();
    // No chain of ".." leads from one drive to another, so different drives leave the path as it
    // is.
    if (compareTexts(other->drive, own->drive) != 0)
        return false;

    // Name and extension are joined back on, so the last component is compared whole. The empty
    // pieces that a leading or trailing separator produces are dropped: "\a\b\" gives "a" and "b".
    auto pieces = [](const PathComponents& parts, const std::u16string& separator) {
        std::deque<std::u16string> out;
        StringConverter::split(parts.directory + parts.name + parts.extension, separator, out);
        if (!out.empty() && out.front().empty())
            out.pop_front();
        if (!out.empty() && out.back().empty())
            out.pop_back();
        return out;
    };
    // Each path is cut at its own separator, so the two may be of different kinds.
    std::deque<std::u16string> baseRest = pieces(*other, base.separator_);
    std::deque<std::u16string> ownRest = pieces(*own, separator_);

    int common = 0;
    while (!baseRest.empty() && !ownRest.empty() && compareTexts(baseRest.front(), ownRest.front()) == 0) {
        baseRest.pop_front();
        ownRest.pop_front();
        ++common;
    }
    if (common == 0 && !evenWithoutCommonDirectory)
        return false;

    // One ".." for each base component left after the shared start, then the rest of this path.
    // The base counts as a directory down to its last component: from "\a\b", the path
    // "\a\c\d.txt" becomes "..\c\d.txt".
    std::vector<std::u16string> result(baseRest.size(), u"..");
    result.insert(result.end(), ownRest.begin(), ownRest.end());
    std::u16string text = StringConverter::join(result, separator_);
    if (compare(text) == 0)
        return false;
    text_ = std::move(text);
    return true;
}

bool isPathPrefix(const PathBase& prefix, const PathBase& path)
{
    if (prefix.isEmpty())
        return true;
    // The added separator keeps "C:\a" from counting as a prefix of "C:\ab". It also means that a
    // path equal to the prefix gives false.
    const std::u16string head = prefix.getText() + path.getSeparator();
    return path.getText().compare(0, head.size(), head) == 0;
}

} // namespace kvr::os
