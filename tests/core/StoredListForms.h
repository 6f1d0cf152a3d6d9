#pragma once
// The stored lists of the game progress with the length each is created at.
#include <cstddef>

#include "core/GameManager.h"

struct StoredListForm {
    const char* key;
    size_t length;
};

inline constexpr StoredListForm kStoredListForms[] = {
    {GameManager::kCurrentCdKey, 19},         {GameManager::kAchievementKey, 12},
    {GameManager::kAchievementShowKey, 12},   {GameManager::kGameEventCompleteKey, 19},
    {GameManager::kSceneEventCompleteKey, 4}, {GameManager::kBuildKey, 9},
    {GameManager::kBirdColorKey, 4}};
