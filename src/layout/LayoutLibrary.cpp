#include "layout/LayoutLibrary.h"

#include "layout/YKLayerJsonPreload.h"

void registerLayoutLibrary() { YKLayerJsonPreload::installSkeletonPreloader(); }

void resetLayoutLibrary() { YKLayerJsonPreload::destroyInstance(); }
