/*
 * Turns a display name into one line of text, taking the parts in a fixed order and leaving out
 * those that the flags exclude or the name lacks. Every piece is translated on its own while the
 * line grows, and the finished line is then marked so that it is not translated again. A small
 * table built once holds the shared formats, which the static accessors at the end hand out by
 * position.
 */
#include "kvr/base/data/DisplayNameFormat.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <array>

namespace kvr::base {

namespace {

// The accessors below pick entries by index, so reordering this table changes what they return.
// Being a local static, it is built on first use, whichever source file asks first.
const std::array<DisplayNameFormat, 9>& formats()
{
    static const std::array<DisplayNameFormat, 9> instances{
        DisplayNameFormat(2),  DisplayNameFormat(3),  DisplayNameFormat(6),
        DisplayNameFormat(7),  DisplayNameFormat(15), DisplayNameFormat(31),
        DisplayNameFormat(14), DisplayNameFormat(30), DisplayNameFormat(31)};
    return instances;
}

} // namespace

DisplayNameFormat::DisplayNameFormat(std::uint32_t flags)
    : flags_(flags), indexOpening_(markDeveloperText(u"[")), indexSeparator_(markDeveloperText(u"][")),
      indexClosing_(markDeveloperText(u"]"))
{
}

std::u16string DisplayNameFormat::format(const DisplayName& name) const
{
    static const std::u16string space = markDeveloperText(u" ");
    std::u16string text;
    std::uint32_t parts = 0;
    // Puts a space in front of a part only when something has been written already, so the text
    // never starts with one.
    const auto separate = [&] {
        if (parts != 0)
            text += tr(space);
        ++parts;
    };
    if ((flags_ & TypeText) && name.hasTypeText()) {
        text += tr(name.getTypeText());
        parts = 1;
    }
    if ((flags_ & Name) && !name.getName().empty()) {
        separate();
        text += tr(name.getName());
    }
    // Positions attach without a space to whatever precedes them: 2 and 5 after the name Axis give
    // Axis[2][5]. The part count still goes up, so that a following detail is set off by a space.
    if ((flags_ & Indices) && !name.getIndices().empty()) {
        const std::vector<std::uint32_t>& indices = name.getIndices();
        text += tr(indexOpening_);
        for (std::size_t position = 0; position < indices.size(); ++position) {
            text += StringConverter::uintToWString(indices[position]);
            text += tr(position + 1 < indices.size() ? indexSeparator_ : indexClosing_);
        }
        ++parts;
    }
    if ((flags_ & Detail) && name.hasDetail()) {
        separate();
        text += tr(name.getDetail());
    }
    if ((flags_ & ReferenceCount) && name.hasReferenceCount()) {
        separate();
        // The number alone needs no translation and is marked so; the worded patterns stay
        // unmarked for tr to translate. A count of 0 takes the plural form.
        std::u16string pattern;
        if (!(flags_ & ReferenceCountInWords))
            pattern = markDeveloperText(u"(%1)");
        else if (name.getReferenceCount() == 1)
            pattern = u"(%1 reference)";
        else
            pattern = u"(%1 references)";
        const std::u16string count = StringConverter::uintToWString(static_cast<std::uint32_t>(name.getReferenceCount()));
        text += StringConverter::formatString(tr(pattern), count);
    }
    return markDeveloperText(text);
}

const DisplayNameFormat& DisplayNameFormat::name() { return formats()[0]; }
const DisplayNameFormat& DisplayNameFormat::typeAndName() { return formats()[1]; }
const DisplayNameFormat& DisplayNameFormat::nameAndIndices() { return formats()[2]; }
const DisplayNameFormat& DisplayNameFormat::typeNameAndIndices() { return formats()[3]; }
const DisplayNameFormat& DisplayNameFormat::typeNameIndicesAndDetail() { return formats()[4]; }
const DisplayNameFormat& DisplayNameFormat::allParts() { return formats()[5]; }
const DisplayNameFormat& DisplayNameFormat::nameIndicesAndDetail() { return formats()[6]; }
const DisplayNameFormat& DisplayNameFormat::allButTypeText() { return formats()[7]; }
const DisplayNameFormat& DisplayNameFormat::allPartsWithReferenceCount() { return formats()[8]; }

} // namespace kvr::base
