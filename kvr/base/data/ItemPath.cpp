/*
 * Keeps a path as a list of names and converts it to and from text. Paths copied from each other
 * share one list, so each change to an existing path goes through changeableNames, which first
 * gives the path a list of its own; reading methods use the shared list directly. In the text form
 * the escape character stands in for a separator inside a name, which lets such a name survive the
 * way out and back.
 */
#include "kvr/base/data/ItemPath.h"

#include "kvr/Exception.h"
#include "kvr/LogText.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"

#include <algorithm>

namespace kvr::base {

namespace {

// The search resumes behind the inserted text, so a replacement that contains the search text is
// not replaced again. An empty search text would match at every position without end, hence the
// early return.
void replaceAll(std::u16string& text, const std::u16string& search, const std::u16string& replacement)
{
    if (search.empty())
        return;
    for (std::size_t at = text.find(search); at != std::u16string::npos;
         at = text.find(search, at + replacement.size())) {
        text.replace(at, search.size(), replacement);
    }
}

} // namespace

const std::u16string& ItemPath::escapeText()
{
    static const std::u16string text(1, u'\uE001');
    return text;
}

const std::u16string& ItemPath::defaultSeparator()
{
    static const std::u16string text = u".";
    return text;
}

ItemPath::ItemPath() : names_(new Body(new NameList())), separator_(defaultSeparator()) {}

ItemPath::ItemPath(const std::u16string& text, const std::u16string& separator) : ItemPath()
{
    separator_ = separator;
    // The list was made just now by the delegated constructor and has no other owner, so it can be
    // filled without detaching.
    NameList& list = names_->getValue();
    if (separator.empty()) {
        list.push_back(text);
        return;
    }
    const std::u16string& escape = escapeText();
    std::size_t start = 0;
    // Neighbouring separators yield empty names: "a..b" split at "." gives "a", "" and "b". An
    // empty text gives one empty name.
    for (;;) {
        const std::size_t end = text.find(separator, start);
        std::u16string name = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        replaceAll(name, escape, separator);
        list.push_back(std::move(name));
        if (end == std::u16string::npos)
            break;
        start = end + separator.size();
    }
}

ItemPath& ItemPath::operator=(const ItemPath& other)
{
    if (&other != this) {
        names_ = other.names_;
        separator_ = other.separator_;
    }
    return *this;
}

void ItemPath::detach()
{
    detachShared(names_);
}

ItemPath::NameList& ItemPath::changeableNames()
{
    detach();
    return names_->getValue();
}

void ItemPath::append(const std::u16string& name) { changeableNames().push_back(name); }

void ItemPath::append(const ItemPath& path)
{
    // Copied first: `path` may share this path's list, or be this path.
    const NameList added = path.names();
    NameList& list = changeableNames();
    list.insert(list.end(), added.begin(), added.end());
}

void ItemPath::prepend(const std::u16string& name) { changeableNames().push_front(name); }

void ItemPath::removeFirst(std::uint32_t count)
{
    NameList& list = changeableNames();
    // The count is limited to the list's size, so removing 5 names from a path of 3 just empties
    // it.
    list.erase(list.begin(), list.begin() + std::min<std::size_t>(count, list.size()));
}

void ItemPath::clear() { changeableNames().clear(); }

std::u16string ItemPath::takeLast()
{
    // Checked before the list is detached, so a failed call leaves the path as it was.
    if (isEmpty())
        throw FatalException(LogText(&kvr::cat::MSG_AssertFailed, u"takeLast on an empty path"),
                             KVR_SITE(cat::FNC_takeLast, cat::CLS_ItemPath));
    NameList& list = changeableNames();
    // Moving the name out is allowed because the list now belongs to this path alone.
    std::u16string last = std::move(list.back());
    list.pop_back();
    return last;
}

const std::u16string& ItemPath::at(std::uint32_t index) const
{
    if (index >= names().size())
        throw FatalException(LogText(&kvr::cat::MSG_AssertFailed, u"name index beyond the path"),
                             KVR_SITE(cat::FNC_at, cat::CLS_ItemPath));
    return names()[index];
}

std::u16string ItemPath::toWString() const
{
    std::u16string text;
    bool first = true;
    for (const std::u16string& name : names()) {
        if (!first)
            text += separator_;
        first = false;
        // Escaping works on a copy, as the list may be shared. The names "a.b" and "c" become a,
        // the escape character, b, ".", c, and the constructor splits that at the one real
        // separator.
        std::u16string escaped = name;
        replaceAll(escaped, separator_, escapeText());
        text += escaped;
    }
    return text;
}

bool ItemPath::startsWith(const ItemPath& path) const
{
    const NameList& own = names();
    const NameList& other = path.names();
    // The size test comes first because std::equal would otherwise read past the end of the
    // shorter own list. An empty path is a prefix of every path.
    return other.size() <= own.size() && std::equal(other.begin(), other.end(), own.begin());
}

int ItemPath::compare(const ItemPath& other) const
{
    const NameList& own = names();
    const NameList& theirs = other.names();
    const std::size_t common = std::min(own.size(), theirs.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const int result = StringConverter::compareWStrings(own[i], theirs[i], false); result != 0)
            return result;
        // Decided right after the first names, before any later ones are looked at: a.b sorts
        // before a/a, since "." is less than "/", although b follows a. Two empty paths never get
        // here and are equal whatever their separators.
        if (i == 0 && separator_ != other.separator_)
            return separator_ < other.separator_ ? -1 : 1;
    }
    if (own.size() != theirs.size())
        return own.size() < theirs.size() ? -1 : 1;
    return 0;
}

} // namespace kvr::base
