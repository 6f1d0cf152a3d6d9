#pragma once
// The 2.x layout tests: the layout fixture (null backend, scratch folder on the
// search paths, the layout library registered) and small layout texts.
#include <gtest/gtest.h>

#include <string>

#include "LayoutFixture.h"
#include "layout/YKActionTimeline.h"
#include "layout/YKLayerJson2x.h"

namespace layout2x {

// A 2.x layout file around a root node object, with an optional "Animation"
// and "AnimationList" (JSON texts).
inline std::string layoutText(const std::string& objectData, const std::string& animation = "",
                              const std::string& animationList = "") {
    std::string content = "\"ObjectData\": " + objectData;
    if (!animation.empty()) content += ",\n\"Animation\": " + animation;
    if (!animationList.empty()) content += ",\n\"AnimationList\": " + animationList;
    return "{\"Content\": {\"Content\": {" + content + "}}}";
}

// A root node object holding `children` (a JSON array's inside).
inline std::string rootWith(const std::string& children) {
    return R"({"ctype": "SingleNodeObjectData", "Name": "root", "Children": [)" + children + "]}";
}

class Layout2xTest : public layouttest::LayoutTest {
protected:
    // Writes the text as `name` and reads it; the layout is in the scene.
    YKLayerJson2x* build(const std::string& name, const std::string& text) {
        write(name, text);
        YKLayerJson2x* l = YKLayerJson2x::create(name.c_str());
        if (l) scene->addChild(l);
        return l;
    }
};

} // namespace layout2x
