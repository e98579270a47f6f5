/*
 * Answers questions about a machine type number from one constant table. findMachineType holds the
 * range check and the step from number to index; the two text functions go through it and add
 * their own answer for a number without a row.
 */
#include "kvr/mch/cmm/MachineTypeTable.h"

namespace kvr::mch::cmm {

namespace {

// Several types share a model (prefix and lengths) and differ only in their letters:
// 1, 2 and 13; 5 and 6; 7 and 14.
constexpr MachineTypeRow rows[machineTypeCount] = {
    {1, u"QN", 300, 300, 200, u'A', u'C', u"QN-S3"},
    {2, u"QN", 300, 300, 200, u'D', u'F', u"QN-S3P"},
    {3, u"QN", 400, 400, 200, u'A', u'D', u"QN-S4"},
    {4, u"QN", 500, 400, 200, u'A', u'D', u"QN-S5"},
    {5, u"QN", 500, 500, 300, u'A', u'C', u"QN-M5"},
    {6, u"QN", 500, 500, 300, u'D', u'D', u"QN-M5P"},
    {7, u"QN", 600, 600, 300, u'A', u'E', u"QN-M6"},
    {8, u"QN", 800, 600, 300, u'A', u'E', u"QN-M8"},
    {9, u"QN", 1000, 800, 400, u'A', u'H', u"QN-L10"},
    {10, u"QN", 1200, 1000, 400, u'A', u'H', u"QN-L12"},
    {11, u"QNA", 250, 150, 100, u'A', u'M', u"QNA-2"},
    {12, u"QNA", 400, 300, 150, u'A', u'M', u"QNA-4"},
    {13, u"QN", 300, 300, 200, u'G', u'K', u"QN-S3X"},
    {14, u"QN", 600, 600, 300, u'F', u'K', u"QN-M6X"},
    {15, u"QN", 1500, 1200, 500, u'A', u'Z', u"QN-L15"},
    {16, u"QN", 2000, 1500, 600, u'A', u'Z', u"QN-L20"},
    {17, u"QN", 700, 500, 300, u'A', u'D', u"QN-M7"},
    {18, u"QN", 900, 700, 400, u'A', u'D', u"QN-M9"},
    {19, u"QN", 1100, 900, 500, u'A', u'D', u"QN-L11"},
};

} // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const MachineTypeRow> machineTypeRows() { return rows; }

const MachineTypeRow* findMachineType(std::int64_t type)
{
    // Row n - 1 must hold type n, so rows have to stay in order without gaps: type 5 reads
    // rows[4], "QN-M5". Types 0 and 20 give null. The check uses the full 64-bit value before it
    // serves as an index.
    return type >= 1 && type <= machineTypeCount ? &rows[type - 1] : nullptr;
}

std::u16string machineFamilyPrefix(std::int64_t type)
{
    const MachineTypeRow* row = findMachineType(type);
    return row ? row->prefix : u"Unknown";
}

std::u16string machineTypeText(std::int64_t type)
{
    // Tested first, because the lookup has no row for 0 and would lead to the empty text. So 0
    // gives "NotSet", 3 gives "QN-S4" and 25 gives an empty string.
    if (type == 0)
        return u"NotSet";
    const MachineTypeRow* row = findMachineType(type);
    return row ? row->text : u"";
}

} // namespace kvr::mch::cmm
