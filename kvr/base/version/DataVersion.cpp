#include "kvr/base/version/DataVersion.h"

#include "kvr/StringConverter.h"

#include <algorithm>

namespace kvr::base {

std::u16string DataVersion::toWString() const
{
    return vrm_.toWString() + u":" + StringConverter::intToWString(sub_);
}

int countVersionsInRange(std::span<const Vrm> table, const Vrm& low, bool includeLowBranch, const Vrm& high,
                         bool includeHighBranch)
{
    auto entry = std::find_if(table.begin(), table.end(), [&](const Vrm& v) { return !(v < low); });
    int count = 0;
    for (; entry != table.end() && !(high < *entry); ++entry) {
        if (!includeLowBranch && isSameBranch(*entry, low))
            continue;
        if (!includeHighBranch && isSameBranch(*entry, high))
            continue;
        ++count;
    }
    return count;
}

bool isGlobalTransitionLine(const Vrm& vrm)
{
    return std::ranges::find(globalTransitionLineTable, vrm) != globalTransitionLineTable.end();
}

int indexOfGlobalTransitionLine(const Vrm& vrm)
{
    int index = 0;
    while (index < static_cast<int>(globalTransitionLineTable.size()) && !(vrm < globalTransitionLineTable[index]))
        ++index;
    return index;
}

int countGlobalTransitionLines(const Vrm& low, bool includeLowBranch, const Vrm& high, bool includeHighBranch)
{
    return countVersionsInRange(globalTransitionLineTable, low, includeLowBranch, high, includeHighBranch);
}

bool isGlobalTransitionLineTableSorted(std::span<const Vrm> globalLines)
{
    Vrm previous = nullVrm;
    for (const Vrm& entry : globalLines) {
        if (!(previous < entry))
            return false;
        previous = entry;
    }
    return true;
}

bool isGlobalTransitionLineTableSorted()
{
    return isGlobalTransitionLineTableSorted(globalTransitionLineTable);
}

bool isDataBranchLine(const Vrm& vrm)
{
    return std::ranges::find(dataBranchLineTable, vrm) != dataBranchLineTable.end();
}

bool isAfterDataBranchLine(const Vrm& vrm)
{
    const BranchKey branch = branchKey(vrm);
    const auto line = std::ranges::find_if(dataBranchLineTable, [&](const Vrm& v) { return branchKey(v) >= branch; });
    return line != dataBranchLineTable.end() && branchKey(*line) == branch && *line < vrm;
}

int countDataBranchLines(const Vrm& low, bool includeLowBranch, const Vrm& high, bool includeHighBranch)
{
    return countVersionsInRange(dataBranchLineTable, low, includeLowBranch, high, includeHighBranch);
}

bool isDataBranchLineTableSorted(std::span<const Vrm> branchLines)
{
    for (std::size_t i = 1; i < branchLines.size(); ++i) {
        if (isSameBranch(branchLines[i], branchLines[i - 1]) || !(branchLines[i - 1] < branchLines[i]))
            return false;
    }
    return true;
}

bool isDataBranchLineTableSorted()
{
    return isDataBranchLineTableSorted(dataBranchLineTable);
}

bool checkGlobalLinesAgainstBranches(std::span<const Vrm> globalLines, std::span<const Vrm> branchLines)
{
    auto branchLine = branchLines.begin();
    for (const Vrm& globalLine : globalLines) {
        const BranchKey branch = branchKey(globalLine);
        while (branchLine != branchLines.end() && branchKey(*branchLine) < branch)
            ++branchLine;
        if (branchLine == branchLines.end())
            return true;
        if (branchKey(*branchLine) == branch && *branchLine < globalLine)
            return false;
    }
    return true;
}

bool checkGlobalLinesAgainstBranches()
{
    return checkGlobalLinesAgainstBranches(globalTransitionLineTable, dataBranchLineTable);
}

bool isConversionVersion(const Vrm& vrm)
{
    return !(savedDataVersionBlackList.back() < vrm) &&
           std::ranges::find(savedDataVersionBlackList, vrm) != savedDataVersionBlackList.end();
}

} // namespace kvr::base
