/*
 * Fills the tables that link two enumerations to their stored and displayed texts. The overloads
 * of registerEnumTypeInfo are told apart by the enumeration in their parameter. Article products
 * go through helpers that derive both texts from the number, while the other values spell them
 * out.
 */
#include "kvr/mch/cmm/PoqEnumerations.h"

#include "kvr/Translation.h"

#include <string_view>

namespace kvr::mch::cmm {

namespace {

// "123456" -> "123.456".
std::u16string articleDisplay(std::u16string_view article)
{
    // The text needs at least three characters, because substr(3) throws std::out_of_range on a
    // shorter one.
    return std::u16string(article.substr(0, 3)) + u"." + std::u16string(article.substr(3));
}

void addProduct(EnumTypeInfo<PoqProduct::Enum>& info, PoqProduct::Enum value, std::u16string_view article)
{
    info.add(value, std::u16string(article), markDeveloperText(articleDisplay(article)));
}

void addPair(EnumTypeInfo<PoqProduct::Enum>& info, PoqProduct::Enum value, std::u16string_view first,
             std::u16string_view second)
{
    // Pair10 is stored as "400008+400001" and shown as "400.008 + 400.001". The stored form has no
    // blanks and must match exactly when read back.
    info.add(value, std::u16string(first) + u"+" + std::u16string(second),
             markDeveloperText(articleDisplay(first) + u" + " + articleDisplay(second)));
}

} // namespace

void registerEnumTypeInfo(EnumTypeInfo<PoqMountingPosition::Enum>& info)
{
    info.add(PoqMountingPosition::LeftFront, u"LeftFront", u"Left, Front");
    info.add(PoqMountingPosition::RightFront, u"RightFront", u"Right, Front");
    info.add(PoqMountingPosition::RightBack, u"RightBack", u"Right, Back");
    info.add(PoqMountingPosition::LeftBack, u"LeftBack", u"Left, Back");
}

void registerEnumTypeInfo(EnumTypeInfo<PoqProduct::Enum>& info)
{
    info.add(PoqProduct::Custom, u"Custom", u"Custom");
    info.add(PoqProduct::NotUsed, u"NotUsed", u"Not Used");
    info.add(PoqProduct::MachineDefault, u"MachineDefault", u"Machine Default");
    addProduct(info, PoqProduct::Product1, u"400001");
    addProduct(info, PoqProduct::Product2, u"400002");
    addProduct(info, PoqProduct::Product3, u"400003");
    addProduct(info, PoqProduct::Product4, u"400004");
    addProduct(info, PoqProduct::Product5, u"400005");
    addProduct(info, PoqProduct::Product6, u"400006");
    addProduct(info, PoqProduct::Product7, u"400007");
    addProduct(info, PoqProduct::Product8, u"400008");
    addProduct(info, PoqProduct::Product9, u"400009");
    // The pairs with product 8 or 9 must keep the values next to them, since needsExtraClearance
    // tests the range from 8 to 11.
    addPair(info, PoqProduct::Pair10, u"400008", u"400001");
    addPair(info, PoqProduct::Pair11, u"400009", u"400001");
    addPair(info, PoqProduct::Pair12, u"400002", u"400003");
    addPair(info, PoqProduct::Pair13, u"400004", u"400005");
}

} // namespace kvr::mch::cmm
