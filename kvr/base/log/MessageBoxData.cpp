/*
 * Holds what a message box shows, maps icon numbers to picture names and log item types to icons,
 * and puts the reported item into a history of its own.
 */
#include "kvr/base/log/MessageBoxData.h"

namespace kvr::base {

MessageBoxData::MessageBoxData(std::u16string title, std::u16string text, const LogItemBase& item,
                               std::uint32_t icon, std::uint32_t button1, std::uint32_t button2,
                               std::uint32_t button3, std::uint32_t defaultButton)
    : title_(std::move(title)),
      text_(std::move(text)),
      icon_(icon),
      button1_(button1),
      button2_(button2),
      button3_(button3),
      defaultButton_(defaultButton),
      details_(makeSmartPointer<LogHistory>(detailCapacity))
{
    // The new history has no filter, so the item is accepted; its copy lets the box outlive the
    // item it reports.
    details_->add(item, Iid::null());
}

MessageBoxData::~MessageBoxData() = default;

const char16_t* MessageBoxData::iconName(std::uint32_t icon)
{
    switch (icon) {
    case IconInfo:
        return u"Info";
    case IconExclamation:
        return u"Exclamation";
    case IconQuestion:
        return u"Question";
    case IconCritical:
        return u"Critical";
    case IconFatal:
        return u"Fatal";
    default:
        return nullptr;
    }
}

std::uint32_t MessageBoxData::iconForLogItemType(std::int32_t type)
{
    switch (type) {
    case LogTypeUndefined:
    case LogTypeInfo:
    case LogTypeDiagnostic:
        return IconInfo;
    case LogTypeTrace:
    case LogTypeDevelopment:
    case LogTypeJump:
    case LogTypeProfile:
    case LogTypeDebugOnly:
        return IconNone;
    case LogTypeWarning:
        return IconExclamation;
    case LogTypeFatalError:
    case LogTypeInternalError:
        return IconFatal;
    // Error and Failure have no case of their own and end here, as does a type that the switch
    // does not name.
    default:
        return IconCritical;
    }
}

SmartPointer<LogHistory> MessageBoxData::getDetailData() const
{
    // An empty details_ is caught by getValidBody, so callers need not test the returned pointer.
    return SmartPointer<LogHistory>(details_.getValidBody());
}

} // namespace kvr::base
