// The three game tables written in the code.
#include "config/BuildTemplate.h"
#include "config/FinishTemplate.h"
#include "config/GameControlTemplate.h"

namespace {

// One building without its id: the id is the row's position, counted from 1, when the table is
// built.
struct BuildRowData {
    int price;
    int recoveryPrice;
    const char* name;
};

// The order is part of the data: "house" is first and so gets key "1", "tv_station" is ninth and
// gets "9". A row put in between would renumber all those after it.
const BuildRowData kBuildRows[] = {
    {6, 2, "house"},          {10, 3, "zup"},       {12, 3, "icecream_house"},
    {16, 4, "flower_house"},  {18, 4, "barbershop"}, {23, 6, "school"},
    {25, 6, "supermarket"},   {30, 7, "shopping_mall"}, {32, 7, "tv_station"},
};
// The array takes its size from its rows, so without this check a forgotten or extra row would
// still compile.
static_assert(sizeof(kBuildRows) / sizeof(kBuildRows[0]) == BuildTemplate::kRowCount);

// Limits for one game, the stricter first: in each row threeStarSeconds is below twoStarSeconds,
// as in {40, 50} for game 1, where 45 seconds is past the first limit but within the second.
struct FinishRowData {
    int threeStarSeconds;
    int twoStarSeconds;
};

// Games 1 to 19: P011 P021 P022 P031 P041 P051 P052 P053 P061 P062 P063 P071
// P072 P081 P082 P091 P092 P101 P102.
const FinishRowData kFinishRows[] = {
    {40, 50}, {60, 70}, {48, 58}, {50, 60}, {3, 5},   {30, 40}, {12, 17}, {26, 35}, {35, 45}, {15, 20},
    {30, 40}, {50, 60}, {50, 60}, {20, 30}, {50, 60}, {35, 45}, {35, 45}, {4, 6},   {7, 11},
};
static_assert(sizeof(kFinishRows) / sizeof(kFinishRows[0]) == FinishTemplate::kRowCount);

// One game's event settings, again keyed by position. The fields are filled in this order, so
// swapping the two leading ints would still compile and exchange their values.
struct ControlRowData {
    int addCd;
    int currentCd;
    const char* modelList;
    // The text "null" in some rows is an ordinary string, not a null pointer.
    const char* eventPointType;
    int jobId;
};

const ControlRowData kControlRows[] = {
    {2, 0, "2,4,5,6,7", "tree", 1},      // 1 P011
    {2, 1, "1,2,3,4,5,6,7", "build", 1}, // 2 P021
    {2, 2, "1,2,3,4,5,6,7", "build", 1}, // 3 P022
    {2, 0, "1,2,3,4,5,6,7", "build", 2}, // 4 P031
    {2, 0, "1,2,3,4,5,6,7", "build", 2}, // 5 P041
    {3, 0, "1,2,3,6", "null", 3},        // 6 P051
    {4, 1, "1,2,3,6", "null", 3},        // 7 P052
    {3, 2, "1,2,3,6", "null", 3},        // 8 P053
    {4, 3, "4,5,7", "null", 3},          // 9 P061
    {3, 4, "4,5,7", "null", 3},          // 10 P062
    {3, 4, "4,5,7", "null", 3},          // 11 P063
    {2, 0, "1,2,3,4,5,6,7", "farm", 4},  // 12 P071
    {2, 0, "1,2,3,4,5,6,7", "farm", 4},  // 13 P072
    {2, 0, "1,3,7", "car", 5},           // 14 P081
    {2, 0, "1,3,7", "car", 5},           // 15 P082
    {2, 0, "2,4,5,6", "car", 5},         // 16 P091
    {2, 0, "2,4,5,6", "car", 5},         // 17 P092
    {2, 0, "1,2,3,4,5,6,7", "wharf", 6}, // 18 P101
    {3, 0, "1,2,3,4,5,6,7", "wharf", 6}, // 19 P102
};
// Catches a missing or extra row, but not two rows in the wrong order; the numbers in the row
// comments help to check that.
static_assert(sizeof(kControlRows) / sizeof(kControlRows[0]) == GameControlTemplate::kRowCount);

}  // namespace

// Called by every lookup, so it must return quickly when the table stands. The data does not
// depend on the language, yet a changed language name still frees and remakes the rows, so keep
// ids rather than row pointers across such a change.
void BuildTemplate::InitData() {
    if (!beginBuild()) return;
    int number = 1;
    for (const BuildRowData& d : kBuildRows) {
        auto* row = new BuildTemplate();
        row->id = std::to_string(number++);
        row->price = d.price;
        row->recoveryPrice = d.recoveryPrice;
        row->name = d.name;
        // Hands the row over to the table, which frees it at the next rebuild or reset.
        addRow(row->id, row);
    }
}

void FinishTemplate::InitData() {
    if (!beginBuild()) return;
    int number = 1;
    for (const FinishRowData& d : kFinishRows) {
        auto* row = new FinishTemplate();
        // Keys are text, so mapdata runs "1", "10", "11" and so on up to "19", then "2"; do not
        // rely on numeric order when walking it.
        row->id = std::to_string(number++);
        row->threeStarSeconds = d.threeStarSeconds;
        row->twoStarSeconds = d.twoStarSeconds;
        addRow(row->id, row);
    }
}

void GameControlTemplate::InitData() {
    if (!beginBuild()) return;
    int number = 1;
    for (const ControlRowData& d : kControlRows) {
        auto* row = new GameControlTemplate();
        row->id = std::to_string(number++);
        row->addCd = d.addCd;
        row->currentCd = d.currentCd;
        row->modelList = d.modelList;
        row->eventPointType = d.eventPointType;
        row->jobId = d.jobId;
        addRow(row->id, row);
    }
}
