#pragma once
// YKLayerJson2x: the layout layer for the editor's 2.x files
// ("Content"/"Content"/"ObjectData", nodes by "ctype", frame timelines under
// "Animation"). This part holds what the preloader reads of them: the
// pictures, skeletons and nested layouts that a file names.
//
// The scans keep no state and run on the preloader's worker threads.
#include "layout/YKLayerJson.h"

struct PreloadJsonResourceInfo;

class YKLayerJson2x : public YKLayerJson {
public:
    // The node kind of a 2.x node object (its "ctype").
    static JsonNodeType getJsonNodeType(eng::JsonValue node);

    // --- preload scans ---------------------------------------------------------------
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo& info, eng::JsonValue root);
    static void parseJsonPreloadNode(eng::JsonValue node, PreloadJsonResourceInfo& info, bool skipImages);
    // The "Path" of the object under key, when the file exists (nothing with skipImages).
    static void parseJsonPreloadNodeFilePath(eng::JsonValue node, const char* key, PreloadJsonResourceInfo& info,
                                             bool skipImages);
    static void parseJsonPreloadNodeAnimations(eng::JsonValue timelines, PreloadJsonResourceInfo& info);
};
