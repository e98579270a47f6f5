#pragma once
// What a message box that reports a log item shows: title, text, icon, buttons, and
// the item itself as details.

#include "kvr/LogItem.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/pointer/SmartBody.h"

#include <cstdint>
#include <string>

namespace kvr::base {

class MessageBoxData : public SmartBody {
public:
    enum Icon : std::uint32_t {
        IconNone = 0,
        IconInfo = 1,
        IconExclamation = 2,
        IconQuestion = 3,
        IconCritical = 4,
        IconFatal = 5,
    };
    // The capacity of the details history.
    static constexpr std::uint32_t detailCapacity = 2000;

    // Title and text untranslated; the buttons are codes of the message-box view (0:
    // none). The details history keeps its own copy of the item.
    MessageBoxData(std::u16string title, std::u16string text, const LogItemBase& item, std::uint32_t icon,
                   std::uint32_t button1, std::uint32_t button2, std::uint32_t button3, std::uint32_t defaultButton);
    ~MessageBoxData() override;

    // The name of the icon's picture ("Info", "Exclamation", "Question", "Critical",
    // "Fatal"); null for none or an unknown icon.
    static const char16_t* iconName(std::uint32_t icon);
    // Info for Undefined, Info and Diagnostic; none for the developer types (Trace,
    // Development, Jump, Profile, DebugOnly); Exclamation for Warning; Fatal for Fatal
    // and Internal Error; Critical for everything else.
    static std::uint32_t iconForLogItemType(std::int32_t type);

    const std::u16string& getTitle() const { return title_; }
    const std::u16string& getText() const { return text_; }
    std::uint32_t getIcon() const { return icon_; }
    std::uint32_t getButton1() const { return button1_; }
    std::uint32_t getButton2() const { return button2_; }
    std::uint32_t getButton3() const { return button3_; }
    std::uint32_t getDefaultButton() const { return defaultButton_; }

    bool hasDetailData() const { return details_.isValid(); }
    // Without details it is the fatal invalid-body error.
    SmartPointer<LogHistory> getDetailData() const;

private:
    std::u16string title_;
    std::u16string text_;
    std::uint32_t icon_;
    std::uint32_t button1_;
    std::uint32_t button2_;
    std::uint32_t button3_;
    std::uint32_t defaultButton_;
    SmartPointer<LogHistory> details_;
};

} // namespace kvr::base
