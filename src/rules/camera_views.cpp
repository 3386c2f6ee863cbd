/*
 * Keeps the camera's hand-set numbers for each building in two constant tables and answers lookups
 * into them. The home screen table is searched by building number because its last four rows jump
 * to 1000 and beyond, while the floor table is indexed directly by number. Compile-time checks
 * hold the row order that this indexing needs, so a misplaced row stops the build instead of
 * framing the wrong building. Nothing here changes at run time, so calls may come in any order.
 */
#include "rules/camera_views.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "rules/catalogue.h"

namespace telvanor {

namespace {

// Laid out by hand with the buildings; the scene places each building where its row frames it.
constexpr std::array<BuildingView, 35> BUILDING_VIEWS{{
    {1, {-37.77f, 38.68f, -16.3f}, 44.351f, {-38.21f, 32.7f, 1.18f}},
    {2, {-23.96f, 38.68f, -16.3f}, 44.351f, {-24.4f, 32.7f, 1.18f}},
    {3, {-8.67f, 47.59f, -15.95f}, 44.351f, {-9.1f, 41.61f, 0.69f}},
    {4, {10.6f, 47.59f, -16.6f}, 44.351f, {10.16f, 41.61f, 0.0f}},
    {5, {28.7f, 57.3f, -17.2f}, 50.658f, {28.26f, 51.32f, 0.0f}},
    {6, {47.7f, 57.3f, -17.2f}, 53.086f, {47.26f, 51.0f, 0.0f}},
    {7, {68.1f, 85.3f, -18.5f}, 49.05f, {67.66f, 79.32001f, 0.0f}},
    {8, {88.7f, 85.3f, -18.5f}, 49.05f, {88.26f, 79.32001f, 0.0f}},
    {9, {111.42f, 99.25f, -19.2f}, 50.0f, {110.98f, 93.27f, -2.56f}},
    {10, {132.66f, 99.52f, -19.56f}, 50.0f, {132.22f, 93.27f, -3.224f}},
    {11, {152.24f, 113.9f, -22.9f}, 50.0f, {151.8f, 105.2f, -3.224f}},
    {12, {174.05f, 127.1f, -21.82f}, 50.0f, {173.61f, 118.4f, -2.144f}},
    {13, {199.1f, 141.0f, -21.5f}, 53.0f, {198.66f, 131.52f, -2.924f}},
    {14, {222.5f, 156.1f, -22.2f}, 53.0f, {222.06f, 146.62f, -3.624f}},
    {15, {250.2f, 174.0f, -23.1f}, 53.0f, {249.76f, 164.52f, -4.524001f}},
    {16, {274.74f, 174.0f, -23.89f}, 53.0f, {274.3f, 164.52f, -5.314f}},
    {17, {301.7f, 174.0f, -24.8f}, 53.0f, {301.26f, 164.52f, -6.224f}},
    {18, {325.0f, 193.8f, -25.5f}, 53.0f, {324.56f, 184.32f, -6.924001f}},
    {19, {350.2f, 212.2f, -25.7f}, 55.0f, {349.76f, 203.2f, -7.724f}},
    {20, {374.1f, 212.2f, -26.5f}, 55.0f, {373.66f, 203.2f, -8.523999f}},
    {21, {403.34f, 248.4f, -27.476f}, 55.0f, {402.9f, 239.4f, -9.5f}},
    {22, {427.74f, 270.8f, -28.276f}, 55.0f, {427.3f, 261.8f, -10.3f}},
    {23, {452.44f, 289.4f, -29.076f}, 55.0f, {452.0f, 280.4f, -11.1f}},
    {24, {479.64f, 289.4f, -29.976f}, 55.0f, {479.2f, 280.4f, -12.0f}},
    {25, {516.54f, 247.4f, -31.076f}, 55.0f, {516.1f, 236.6f, -13.1f}},
    {26, {547.84f, 265.5f, -32.076f}, 55.0f, {547.4f, 255.8f, -14.1f}},
    {27, {573.41f, 278.42f, -32.866f}, 55.0f, {572.97f, 268.72f, -14.89f}},
    {28, {602.94f, 331.32f, -33.776f}, 55.0f, {602.5f, 321.62f, -15.8f}},
    {29, {641.34f, 350.6f, -34.976f}, 55.0f, {640.9f, 340.9f, -17.0f}},
    {30, {680.14f, 369.1f, -36.176f}, 55.0f, {679.7f, 359.4f, -18.2f}},
    {31, {716.18f, 371.75f, -37.326f}, 55.0f, {715.74f, 362.05f, -19.35f}},
    // The epic buildings stand high above the others and are seen level.
    {1000, {-25.66f, 401.2f, -16.69f}, 0.0f, {-26.1f, 410.9f, 0.7899987f}},
    {2000, {64.8f, 407.6f, -24.0f}, 0.0f, {64.6f, 410.9f, -2.1f}},
    {3000, {160.4f, 408.2f, -24.0f}, 0.0f, {160.2f, 411.5f, -2.1f}},
    {4000, {262.0f, 410.3f, -30.0f}, 0.0f, {262.5f, 421.2f, -2.1f}},
}};

// For buildings 1 to 6 the camera takes the x of the building object, wherever the scene puts it.
constexpr std::array<FloorView, 31> FLOOR_VIEWS{{
    {1, std::nullopt, -15.0f, 10.0f}, {2, std::nullopt, -15.0f, 10.0f},
    {3, std::nullopt, -15.0f, 10.0f}, {4, std::nullopt, -16.0f, 10.0f},
    {5, std::nullopt, -16.0f, 10.0f}, {6, std::nullopt, -16.0f, 10.0f},
    {7, 67.4f, -16.0f, 13.0f},        {8, 88.0f, -16.0f, 13.0f},
    {9, 110.8f, -16.0f, 13.0f},       {10, 132.0f, -21.0f, 13.0f},
    {11, 151.6f, -21.0f, 13.0f},      {12, 173.5f, -21.0f, 13.0f},
    {13, 198.8f, -21.0f, 16.0f},      {14, 222.0f, -21.0f, 16.0f},
    {15, 249.7f, -21.0f, 16.0f},      {16, 274.3f, -21.0f, 16.0f},
    {17, 301.3f, -25.0f, 16.0f},      {18, 324.2f, -25.0f, 16.0f},
    {19, 349.5f, -25.0f, 16.0f},      {20, 373.4f, -25.0f, 16.0f},
    {21, 403.1f, -25.0f, 19.0f},      {22, 426.4f, -25.0f, 19.0f},
    {23, 451.0f, -25.0f, 19.0f},      {24, 478.3f, -25.0f, 19.0f},
    {25, 515.5f, -28.0f, 16.0f},      {26, 546.5f, -28.0f, 16.0f},
    {27, 572.8f, -28.0f, 16.0f},      {28, 602.1f, -28.0f, 19.0f},
    {29, 641.2f, -28.0f, 19.0f},      {30, 679.3f, -28.0f, 19.0f},
    {31, 715.4f, -28.0f, 19.0f},
}};

// The 0 in the first field is a placeholder that FloorViewOf overwrites with the number asked for.
// With a height per floor of 0, the camera height is 0 * (position - 1) = 0 whatever the floor.
constexpr FloorView OTHER_FLOOR_VIEW{0, std::nullopt, -15.0f, 0.0f};

// Both tables hold every regular building once, in order, so a regular building's row is
// found by its number.
constexpr bool RegularRowsInOrder() {
    // Building b belongs in row b - 1. Should the count grow past 31 without new rows, b = 32
    // meets the row of building 1000 and the function returns false before the shorter floor table
    // is read out of range.
    for (int b = 1; b <= catalogue::BUILDING_COUNT; ++b) {
        if (BUILDING_VIEWS[b - 1].building != b || FLOOR_VIEWS[b - 1].building != b) {
            return false;
        }
    }
    // The loop alone would accept surplus floor rows after the last regular building; the size
    // check rules them out.
    return FLOOR_VIEWS.size() == catalogue::BUILDING_COUNT;
}
static_assert(RegularRowsInOrder());
// Pins the first and last epic rows to indexes 31 and 34, directly behind the regular ones.
static_assert(BUILDING_VIEWS[31].building == 1000 && BUILDING_VIEWS[34].building == 4000);

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const BuildingView> BuildingViews() {
    return BUILDING_VIEWS;
}

std::span<const FloorView> FloorViews() {
    return FLOOR_VIEWS;
}

// A linear search, since number and row part ways after 31: building 2000 sits at index 32. The
// result points into the static table, so the caller must not free it and may keep it.
const BuildingView* FindBuildingView(int buildingNumber) {
    const auto* found =
        std::find_if(BUILDING_VIEWS.begin(), BUILDING_VIEWS.end(),
                     [&](const BuildingView& v) { return v.building == buildingNumber; });
    return found == BUILDING_VIEWS.end() ? nullptr : found;
}

FloorView FloorViewOf(int buildingNumber) {
    // The range is tested before the subtraction, so 0, negative numbers and the epic 1000 to 4000
    // go to the fallback and never become an index.
    if (buildingNumber >= 1 && buildingNumber <= catalogue::BUILDING_COUNT) {
        // Building 7 reads row 6: x 67.4, z -16 and 13 units per floor, so floor position 3 puts
        // the camera at height 13 * (3 - 1) = 26.
        return FLOOR_VIEWS[static_cast<std::size_t>(buildingNumber - 1)];
    }
    // Works on a copy, as the shared fallback is constant. For 2000 the result is building 2000,
    // no x, z -15 and height 0, so a caller can't tell from the building field that the table had
    // no row.
    FloorView view = OTHER_FLOOR_VIEW;
    view.building = buildingNumber;
    return view;
}

}  // namespace telvanor
