#pragma once
// Reads a document of the XML value-array form: one plain array per array element,
// filled with the values of its elements. A value that stands for another array or
// for a reference gets a placeholder, and the dependency list records what it waits
// for; the list's produce() later puts the finished arrays, objects and references in
// place and converts older data.
//
// Elements out of place (an element outside an array, a value outside an element, two
// values or two identifiers in one element, an index out of sequence) are refused, and
// so is a stored object's value that names anything but a stored object's array, and
// an array or settings value that names a stored object's array: the format never
// writes them, and letting them through
// would put values where no reader expects them.

#include "kvr/Vrm.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/thread/Functor.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/base/version/ArrayDependencyList.h"
#include "kvr/base/version/ReferenceInfo.h"
#include "kvr/xml/DefaultHandler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvr::xml {

class ArrayHandler : public DefaultHandler {
public:
    struct StartElementInfo {
        const std::u16string& uri;
        const std::u16string& localName;
        const std::u16string& qName;
        const AttributesBase& attributes;
    };
    struct EndElementInfo {
        const std::u16string& uri;
        const std::u16string& localName;
        const std::u16string& qName;
    };

    // Room reserved for an array before its elements are read: the document's size
    // attribute is not trusted beyond it.
    static constexpr std::uint32_t maximumReservation = 1024;

    ArrayHandler();
    ~ArrayHandler() override;

    void endDocument() override;
    void startElement(const std::u16string& uri, const std::u16string& localName, const std::u16string& qName,
                      const AttributesBase& attributes) override;
    void endElement(const std::u16string& uri, const std::u16string& localName, const std::u16string& qName) override;
    void characters(const std::u16string& text) override;

    const base::SmartPointer<base::ArrayDependencyList>& getDependencyList() const { return list_; }

private:
    using StartFunctor = base::Functor1Base<bool, const StartElementInfo&>;
    using EndFunctor = base::Functor1Base<bool, const EndElementInfo&>;
    // Where an element stands; decides which elements may follow inside it.
    enum class Place : std::uint8_t { Document, Data, ArrayTag, Element, Id, Value, Reference, ReferencePart };

    struct ElementRecord {
        std::uint32_t index = 0;
        std::u16string id;
        std::u16string text;
        std::int32_t type = 0;
        std::uint8_t flags = base::ValueType::defaultFlags;
        std::uint16_t quantityId = 0;
    };

    void registerTagHandlers();
    void addStart(const std::u16string& tag, bool (ArrayHandler::*member)(const StartElementInfo&));
    void addEnd(const std::u16string& tag, bool (ArrayHandler::*member)(const EndElementInfo&));
    Place checkPlace(const std::u16string& qName);

    bool startData(const StartElementInfo& info);
    bool startArray(const StartElementInfo& info);
    bool startStorable(const StartElementInfo& info);
    bool startCustomizable(const StartElementInfo& info);
    bool startArrayElement(const StartElementInfo& info);
    bool endArrayElement(const EndElementInfo& info);
    bool endId(const EndElementInfo& info);
    bool startArrayValue(const StartElementInfo& info);
    bool endArrayValue(const EndElementInfo& info);
    bool startStorableValue(const StartElementInfo& info);
    bool endStorableValue(const EndElementInfo& info);
    bool startCustomizableValue(const StartElementInfo& info);
    bool endCustomizableValue(const EndElementInfo& info);
    bool startReferenceValue(const StartElementInfo& info);
    bool endReferenceValue(const EndElementInfo& info);
    bool endBase(const EndElementInfo& info);
    bool startItem(const StartElementInfo& info);
    bool endItem(const EndElementInfo& info);
    bool startType(const StartElementInfo& info);
    bool endType(const EndElementInfo& info);
    void startValue(const StartElementInfo& info);
    void endValue();

    void readArrayTag(const StartElementInfo& info, base::ArrayDependencyItemType::Enum kind);
    void setVersions(const std::u16string& stdText, const std::u16string& scdText);
    void readFlags(const AttributesBase& attributes);
    void addPlaceholder(base::ArrayDependencyItemType::Enum kind);
    void addValue(std::unique_ptr<base::ValueType> value);

    base::Mutex startLock_;
    std::multimap<std::u16string, std::unique_ptr<StartFunctor>> startTable_;
    base::Mutex endLock_;
    std::multimap<std::u16string, std::unique_ptr<EndFunctor>> endTable_;

    std::uint32_t rootAddress_ = 0;
    Vrm dataVersion_;
    Vrm savedCurrentDataVersion_;
    ElementRecord element_;
    base::ReferenceInfo reference_;
    base::SmartPointer<base::Array> currentArray_;
    std::uint32_t currentAddress_ = 0;
    std::u16string buffer_;
    base::SmartPointer<base::Array> rootArray_;
    base::SmartPointer<base::ArrayDependencyList> list_;

    std::vector<Place> places_;
    // Values and identifiers read in the open element.
    std::uint32_t elementValues_ = 0;
    std::uint32_t elementIds_ = 0;
    // The kind of each array read, by address.
    std::map<std::uint32_t, base::ArrayDependencyItemType::Enum> definedKinds_;
    // The address each array, stored-object and settings value names, with its kind.
    std::vector<std::pair<std::uint32_t, base::ArrayDependencyItemType::Enum>> namedKinds_;
};

} // namespace kvr::xml
