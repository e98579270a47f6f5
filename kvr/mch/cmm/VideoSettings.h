#pragma once
// How the machine moves when it measures with its video device, as named entries of
// the CMM's video settings, and their collection.

#include "kvr/mch/cmm/MoveSettingsEntries.h"

namespace kvr::mch::cmm {

class VideoMoveSettings;

template <>
struct MoveSettingsEntryNames<VideoMoveSettings> {
    static constexpr Uid entryUid = 0x8000c;
    static constexpr const char16_t* entryTypeName = u"VideoMoveSettingsElm";
    static constexpr Uid collectionUid = 0x8000e;
    static constexpr const char16_t* collectionTypeName = u"VideoSettingsCollection";
};

// "Approach distance" (a positive length), "Use preferred direction", the nested
// "Preferred direction", "Style" (a nominal style) and "Movement settings". Its
// parameters: the approach distance (0.1 to 100), the preferred direction's use and
// those of the nested records.
using VideoMoveSettingsElm = MoveSettingsEntry<VideoMoveSettings>;
using VideoSettingsCollection = MoveSettingsEntryCollection<VideoMoveSettings>;

template <>
std::u16string VideoMoveSettingsElm::getDisplayTypeText() const;
template <>
void VideoMoveSettingsElm::setDefaults();
template <>
void VideoMoveSettingsElm::createParameterSet(const base::ParameterCreationOptions& options,
                                              base::ParameterSet& parameterSet, const Iid& originator);
template <>
std::u16string VideoSettingsCollection::getElementTypeText() const;

extern template class MoveSettingsEntry<VideoMoveSettings>;
extern template class MoveSettingsEntryCollection<VideoMoveSettings>;

} // namespace kvr::mch::cmm
