/*
 * Gives parameter tests a concrete parameter that edits plain text, and a recorder for the change
 * events a sender raises. A text goes through wstringToEditValue() into one element of an Array,
 * with the originator handed along to the write, and editValueToWString() reads it back from
 * there. The recorder has to be attached with listen() before the changes a test wants to see;
 * from then on onChange() appends to records, which tests read directly or through keys().
 */
#pragma once

#include "kvr/base/data/Array.h"
#include "kvr/base/thread/Event.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/data/Values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvr::test {

// The smallest concrete parameter: its element holds a wide text, and an empty text is
// refused as too short.
class TextParameter : public kvr::base::Parameter {
public:
    explicit TextParameter(const std::u16string& identifier,
                           std::unique_ptr<kvr::base::ValueType> defaultValue = nullptr,
                           const kvr::base::SmartPointer<kvr::base::Array>& valueList = {})
        : Parameter(identifier, identifier, true, true, {}, {}, {}, std::move(defaultValue), valueList)
    {
    }
    TextParameter() : TextParameter(std::u16string()) {}

    kvr::base::SmartPointer<kvr::base::Storable> duplicate() const override
    {
        return kvr::base::makeSmartPointer<TextParameter>(*this);
    }
    std::u16string editValueToWString(const kvr::base::Array& data, std::uint32_t index) const override
    {
        return data.getWString(index);
    }
    std::int32_t validateEditValue(const std::u16string& text) const override { return text.empty() ? 1 : 0; }
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       kvr::base::ValidationMessageRecord& record) const override
    {
        message = u"empty";
        record = {code, 0, 0};
    }
    std::int32_t wstringToEditValue(const std::u16string& text, kvr::base::Array& data, std::uint32_t index,
                                    bool validate, const kvr::Iid& originator) override
    {
        // The flag hides the member function of the same name, hence this->. A refused text
        // returns 1 before data is touched; with the flag false, even an empty text is stored.
        if (validate && this->validate(text) != 0)
            return 1;
        data.setValue(index, std::make_unique<kvr::base::WString>(text), originator);
        return 0;
    }
};

// The change events that one parameter or parameter set sends.
struct ChangeRecord {
    kvr::Iid sender;
    kvr::Iid originator;
    std::int32_t kind;
    std::u16string identifier;
    std::u16string key;
    std::u16string third;
};

class ChangeEventRecorder {
public:
    template <class Sender>
    void listen(Sender& sender)
    {
        sender.addListener(this, &ChangeEventRecorder::onChange);
    }
    bool onChange(kvr::base::ChangeEvent& event)
    {
        // Texts 0, 1 and 2 become identifier, key and third. The checks below do not abort, so an
        // event with text in slot 3 or 4 fails the test yet stays recorded.
        records.push_back({event.getSender(), event.getOriginator(), event.getIndex(), event.getText(0),
                           event.getText(1), event.getText(2)});
        EXPECT_TRUE(event.getText(3).empty());
        EXPECT_TRUE(event.getText(4).empty());
        return true;
    }
    // Keeps order and duplicates: two events with the same key give two entries.
    std::vector<std::u16string> keys() const
    {
        std::vector<std::u16string> result;
        for (const ChangeRecord& record : records)
            result.push_back(record.key);
        return result;
    }

    std::vector<ChangeRecord> records;
};

} // namespace kvr::test
