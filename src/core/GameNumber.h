#pragma once
// The numbers of the scenes that a scene change can reach. The mini-games are
// 1 to 19; a per-game stored list keeps the entry of game n at index n - 1.
enum GameNumber : int {
    kGameNumberNone = 0,
    kGameNumberP011 = 1,   // cat stuck in a burning tree
    kGameNumberP021 = 2,   // people trapped in a burning house
    kGameNumberP022 = 3,   // repairing a house blown apart
    kGameNumberP031 = 4,   // chasing a thief
    kGameNumberP041 = 5,   // finding a thief in the grass
    kGameNumberP051 = 6,   // wound care
    kGameNumberP052 = 7,   // spine removal
    kGameNumberP053 = 8,   // poison bite
    kGameNumberP061 = 9,   // wound care
    kGameNumberP062 = 10,  // spine removal
    kGameNumberP063 = 11,  // bandaging a broken leg
    kGameNumberP071 = 12,  // mowing and watering
    kGameNumberP072 = 13,  // insects and manuring
    kGameNumberP081 = 14,  // car wash
    kGameNumberP082 = 15,  // car repair
    kGameNumberP091 = 16,  // rubbish sorting
    kGameNumberP092 = 17,  // raking leaves
    kGameNumberP101 = 18,  // sorting boxes by colour
    kGameNumberP102 = 19,  // tower puzzle
    kGameNumberMap = 20,       // town map (P000)
    kGameNumberCloth = 21,     // wardrobe (P001)
    kGameNumberHomePage = 22,  // home page (P301)
};

// Number of mini-games (1 .. kMiniGameCount).
constexpr int kMiniGameCount = 19;
