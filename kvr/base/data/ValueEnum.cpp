/*
 * Translates between persistent type names and numeric type ids through one constant table. Names
 * are found by a walk from the front, ids by bisection, so the order by id serves the second
 * lookup only. Both lookups raise an Exception when nothing matches, and neither keeps any state.
 */
#include "kvr/base/data/ValueEnum.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"

#include <algorithm>
#include <iterator>

namespace kvr::base {

namespace {

struct NameEntry {
    const char16_t* name;
    ValueTypeId id;
};

// Sorted by id: getTypeName bisects it.
constexpr NameEntry nameTable[] = {
    {u"None", ValueTypeIds::None},       {u"Nil", ValueTypeIds::Nil},
    {u"Bool", ValueTypeIds::Bool},       {u"Char", ValueTypeIds::Char},
    {u"UChar", ValueTypeIds::UChar},     {u"WChar", ValueTypeIds::WChar},
    {u"Short", ValueTypeIds::Short},     {u"Long", ValueTypeIds::Long},
    {u"ULong", ValueTypeIds::ULong},     {u"Float", ValueTypeIds::Float},
    {u"Int", ValueTypeIds::Int},         {u"UInt", ValueTypeIds::UInt},
    {u"Double", ValueTypeIds::Double},   {u"String", ValueTypeIds::String},
    {u"WString", ValueTypeIds::WString}, {u"Array", ValueTypeIds::Array},
    {u"Storable", ValueTypeIds::Storable}, {u"Reference", ValueTypeIds::Reference},
};

// An entry added out of order stops the build here instead of making the bisection miss ids at run
// time.
static_assert(std::is_sorted(std::begin(nameTable), std::end(nameTable),
                             [](const NameEntry& a, const NameEntry& b) { return a.id < b.id; }));

} // namespace

ValueTypeId ValueEnum::getType(const char16_t* name, bool caseSensitive)
{
    for (const NameEntry& entry : nameTable) {
        if (StringConverter::compareWStrings(name, entry.name, caseSensitive) == 0)
            return entry.id;
    }
    throw Exception(LogTextBase(&cat::MSG_UnknownTypeName), KVR_SITE(cat::FNC_getType, cat::CLS_ValueEnum));
}

const char16_t* ValueEnum::getTypeName(ValueTypeId id)
{
    const auto found = std::lower_bound(std::begin(nameTable), std::end(nameTable), id,
                                         [](const NameEntry& entry, ValueTypeId key) { return entry.id < key; });
    // The bisection gives the first entry whose id is not below the key, which need not be a
    // match: 61 lands on Long (71) and raises. An id above 171 lands past the end, so the end test
    // has to come before `found` is read.
    if (found == std::end(nameTable) || found->id != id)
        throw Exception(LogTextBase(&cat::MSG_UnknownType), KVR_SITE(cat::FNC_getTypeName, cat::CLS_ValueEnum));
    return found->name;
}

} // namespace kvr::base
