#pragma once
// Documents of the XML value-array form written by hand as an older version saved them,
// what reading them needs of a test (a stand-in for classes that no factory makes, the
// innermost message of a failed read), and the description of a read array, member by
// member, to compare with the layout that the conversion must give.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Vrm.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/data/ValueEnum.h"

#include "support/XmlTestSupport.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace kvr::test::document {

// An element of a hand-written array: its identifier and its value's XML.
struct Member {
    std::u16string id;
    std::u16string value;
};

inline std::u16string number(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return StringConverter::toWString(std::string(text, end));
}
inline std::u16string number(std::int64_t value) { return StringConverter::toWString(std::to_string(value)); }

inline Member dbl(const std::u16string& id, double value, int quantity = 0)
{
    std::u16string tag = u"<double";
    if (quantity)
        tag += u" qty=\"" + number(std::int64_t(quantity)) + u"\"";
    return {id, tag + u">" + number(value) + u"</double>"};
}
inline Member uinteger(const std::u16string& id, std::int64_t value)
{
    return {id, u"<uint>" + number(value) + u"</uint>"};
}
inline Member integer(const std::u16string& id, std::int64_t value)
{
    return {id, u"<int>" + number(value) + u"</int>"};
}
inline Member boolean(const std::u16string& id, bool value)
{
    return {id, value ? u"<bool>true</bool>" : u"<bool>false</bool>"};
}
inline Member text(const std::u16string& id, const std::u16string& value)
{
    return {id, u"<wstring>" + value + u"</wstring>"};
}
// A nested plain array, settings object or stored object, by the address of its array.
inline Member nested(const std::u16string& id, int address)
{
    return {id, u"<array>" + number(std::int64_t(address)) + u"</array>"};
}
inline Member object(const std::u16string& id, int address)
{
    return {id, u"<cust>" + number(std::int64_t(address)) + u"</cust>"};
}
inline Member stored(const std::u16string& id, int address)
{
    return {id, u"<storable>" + number(std::int64_t(address)) + u"</storable>"};
}

inline std::vector<Member> operator+(std::vector<Member> members, const std::vector<Member>& more)
{
    members.insert(members.end(), more.begin(), more.end());
    return members;
}

// A document of the value-array form saved at `version`; array 1 is the root.
class SavedDocument {
public:
    enum Kind { Plain, Settings, Stored };

    explicit SavedDocument(const Vrm& version) : version_(version) {}

    // A settings object (uid not 0) or a plain array at the address.
    SavedDocument& add(int address, Uid uid, const std::vector<Member>& members)
    {
        return add(address, uid, uid ? Settings : Plain, members);
    }
    // A stored object's array at the address.
    SavedDocument& addStored(int address, Uid uid, const std::vector<Member>& members)
    {
        return add(address, uid, Stored, members);
    }
    // A plain array whose identifiers may repeat.
    SavedDocument& addWithDuplicates(int address, const std::vector<Member>& members)
    {
        return add(address, 0, Plain, members, true);
    }

    std::u16string text() const
    {
        const std::u16string version = version_.toWString();
        return u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<data ver=\"" + version + u"\" scd=\"" + version +
               u"\" root=\"1\">\r\n" + body_ + u"</data>";
    }

    std::string bytes() const { return xml::test::utf16Bytes(text()); }

private:
    SavedDocument& add(int address, Uid uid, Kind kind, const std::vector<Member>& members, bool duplicates = false)
    {
        const std::u16string tag = kind == Stored ? u"sto" : kind == Settings ? u"cus" : u"arr";
        body_ += u" <" + tag + u" addr=\"" + number(std::int64_t(address)) + u"\" size=\"" +
                 number(std::int64_t(members.size())) + u"\"";
        if (uid)
            body_ += u" uid=\"" + number(std::int64_t(uid)) + u"\"";
        if (duplicates)
            body_ += u" duplicateIDs=\"true\"";
        body_ += u">\r\n";
        for (std::size_t index = 0; index < members.size(); ++index) {
            body_ += u"  <elem idx=\"" + number(std::int64_t(index)) + u"\">";
            if (!members[index].id.empty())
                body_ += u"<id>" + members[index].id + u"</id>";
            body_ += members[index].value + u"</elem>\r\n";
        }
        body_ += u" </" + tag + u">\r\n";
        return *this;
    }

    Vrm version_;
    std::u16string body_;
};

// A settings record of the UID for a class that the test's factories do not make: the
// read gives the stored object as plain settings of its class.
class StandIn : public base::Customizable {
public:
    explicit StandIn(Uid uid) : uid_(uid) {}
    Uid getUid() const override { return uid_; }
    bool isOfType(Uid u) const override { return u == uid_ || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"StandIn"; }

private:
    Uid uid_;
};

// The innermost message of a failed read.
inline const MessageEntry* rootCause(const Exception& failure)
{
    const LogItemBase* cause = &failure;
    while (cause->getCause())
        cause = cause->getCause();
    return cause->getMessageEntry();
}

inline std::string hexUid(std::int64_t uid)
{
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, uid, 16).ptr;
    std::string digits(text, end);
    for (char& c : digits)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "0x" + digits;
}

// Twelve significant digits: a length given in micrometres is stored in millimetres.
inline std::string shortNumber(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12).ptr;
    return std::string(text, end);
}

// The class of a settings object, or the class UID that a plain array carries.
inline Uid classOf(const base::Array& array)
{
    return array.getUid() == base::Array::uid ? array.getTypeUid() : array.getUid();
}

// One line per member, nested members after their holder under their path: the path,
// the value type, the quantity id and the value (a nested array or stored object shows
// its class UID, and a stored object its members as its array form holds them). A
// member without identifier is named by its index in brackets; one whose used flag is
// (flag 4) cleared ends with " unused".
inline void describe(const base::Array& array, const std::string& prefix, std::vector<std::string>& lines)
{
    using xml::test::utf8;
    for (std::uint32_t index = 0; index < array.getSize(); ++index) {
        const std::string path =
            prefix + (array.hasId(index) ? utf8(array.getId(index)) : "[" + std::to_string(index) + "]");
        const std::int32_t type = array.getType(index);
        std::string typeName = utf8(base::ValueEnum::getTypeName(static_cast<base::ValueTypeId>(type)));
        for (char& c : typeName)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (type == base::Array::valueType) {
            const base::SmartPointer<base::Array> inner = array.getArray(index);
            lines.push_back(path + " array " + hexUid(classOf(*inner)));
            describe(*inner, path + ".", lines);
            continue;
        }
        if (typeName == "storable") {
            const base::SmartPointer<base::Storable> object = array.getStorable(index);
            lines.push_back(path + " storable " + hexUid(object->getUid()));
            describe(*object->toArray(), path + ".", lines);
            continue;
        }
        std::string value;
        if (typeName == "double")
            value = shortNumber(array.getDouble(index));
        else if (typeName == "wstring")
            value = "\"" + utf8(array.getWString(index)) + "\"";
        else if (typeName == "bool")
            value = array.getBool(index) ? "true" : "false";
        else if (typeName == "uint")
            value = std::to_string(array.getUInt(index));
        else
            value = std::to_string(array.getInt(index));
        lines.push_back(path + " " + typeName + " " + std::to_string(array.getQuantityId(index)) + " " + value +
                        ((array.getFlags(index) & 4) ? "" : " unused"));
    }
}

inline std::vector<std::string> described(const base::Array& array)
{
    std::vector<std::string> lines{"root " + hexUid(classOf(array))};
    describe(array, "", lines);
    return lines;
}
inline std::vector<std::string> described(const base::SmartPointer<base::Array>& array) { return described(*array); }

} // namespace kvr::test::document
