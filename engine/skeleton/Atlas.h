#pragma once
// Texture atlases of the skeletal-animation runtime: the atlas text (pages and
// their regions), read from a file or from text in memory.
//
// The runtime never touches a renderer. Page textures are opaque handles made
// and released through process-wide hooks that the node layer installs
// (setAtlasTextureHooks). Before a page's image is loaded, its name is looked
// up in the table of registered page textures (PageTextures); a texture found
// there is used instead, and the page takes its own reference through the
// retain hook. Disposing an atlas releases every page texture it holds through
// the release hook that was installed when the atlas was made.
//
// Threads: atlases may be read on worker threads. The page-texture table is
// guarded by a mutex, and so are the hooks; the hooks themselves must be safe
// to call from the thread that reads the atlas.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::skel {

using TextureHandle = void*;

enum class AtlasFormat { Unknown, Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888, RGBA8888 };
enum class AtlasFilter {
    Unknown, Nearest, Linear, MipMap, MipMapNearestNearest, MipMapLinearNearest, MipMapNearestLinear, MipMapLinearLinear
};
enum class AtlasWrap { ClampToEdge, Repeat };

struct AtlasPage {
    std::string name;         // the page line as written (the image file name)
    std::string path;         // folder + "/" + name, or the name alone with an empty folder
    float width = 0;          // pixels, from "size:" or else from the texture
    float height = 0;
    std::string formatName = "RGBA8888";
    AtlasFormat format = AtlasFormat::RGBA8888;
    AtlasFilter minFilter = AtlasFilter::Linear;
    AtlasFilter magFilter = AtlasFilter::Linear;
    AtlasWrap uWrap = AtlasWrap::ClampToEdge;
    AtlasWrap vWrap = AtlasWrap::ClampToEdge;
    bool premultipliedAlpha = false;  // "pma: true" (newer exports)
    TextureHandle texture = nullptr;  // one reference, held by the page
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int index = -1;            // frame index of a sequence, -1 for none
    bool rotate = false;       // stored turned by 90 degrees in the page
    float x = 0, y = 0;        // top-left corner of the packed rectangle in the page (pixels, y down)
    float width = 0;           // size of the picture as drawn (before the turn)
    float height = 0;
    float originalWidth = 0;   // size before transparent edges were stripped
    float originalHeight = 0;
    float offsetX = 0;         // where the stripped picture sits inside the original (from the bottom left)
    float offsetY = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;  // texture coordinates of the packed rectangle
    std::vector<int> splits;   // nine-patch data, kept but unused
    std::vector<int> pads;
};

// Hooks through which atlas pages get and give back their textures.
struct AtlasTextureHooks {
    // Loads the image of a page (page.path). May fill page.width/height when the
    // atlas text did not give them. Returns null when the image cannot be loaded.
    std::function<TextureHandle(AtlasPage& page)> load;
    // Takes one reference of a texture found in the page-texture table.
    std::function<void(TextureHandle)> retain;
    // Gives back the page's reference when its atlas is disposed.
    std::function<void(TextureHandle)> release;
    // Pixel size of a texture; used when the atlas text gives no page size.
    std::function<bool(TextureHandle, float& width, float& height)> size;
};

void setAtlasTextureHooks(AtlasTextureHooks hooks);
AtlasTextureHooks atlasTextureHooks();

// Textures registered under an atlas page name.
class PageTextures {
public:
    // Registers the texture when the name is free; takes no reference.
    static bool add(const std::string& pageName, TextureHandle texture);
    static TextureHandle get(const std::string& pageName);
    // Forgets the name; releases nothing.
    static void remove(const std::string& pageName);
    static void clear();
    static size_t count();
};

class Atlas {
public:
    // Reads an atlas file; page images are looked for in the file's folder.
    // Null (and an error text) when the file cannot be read or is not an atlas.
    static std::unique_ptr<Atlas> createFromFile(const std::string& path, std::string* error = nullptr);
    // Reads atlas text held in memory; page images are looked for in `folder`
    // (an empty folder makes the page name itself the image path).
    static std::unique_ptr<Atlas> createFromText(std::string_view text, const std::string& folder,
                                                 std::string* error = nullptr);

    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return _pages; }
    const std::vector<std::unique_ptr<AtlasRegion>>& regions() const { return _regions; }
    // The first region of that name, or null.
    const AtlasRegion* findRegion(std::string_view name) const;

private:
    Atlas() = default;
    [[nodiscard]] bool parse(std::string_view text, const std::string& folder, std::string& error);
    void makePageTextures();

    std::vector<std::unique_ptr<AtlasPage>> _pages;
    std::vector<std::unique_ptr<AtlasRegion>> _regions;
    std::function<void(TextureHandle)> _release;
};

// Reads a whole file for the runtime (atlas and skeleton files). The node layer
// may route reading through the engine's file lookup; the default reads the
// path as given. The reader must be safe to call from worker threads.
using SkeletonFileReader = std::function<bool(const std::string& path, std::string& contents)>;
void setSkeletonFileReader(SkeletonFileReader reader);
[[nodiscard]] bool readSkeletonFile(const std::string& path, std::string& contents);

} // namespace eng::skel
