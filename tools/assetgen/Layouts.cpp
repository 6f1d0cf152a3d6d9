// Layouts in the editor's 1.x format, from a tree of nodes:
//   { "file": "game/json/p006_popup.json", "size": [1363, 768],
//     "nodes": [ NODE, ... ],
//     "animations": [ { "name": "Animation0", "loop": false, "unittime": 0.05,
//                       "tracks": [ { "node": NAME, "frames": [ FRAME, ... ] } ] } ] }
// NODE: { "name", "kind": "layer|sprite|button|label|bmfont|skeleton|scroll|list|page",
//         "at": [x, y] (the node's anchor point in its parent, from the parent's
//         bottom left), "size": [w, h], "anchor": [ax, ay] (default: the
//         centre; layers and scroll kinds: the bottom left), "z", "tag",
//         "visible", "scale": [sx, sy], "rotation", "opacity", "tint": "#rrggbb",
//         "picture": PATH or { "path": PATH, DESCRIPTION (Draw.h) } (sprite,
//         button; the picture gives the node its size),
//         "pressed", "disabled": the same (button),
//         "text", "font" (a .fnt file for bmfont, a face for label), "fontSize",
//         "textColour", "align": "left|centre|right",
//         "skeleton": "game/skeleton/x" (".json" and ".atlas" added), "skin",
//         "animation", "loop" (skeleton),
//         "clip": true, "direction": "horizontal|vertical" (scroll kinds),
//         "repeat": { "count": n, "from": 1, "step": [dx, dy] } (copies of the
//                   node; "%02d" in its name and pictures and "{n}" in its texts
//                   take the number, also in its children),
//         "children": [ NODE, ... ] }
// FRAME: { "frame": n, "at": [x, y], "scale": [sx, sy], "rotation", "opacity", "tween" };
// a member left out keeps the node's own value.
//
// Positions are converted to the format's own: a child's offset from its
// parent's anchor point, a layer's (placed by its corner) less its own anchor
// point. A sprite's size is its picture's. Pictures that a
// node names by path alone must be made by another data file; inline ones are
// made here.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <map>
#include <set>

#include "Draw.h"
#include "Family.h"

namespace assetgen {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

struct Kind {
    const char* name;
    const char* classname;
    bool picture;  // sized by its picture
    bool corner;   // anchored at the bottom left by default
};

constexpr Kind kKinds[] = {
    {"layer", "Panel", false, true},       {"sprite", "ImageView", true, false},
    {"button", "Button", true, false},     {"label", "Label", false, false},
    {"bmfont", "LabelBMFont", false, false}, {"skeleton", "QMSpineView", false, false},
    {"scroll", "ScrollView", false, true}, {"list", "ListView", false, true},
    {"page", "PageView", false, true},
};

const Kind* kindNamed(const std::string& name) {
    for (const Kind& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

bool pngSize(const Bytes& png, int& w, int& h) {
    if (png.size() < 24 || std::memcmp(png.data() + 1, "PNG", 3) != 0) return false;
    auto be = [&](size_t at) {
        return static_cast<int>((png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]);
    };
    w = be(16);
    h = be(20);
    return true;
}

struct Vec {
    double x = 0, y = 0;
};

// A node as written: what the animations need to know of it.
struct Placed {
    Vec at;            // position in the file (offset from the parent's anchor)
    Vec parentOrigin;  // the parent's anchor point in the parent's space
    Vec corner;        // layers: their anchor point in their own space (they are placed by their corner)
    Vec scale{1, 1};
    double rotation = 0;
    int opacity = 255;
    int tag = 0;
};

class LayoutWriter {
public:
    LayoutWriter(const DataFile& file, Pack& pack) : _file(file), _pack(pack) {}

    bool write(std::string& out) {
        const JsonValue& root = _file.root();
        const std::vector<double> size = _file.numbers(root, "size", {1363, 768});
        if (size.size() != 2) {
            _file.error("\"size\" must be [w, h]");
            return false;
        }
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartObject();
        w.Key("designWidth");
        w.Double(size[0]);
        w.Key("designHeight");
        w.Double(size[1]);
        w.Key("version");
        w.String("1.6.0.0");
        w.Key("textures");
        w.StartArray();
        w.EndArray();
        w.Key("texturesPng");
        w.StartArray();
        w.EndArray();
        w.Key("widgetTree");
        w.StartObject();
        w.Key("classname");
        w.String("Panel");
        w.Key("options");
        w.StartObject();
        keyString(w, "classname", "Panel");
        keyString(w, "name", "root");
        keyNumber(w, "width", size[0]);
        keyNumber(w, "height", size[1]);
        keyNumber(w, "anchorPointX", 0);
        keyNumber(w, "anchorPointY", 0);
        keyNumber(w, "x", 0);
        keyNumber(w, "y", 0);
        w.EndObject();
        w.Key("children");
        w.StartArray();
        if (const JsonValue* nodes = _file.array(root, "nodes"))
            for (const JsonValue& n : nodes->GetArray()) node(w, n, Vec{size[0], size[1]}, Vec{0, 0});
        w.EndArray();
        w.EndObject();
        animations(w);
        w.EndObject();
        out.assign(buf.GetString(), buf.GetSize());
        return _file.errors() == 0;
    }

private:
    static void keyString(Writer& w, const char* key, const std::string& v) {
        w.Key(key);
        w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
    }
    static void keyNumber(Writer& w, const char* key, double v) {
        w.Key(key);
        if (v == static_cast<double>(static_cast<long long>(v))) w.Int64(static_cast<long long>(v));
        else w.Double(v);
    }
    static void keyBool(Writer& w, const char* key, bool v) {
        w.Key(key);
        w.Bool(v);
    }
    static void keyPath(Writer& w, const char* key, const std::string& path) {
        w.Key(key);
        w.StartObject();
        keyString(w, "path", path);
        keyNumber(w, "resourceType", 0);
        w.EndObject();
    }

    // The picture of a node member: made here when described inline, else
    // looked up in the pack. Empty when there is none.
    std::string picture(const JsonValue& n, const char* key, int number, int* wOut, int* hOut) {
        if (!n.HasMember(key)) return "";
        const JsonValue& p = n[key];
        std::string path;
        if (p.IsString()) {
            path = draw::formatNumber(p.GetString(), number);
        } else if (p.IsObject()) {
            rapidjson::Document desc;
            desc.CopyFrom(p, desc.GetAllocator());
            if (number >= 0) draw::numbered(desc, number, 0, desc.GetAllocator());
            path = draw::formatNumber(_file.str(desc, "path"), number);
            if (path.empty()) {
                _file.error("an inline picture needs a path");
                return "";
            }
            if (!_pack.add(path, encodePng(draw::describe(_file, desc))))
                _file.error("picture %s is described twice with different looks", path.c_str());
        } else {
            _file.error("\"%s\" is neither a path nor a picture", key);
            return "";
        }
        const Bytes* bytes = _pack.find(path);
        if (!bytes) {
            _file.error("picture %s is made by no data file", path.c_str());
            return path;
        }
        int w = 0, h = 0;
        if (pngSize(*bytes, w, h) && wOut && hOut) {
            *wOut = w;
            *hOut = h;
        }
        return path;
    }

    // inherited: the number of the repeated node this one lies in (-1: none).
    void node(Writer& w, const JsonValue& n, Vec parentSize, Vec parentAnchor, int inherited = -1) {
        if (const JsonValue* rep = _file.object(n, "repeat")) {
            const int count = _file.integer(*rep, "count", 1);
            const int from = _file.integer(*rep, "from", 1);
            const std::vector<double> step = _file.numbers(*rep, "step", {0, 0});
            if (count < 1 || count > 100 || step.size() != 2) {
                _file.error("\"repeat\" needs a count of 1 to 100 and a step [dx, dy]");
                return;
            }
            for (int i = 0; i < count; ++i)
                one(w, n, parentSize, parentAnchor, from + i, Vec{step[0] * i, step[1] * i});
            return;
        }
        one(w, n, parentSize, parentAnchor, inherited, Vec{});
    }

    void one(Writer& w, const JsonValue& n, Vec parentSize, Vec parentAnchor, int number, Vec shift) {
        const std::string kindName = _file.str(n, "kind", "sprite");
        const Kind* kind = kindNamed(kindName);
        const std::string name = draw::formatNumber(_file.str(n, "name"), number);
        if (!kind || name.empty()) {
            _file.error("node %s: kind %s is unknown or the name is missing", name.c_str(), kindName.c_str());
            return;
        }
        std::vector<double> size = _file.numbers(n, "size", {0, 0});
        if (size.size() != 2) size = {0, 0};
        int pw = 0, ph = 0;
        std::string normal, pressed, disabled;
        if (kind->picture) {
            normal = picture(n, "picture", number, &pw, &ph);
            pressed = picture(n, "pressed", number, nullptr, nullptr);
            disabled = picture(n, "disabled", number, nullptr, nullptr);
            if (normal.empty()) _file.error("%s %s needs a picture", kind->name, name.c_str());
            if (pw > 0 && ph > 0) size = {static_cast<double>(pw), static_cast<double>(ph)};
        }
        const std::vector<double> anchor =
            _file.numbers(n, "anchor", kind->corner ? std::vector<double>{0, 0} : std::vector<double>{0.5, 0.5});
        const std::vector<double> at = _file.numbers(n, "at", {0, 0});
        const std::vector<double> scale = _file.numbers(n, "scale", {1, 1});
        if (anchor.size() != 2 || at.size() != 2 || scale.size() != 2) {
            _file.error("node %s: \"at\", \"anchor\" and \"scale\" are pairs", name.c_str());
            return;
        }
        Placed placed;
        placed.parentOrigin = Vec{parentSize.x * parentAnchor.x, parentSize.y * parentAnchor.y};
        // Layers (and the scroll kinds) are placed by their bottom left corner
        // and turn and scale about their anchor point.
        if (kind->corner) placed.corner = Vec{size[0] * anchor[0], size[1] * anchor[1]};
        placed.at = Vec{at[0] + shift.x - placed.parentOrigin.x - placed.corner.x,
                        at[1] + shift.y - placed.parentOrigin.y - placed.corner.y};
        placed.scale = Vec{scale[0], scale[1]};
        placed.rotation = _file.num(n, "rotation", 0);
        placed.opacity = _file.integer(n, "opacity", 255);
        placed.tag = ++_tagCounter;
        if (_placed.count(name)) _duplicates.insert(name);
        else _placed[name] = placed;

        w.StartObject();
        keyString(w, "classname", kind->classname);
        w.Key("options");
        w.StartObject();
        keyString(w, "classname", kind->classname);
        keyString(w, "name", name);
        keyNumber(w, "x", placed.at.x);
        keyNumber(w, "y", placed.at.y);
        keyNumber(w, "width", size[0]);
        keyNumber(w, "height", size[1]);
        keyNumber(w, "anchorPointX", anchor[0]);
        keyNumber(w, "anchorPointY", anchor[1]);
        keyNumber(w, "ZOrder", _file.integer(n, "z", 0));
        keyNumber(w, "tag", _file.integer(n, "tag", 0));
        keyNumber(w, "actiontag", placed.tag);
        keyBool(w, "visible", _file.flag(n, "visible", true));
        keyNumber(w, "scaleX", scale[0]);
        keyNumber(w, "scaleY", scale[1]);
        keyNumber(w, "rotation", placed.rotation);
        keyNumber(w, "opacity", placed.opacity);
        // A skeleton's size is its touch area; pictures keep their own size.
        keyBool(w, "ignoreSize", std::strcmp(kind->name, "skeleton") != 0 || !n.HasMember("size"));
        const Rgba tint = colourOf(_file, n, "tint", Rgba{255, 255, 255, 255});
        keyNumber(w, "colorR", tint.r);
        keyNumber(w, "colorG", tint.g);
        keyNumber(w, "colorB", tint.b);
        if (!std::strcmp(kind->name, "sprite")) {
            keyPath(w, "fileNameData", normal);
        } else if (!std::strcmp(kind->name, "button")) {
            keyPath(w, "normalData", normal);
            if (!pressed.empty()) keyPath(w, "pressedData", pressed);
            if (!disabled.empty()) keyPath(w, "disabledData", disabled);
        } else if (!std::strcmp(kind->name, "label") || !std::strcmp(kind->name, "bmfont")) {
            label(w, n, kind, name, number, size);
        } else if (!std::strcmp(kind->name, "skeleton")) {
            skeleton(w, n, name);
        } else if (kind->corner) {
            keyBool(w, "clipAble", _file.flag(n, "clip", false));
            keyBool(w, "editorClipAble", _file.flag(n, "clip", false));
            keyNumber(w, "direction", _file.str(n, "direction", "horizontal") == "vertical" ? 1 : 2);
        }
        w.EndObject();
        w.Key("children");
        w.StartArray();
        if (const JsonValue* children = _file.array(n, "children"))
            for (const JsonValue& c : children->GetArray())
                node(w, c, Vec{size[0], size[1]}, Vec{anchor[0], anchor[1]}, number);
        w.EndArray();
        w.EndObject();
    }

    void label(Writer& w, const JsonValue& n, const Kind* kind, const std::string& name, int number,
               const std::vector<double>& size) {
        std::string text = _file.str(n, "text");
        if (number >= 0) text = draw::replaceAll(text, "{n}", std::to_string(number));
        keyString(w, "text", text);
        const std::string align = _file.str(n, "align", "centre");
        keyNumber(w, "hAlignment", align == "left" ? 0 : align == "right" ? 2 : 1);
        if (!std::strcmp(kind->name, "bmfont")) {
            const std::string font = _file.str(n, "font", "fonts/num.fnt");
            if (!_pack.has(font)) _file.error("bitmap-font label %s: font %s is made by no data file", name.c_str(), font.c_str());
            keyPath(w, "fileNameData", font);
            return;
        }
        keyString(w, "fontName", _file.str(n, "font", "DejaVu Sans"));
        keyNumber(w, "fontSize", _file.num(n, "fontSize", 24));
        keyNumber(w, "areaWidth", size[0]);
        keyNumber(w, "areaHeight", size[1]);
        const Rgba c = colourOf(_file, n, "textColour", Rgba{255, 255, 255, 255});
        keyNumber(w, "colorR", c.r);
        keyNumber(w, "colorG", c.g);
        keyNumber(w, "colorB", c.b);
    }

    void skeleton(Writer& w, const JsonValue& n, const std::string& name) {
        const std::string base = _file.str(n, "skeleton");
        if (base.empty()) {
            _file.error("skeleton %s names no skeleton", name.c_str());
            return;
        }
        // Skeletons come from their own family; one the pack lacks is reported
        // by the pack's tests, not here, so that layouts can name them first.
        rapidjson::StringBuffer prop;
        Writer pw(prop);
        pw.StartObject();
        keyString(pw, "JsonFile", base + ".json");
        keyString(pw, "AtlasFile", base + ".atlas");
        const std::string skin = _file.str(n, "skin");
        if (!skin.empty()) keyString(pw, "Skin", skin);
        const std::string animation = _file.str(n, "animation");
        if (!animation.empty()) {
            keyString(pw, "Animation", animation);
            keyBool(pw, "AniLoop", _file.flag(n, "loop", true));
        }
        pw.EndObject();
        keyString(w, "customProperty", std::string(prop.GetString(), prop.GetSize()));
    }

    void animations(Writer& w) {
        const JsonValue* list = _file.array(_file.root(), "animations");
        w.Key("animation");
        w.StartObject();
        keyString(w, "name", "AnimationManager");
        w.Key("actionlist");
        w.StartArray();
        if (list) {
            for (const JsonValue& a : list->GetArray()) {
                const std::string name = _file.str(a, "name");
                w.StartObject();
                keyString(w, "name", name);
                keyBool(w, "loop", _file.flag(a, "loop", false));
                keyNumber(w, "unittime", _file.num(a, "unittime", 0.05));
                w.Key("actionnodelist");
                w.StartArray();
                if (const JsonValue* tracks = _file.array(a, "tracks"))
                    for (const JsonValue& t : tracks->GetArray()) track(w, name, t);
                w.EndArray();
                w.EndObject();
            }
        }
        w.EndArray();
        w.EndObject();
    }

    void track(Writer& w, const std::string& animation, const JsonValue& t) {
        const std::string nodeName = _file.str(t, "node");
        auto it = _placed.find(nodeName);
        if (it == _placed.end() || _duplicates.count(nodeName)) {
            _file.error("animation %s: node %s is not in the layout once", animation.c_str(), nodeName.c_str());
            return;
        }
        const Placed& p = it->second;
        w.StartObject();
        keyString(w, "name", nodeName);
        keyNumber(w, "ActionTag", p.tag);
        w.Key("actionframelist");
        w.StartArray();
        int last = -1;
        if (const JsonValue* frames = _file.array(t, "frames")) {
            for (const JsonValue& f : frames->GetArray()) {
                const int frame = _file.integer(f, "frame", 0);
                if (frame < last) _file.error("animation %s: frames of %s go back in time", animation.c_str(), nodeName.c_str());
                last = frame;
                const std::vector<double> at = _file.numbers(
                    f, "at", {p.at.x + p.parentOrigin.x + p.corner.x, p.at.y + p.parentOrigin.y + p.corner.y});
                const std::vector<double> scale = _file.numbers(f, "scale", {p.scale.x, p.scale.y});
                if (at.size() != 2 || scale.size() != 2) {
                    _file.error("animation %s: \"at\" and \"scale\" of a frame are pairs", animation.c_str());
                    continue;
                }
                w.StartObject();
                keyNumber(w, "frameid", frame);
                keyNumber(w, "positionx", at[0] - p.parentOrigin.x - p.corner.x);
                keyNumber(w, "positiony", at[1] - p.parentOrigin.y - p.corner.y);
                keyNumber(w, "scalex", scale[0]);
                keyNumber(w, "scaley", scale[1]);
                keyNumber(w, "rotation", _file.num(f, "rotation", p.rotation));
                keyNumber(w, "opacity", _file.integer(f, "opacity", p.opacity));
                keyNumber(w, "tweenType", _file.integer(f, "tween", 0));
                w.EndObject();
            }
        }
        w.EndArray();
        w.EndObject();
    }

    const DataFile& _file;
    Pack& _pack;
    int _tagCounter = 0;
    std::map<std::string, Placed> _placed;
    std::set<std::string> _duplicates;
};

} // namespace

bool generateLayouts(const DataFile& file, Pack& pack) {
    const std::string path = file.str(file.root(), "file");
    if (path.empty()) {
        file.error("a layout needs its \"file\"");
        return false;
    }
    std::string json;
    LayoutWriter writer(file, pack);
    if (!writer.write(json)) return false;
    return pack.addText(path, json);
}

} // namespace assetgen
