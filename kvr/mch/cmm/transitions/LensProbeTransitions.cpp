// Lens and probe data of the 0.82 data versions. Both kept a collection under "Data"; the
// probe data became five collections and the lens data lost its collection level, both
// as classes of libraries this program does not contain, whose arrays are kept as plain
// arrays that carry the classes' UIDs.

#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions_p.h"

namespace kvr::mch::cmm {

using namespace kvr::base;
using namespace kvr::mch::cmm::transitions;

namespace {

constexpr std::int32_t simpleNameGeneratorUid = 0x2003B;

const std::u16string& dataKey()
{
    static const std::u16string key = u"Data";
    return key;
}

// Takes one name per level, so {"Data", "collection"} leads to "collection" below "Data". This
// also lets a name read from the data become a level of its own.
ItemPath pathOf(std::initializer_list<std::u16string> names)
{
    ItemPath path;
    for (const std::u16string& name : names)
        path.append(name);
    return path;
}

} // namespace

// Only the generator's prefix is emptied; the generator and the collection's elements stay in
// place.
void clearNameGeneratorPrefix(VersionTransitionContext& context, const std::u16string& name)
{
    const SmartPointer<Array> collection = context.getElement(pathOf({name, u"collection"}));
    collection->getArray(u"Name generator")->setWString(u"Prefix", u"", silent());
}

// Replaces a default kept by name with a copy of the element it names. With "default" holding "A",
// collection.elements.A is copied to collection.Default and also stays among the elements. A
// holder without "default" is left as it is, which makes a second call harmless.
void moveDefaultToCollection(VersionTransitionContext& context, const std::u16string& name)
{
    const SmartPointer<Array> holder = context.getCurrentElement(pathOf({name}));
    if (!holder->contains(u"default"))
        return;
    // Read before the entry is removed, because both the check and the copy build their paths from
    // this name.
    const std::u16string defaultName = holder->getWString(u"default");
    // The element must be there before anything changes.
    context.getElement(pathOf({name, u"collection", u"elements", defaultName}));
    holder->remove(u"default", silent());
    context.copyElement(pathOf({name, u"collection", u"elements", defaultName}),
                        pathOf({name, u"collection", u"Default"}));
}

void v0_82_0_3_2_Transition(VersionTransitionContext& context) { clearNameGeneratorPrefix(context, dataKey()); }

void v0_82_0_7_2_Transition(VersionTransitionContext& context) { moveDefaultToCollection(context, dataKey()); }

// Adds one empty collection with its own name generator. "Data" must already hold the new array,
// and the collection is added before its parts because their paths lead through it.
void addProbeDataCollection(std::int32_t uid, const std::u16string& name, VersionTransitionContext& context)
{
    context.addCurrentElement(pathOf({dataKey(), name}), newArrayOf(uid));
    context.addCurrentElement(pathOf({dataKey(), name, u"elements"}), SmartPointer<Array>(new Array));
    const SmartPointer<Array> generator = newArrayOf(simpleNameGeneratorUid);
    generator->addWString(u"Prefix", u"", silent());
    context.addStorableElement(pathOf({dataKey(), name, u"Name generator"}), generator);
}

void v0_82_0_8_1_Transition(VersionTransitionContext& context)
{
    // Nothing of the old probe data is carried over: it is removed with all its content, which
    // frees the key for the new array and its five empty collections.
    removeMember(context, dataKey());
    context.addCurrentElement(pathOf({dataKey()}), newArrayOf(foreign::probeDataUid));
    addProbeDataCollection(foreign::probeTopCollectionUid, u"TopCollection", context);
    addProbeDataCollection(foreign::probeMiddleCollectionUid, u"MiddleCollection", context);
    addProbeDataCollection(foreign::probeBottomCollectionUid, u"BottomCollection", context);
    addProbeDataCollection(foreign::probeSystemCollectionUid, u"SystemCollection", context);
    addProbeDataCollection(foreign::probeOrientedCollectionUid, u"OrientedCollection", context);
}

// Lifts the parts of "Data.collection" one level up, directly below "Data". The elements, for
// example, go from Data.collection.elements to Data.elements, and are addressed as "Data
// old.collection.elements" while they move.
void v0_84_0_4_1_Transition(VersionTransitionContext& context)
{
    static const ItemPath elementsFrom(u"Data old.collection.elements");
    static const ItemPath elementsTo(u"Data.elements");
    static const ItemPath generatorFrom(u"Data old.collection.Name generator");
    static const ItemPath generatorTo(u"Data.Name generator");
    static const ItemPath defaultFrom(u"Data old.collection.Default");
    static const ItemPath defaultTo(u"Data.Default");

    const SmartPointer<Array> lens = context.getArray();
    const SmartPointer<Array> collection = context.getElement(pathOf({dataKey(), u"collection"}));
    // Both parts that always move must be there before anything changes.
    collection->getArray(u"elements");
    collection->getArray(u"Name generator");

    // Old and new data share the key "Data", so the old array steps aside under another name and
    // both can exist during the moves. The source paths above are valid only after this rename.
    lens->setId(dataKey(), u"Data old", silent());
    context.addCurrentElement(pathOf({dataKey()}), newArrayOf(foreign::lensDataUid));
    context.moveCurrentElement(elementsFrom, elementsTo);
    context.moveStorableElement(generatorFrom, generatorTo);
    // The default is optional, unlike the two parts checked above. The pointer was fetched before
    // the rename; the path "Data.collection" would now lead into the new array.
    if (collection->contains(u"Default"))
        context.moveElement(defaultFrom, defaultTo);
    // Comes last, since it discards the old array with whatever was not moved out of it.
    context.removeCurrentElement(pathOf({u"Data old"}));
}

} // namespace kvr::mch::cmm
