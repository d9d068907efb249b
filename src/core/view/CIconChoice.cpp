/*
 * Chooses what the icon painter draws. Numbers below kStandardCount get a standard picture sized
 * by the rectangle. Higher numbers use a custom icon only if the list has one and it is loaded;
 * otherwise nothing is drawn.
 */
#include "core/view/CIconChoice.h"

#include "core/model/CCustomIconRes.h"

namespace cofferly {

CIconChoice::Size CIconChoice::SizeFor(int width, int height) {
    // Either side below its threshold is enough to pick the smaller size: 30 by 18 is Medium
    // because 18 is below 22.
    if (width < 20 || height < 17)
        return Size::Small;
    if (width < 26 || height < 22)
        return Size::Medium;
    if (width < 100 || height < 100)
        return Size::Large;
    return Size::Largest;
}

CIconChoice CIconChoice::For(std::uint16_t icon, int width, int height,
                             const CCustomIconResList& customIcons) {
    CIconChoice choice;
    if (icon < kStandardCount) {
        choice.kind = Kind::Standard;
        choice.size = SizeFor(width, height);
        return choice;
    }
    const CCustomIconRes* custom = customIcons.FindByIconNumber(icon);
    // A custom icon that is found but not loaded leaves kind None, the same as a missing one.
    if (custom != nullptr && custom->IsLoaded()) {
        choice.kind = Kind::Custom;
        choice.custom = custom;
    }
    return choice;
}

} // namespace cofferly
