#pragma once
// How the video sensor focuses: named entries of the search range, the focus target's
// style and the movement parameters, and their collection.

#include "kvr/mch/cmm/MoveSettingsEntries.h"

namespace kvr::mch::cmm {

class FocusMoveSettings;

template <>
struct MoveSettingsEntryNames<FocusMoveSettings> {
    static constexpr Uid entryUid = 0x80007;
    static constexpr const char16_t* entryTypeName = u"FocusMoveSettingsElm";
    static constexpr Uid collectionUid = 0x80010;
    static constexpr const char16_t* collectionTypeName = u"FocusSettingsCollection";
};

// "Range" (a positive length, the whole distance before and after the target point),
// the nested "Style" (a focus style) and "Movement settings". Its parameters: the range
// (0.25 to 25), then those of the movement settings and the style.
using FocusMoveSettingsElm = MoveSettingsEntry<FocusMoveSettings>;
using FocusSettingsCollection = MoveSettingsEntryCollection<FocusMoveSettings>;

template <>
std::u16string FocusMoveSettingsElm::getDisplayTypeText() const;
template <>
void FocusMoveSettingsElm::setDefaults();
template <>
void FocusMoveSettingsElm::createParameterSet(const base::ParameterCreationOptions& options,
                                              base::ParameterSet& parameterSet, const Iid& originator);
template <>
std::u16string FocusSettingsCollection::getElementTypeText() const;

extern template class MoveSettingsEntry<FocusMoveSettings>;
extern template class MoveSettingsEntryCollection<FocusMoveSettings>;

} // namespace kvr::mch::cmm
