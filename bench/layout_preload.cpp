// The preloader with its two workers loading a pack of scene layouts with
// their pictures and skeletons, beside the same files loaded one after another
// on one thread (layout read and scan, picture decode, skeleton build).
//
// The pack: 24 1.x layouts of 160 widgets each (about 136 KB of editor JSON
// apiece), eight pictures shared by all of them and one picture of each
// layout's own (sizes by argument), and the real-data skeletons (four,
// shared: each layout names two of them).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonTextures.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKSkeletonData.h"

namespace {

// Writes a synthetic pack to a temporary folder, then loads it twice per iteration, through the
// preloader and in a plain loop, and reports both times as counters. Text builders nest strings
// from picture entries up to a whole layout, and Pack puts these on disk with the pictures. Both
// loads fill the same global texture and skeleton caches, so these are emptied before each one,
// and the counts left by the first are checked against the second.
constexpr int kLayouts = 24;
// Keep this a multiple of 8: layoutText makes 160 / 8 = 20 panels of seven children, and 20 + 140
// = 160. The root panel and the two skeleton views come on top.
constexpr int kWidgets = 160;
constexpr int kShared = 8;

// Skeleton and atlas, relative to the real-data folder that is the second search path. layoutText
// wraps its index at 4, the number of rows, so a new row needs that changed too.
const char* const kSkeletons[][2] = {
    {"skeleton-3x/goblins-ess.json", "skeleton-3x/goblins.atlas"},
    {"skeleton-3x/powerup-ess.json", "skeleton-3x/powerup.atlas"},
    {"skeleton-2x/Raggedy Spineboy.json", "skeleton-2x/Raggedy Spineboy.atlas"},
    {"skeleton-2x/Gauge.json", "skeleton-2x/Gauge.atlas"},
};

// Fills an opaque square with random colours; every fourth byte, the alpha, is 255. Noise hardly
// compresses, so the file stays large for its pixel size.
void writePicture(const std::string& path, int size, std::mt19937& rng) {
    std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : rng() % 256);
    eng::Image img;
    if (!img.initWithRawData(px.data(), px.size(), size, size, 8, false)) return;
    // The first picture creates the folder that the layout texts are later written to, so Pack
    // writes pictures first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!img.saveToFile(path, false)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// Options as the editor writes them, most of which the reader never asks for;
// `extra` comes first (the first member of a key counts).
std::string options(const std::string& cls, const std::string& name, int i, const std::string& extra) {
    // extra is pasted in without a separator, so it must be empty or end with a comma.
    return "{" + extra + "\"__type\": \"" + cls + "Surrogate:#EditorCommon.JsonModel.Component.GUI\", \"classname\": \"" + cls +
           "\", \"name\": \"" + name + "\", \"ZOrder\": " + std::to_string(i % 5) +
           ", \"actiontag\": " + std::to_string(1000 + i) +
           ", \"anchorPointX\": 0.5, \"anchorPointY\": 0.5, \"classType\": \"CocoStudio.EngineAdapterWrap.CS" + cls +
           "\", \"colorB\": 255, \"colorG\": 255, \"colorR\": 255, \"customProperty\": \"\", \"flipX\": false, "
           "\"flipY\": false, \"height\": 40, \"ignoreSize\": true, \"layoutParameter\": null, \"opacity\": 255, "
           "\"positionPercentX\": 0.1, \"positionPercentY\": 0.2, \"positionType\": 0, \"rotation\": 0, "
           "\"scaleX\": 1, \"scaleY\": 1, \"sizePercentX\": 0.1, \"sizePercentY\": 0.1, \"sizeType\": 0, "
           "\"tag\": " + std::to_string(i) + ", \"touchAble\": false, \"useMergedTexture\": true, \"visible\": true, "
           "\"width\": 100, \"x\": " + std::to_string(i * 3 % 900) + ", \"y\": " + std::to_string(i * 7 % 600) +
           "}";
}

std::string widget(const std::string& cls, const std::string& opts, const std::string& children = "") {
    return "{\"classname\": \"" + cls + "\", \"name\": null, \"children\": [" + children + "], \"options\": " + opts +
           "}";
}

std::string file(const std::string& path) {
    return "{\"path\": \"" + path + "\", \"plistFile\": \"\", \"resourceType\": 0}";
}

std::string layoutText(int n) {
    std::string panels;
    for (int p = 0; p < kWidgets / 8; ++p) {
        std::string children;
        for (int k = 0; k < 7; ++k) {
            const int i = p * 8 + k;
            // Moves on one picture every three numbers and shifts by the layout: for n = 1 and i =
            // 8, 8 / 3 = 2, plus 1 is 3, so shared3.png. Within a layout all eight pictures get
            // named.
            const std::string shared = "pack/shared" + std::to_string((i / 3 + n) % kShared) + ".png";
            if (!children.empty()) children += ",";
            // Seven children give three images (k = 0, 3, 6), two buttons (1, 4) and two labels
            // (2, 5). Only the buttons name the layout's own picture.
            switch (k % 3) {
            case 0:
                children += widget("ImageView", options("ImageView", "image" + std::to_string(i), i,
                                                        "\"fileNameData\": " + file(shared) + ","));
                break;
            case 1:
                children += widget("Button", options("Button", "button" + std::to_string(i), i,
                                                     "\"normalData\": " + file(shared) +
                                                         ", \"pressedData\": " + file("pack/own" + std::to_string(n) +
                                                                                      ".png") +
                                                         ", \"text\": \"\", \"fontSize\": 14,"));
                break;
            default:
                children += widget("Label", options("Label", "label" + std::to_string(i), i,
                                                    "\"text\": \"Text Label\", \"fontName\": \"Arial\", "
                                                    "\"fontSize\": 20, \"hAlignment\": 0, \"vAlignment\": 0,"));
            }
        }
        if (!panels.empty()) panels += ",";
        panels += widget("Panel", options("Panel", "panel" + std::to_string(p), p, ""), children);
    }
    for (int s = 0; s < 2; ++s) {
        // Neighbouring layouts have one skeleton in common: layout 3 takes rows 3 and 0. Over 24
        // layouts each row is named 12 times.
        const auto& sk = kSkeletons[(n + s) % 4];
        // The property is JSON kept inside a JSON string, hence the double escaping: the inner
        // quotes must still be escaped in the file. Passed as extra, it stands before the empty
        // customProperty that options writes.
        panels += "," + widget("QMSpineView", options("QMSpineView", "spine" + std::to_string(s), s,
                                                      "\"customProperty\": \"{\\\"JsonFile\\\": \\\"" +
                                                          std::string(sk[0]) + "\\\", \\\"AtlasFile\\\": \\\"" +
                                                          sk[1] + "\\\"}\","));
    }
    return "{\"textures\": [], \"texturesPng\": [], \"version\": \"1.5.0.0\", \"widgetTree\": " +
           widget("Panel", options("Panel", "root", 0, ""), panels) + "}";
}

struct Pack {
    std::string dir;
    std::vector<std::string> layouts;
    size_t bytes = 0;

    Pack(int big, int small) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zelly-preload-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer.
        dir = std::string(::mkdtemp(tmpl.data())) + "/";
        std::mt19937 rng(7);
        for (int i = 0; i < kShared; ++i) writePicture(dir + "pack/shared" + std::to_string(i) + ".png", big, rng);
        for (int n = 0; n < kLayouts; ++n) {
            writePicture(dir + "pack/own" + std::to_string(n) + ".png", small, rng);
            const std::string name = "pack/layout" + std::to_string(n) + ".json";
            const std::string text = layoutText(n);
            bytes += text.size();
            eng::FileUtils::getInstance()->writeStringToFile(text, dir + name);
            layouts.push_back(name);
        }
    }
    // Pack owns its folder; hand it on by reference, as a copy's destructor would delete the
    // files.
    ~Pack() { std::filesystem::remove_all(dir); }
};

// Gives both loads the same start, with nothing cached. Skeletons are dropped ahead of the
// textures, the deferred texture references are flushed in between, and the pool comes last to
// release what was still waiting there.
void forgetEverything() {
    YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::skel::flushDeferredTextureReferences();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::current()->clear();
}

int g_frames = 0;
// Queues every layout before the first frame, then pumps the director until each has called back.
// The callbacks hold done by reference, so the function must not return while one is outstanding,
// and as a plain int it relies on them running on this thread.
void preloadPack(const Pack& pack) {
    YKLayerJsonPreload* preload = YKLayerJsonPreload::getInstance();
    int done = 0;
    for (const std::string& f : pack.layouts) preload->asyncPreload(f, nullptr, [&](const std::string&, void*) { ++done; });
    eng::Director* director = eng::Director::getInstance();
    while (done < static_cast<int>(pack.layouts.size())) {
        // Frames as fast as they go; between them the main thread gives way
        // as it would while waiting for the next frame.
        director->advance(1.0f / 60);
        ++g_frames;
        std::this_thread::yield();
    }
}

// Time spent reading and scanning layouts, decoding pictures and building skeletons.
double g_layouts = 0, g_pictures = 0, g_skeletons = 0;
// Takes each layout through scan, pictures and skeletons before the next is read. The scan fills
// the two lists in info that the later steps walk; when no document comes back they stay empty and
// the layout adds nothing.
void loadPackOnOneThread(const Pack& pack) {
    for (const std::string& f : pack.layouts) {
        PreloadJsonResourceInfo info;
        info.preloadInfo = std::make_unique<PreloadInfo>();
        info.preloadInfo->fileName = f;
        auto t0 = std::chrono::steady_clock::now();
        if (auto doc = YKLayerJson::readJsonFromFile(f.c_str())) YKLayerJson1x::parseJsonPreloadRoot(info, doc->root());
        auto t1 = std::chrono::steady_clock::now();
        for (const std::string& t : info.textureFiles) eng::TextureCache::getInstance()->addImage(t);
        auto t2 = std::chrono::steady_clock::now();
        for (const auto& [json, atlas] : info.skeletonFiles)
            YKSkeletonDataCache::getInstance()->addSkeletonData(json, atlas);
        auto t3 = std::chrono::steady_clock::now();
        g_layouts += std::chrono::duration<double>(t1 - t0).count();
        g_pictures += std::chrono::duration<double>(t2 - t1).count();
        g_skeletons += std::chrono::duration<double>(t3 - t2).count();
    }
}

// Each iteration does both loads, so the library's own time covers the pair and the clearing; the
// separate times are in the counters. The pack is written and the singletons are fetched before
// the loop, outside that time.
void BM_PreloadPack(benchmark::State& state) {
    eng::setLogToStderr(false);
    static eng::NullRenderBackend backend(64, 64);
    eng::RenderBackend::setCurrent(&backend);
    Pack pack(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    g_frames = 0;
    g_layouts = g_pictures = g_skeletons = 0;
    eng::FileUtils::getInstance()->setSearchPaths({pack.dir, bench::realdataDir() + "/"});
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(eng::Scene::create());
    director->advance(0);
    YKSkeletonDataCache::getInstance();
    YKLayerJsonPreload::getInstance();

    double preloadSeconds = 0, serialSeconds = 0;
    size_t textures = 0, skeletons = 0;
    for (auto _ : state) {
        forgetEverything();
        auto t0 = std::chrono::steady_clock::now();
        preloadPack(pack);
        auto t1 = std::chrono::steady_clock::now();
        textures = eng::TextureCache::getInstance()->getTextureCount();
        skeletons = YKSkeletonDataCache::getInstance()->count();
        forgetEverything();
        auto t2 = std::chrono::steady_clock::now();
        loadPackOnOneThread(pack);
        auto t3 = std::chrono::steady_clock::now();
        preloadSeconds += std::chrono::duration<double>(t1 - t0).count();
        serialSeconds += std::chrono::duration<double>(t3 - t2).count();
        // A differing number of textures or skeletons means the two ways did unequal work, which
        // would make the speedup meaningless.
        if (eng::TextureCache::getInstance()->getTextureCount() != textures ||
            YKSkeletonDataCache::getInstance()->count() != skeletons) {
            state.SkipWithError("the two loads differ");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["preload_ms"] = preloadSeconds / n * 1000;
    state.counters["one_thread_ms"] = serialSeconds / n * 1000;
    // Above 1 the preloader is faster: 1.2 s on one thread against 0.6 s gives 2.
    state.counters["speedup"] = preloadSeconds > 0 ? serialSeconds / preloadSeconds : 0;
    state.counters["textures"] = static_cast<double>(textures);
    state.counters["frames"] = g_frames / n;
    state.counters["one_thread_layouts_ms"] = g_layouts / n * 1000;
    state.counters["one_thread_pictures_ms"] = g_pictures / n * 1000;
    state.counters["one_thread_skeletons_ms"] = g_skeletons / n * 1000;
    state.counters["skeletons"] = static_cast<double>(skeletons);
    // Mean size of a layout's text: 3342336 bytes / 1024 / 24 = 136.
    state.counters["layout_kb"] = static_cast<double>(pack.bytes) / 1024.0 / kLayouts;
    // The caches are emptied first, and the preloader goes before the texture cache that decodes
    // its pictures. pack is a local, so its folder is deleted after all of this, on return.
    forgetEverything();
    YKLayerJsonPreload::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::Director::destroyInstance();
    eng::setLogToStderr(true);
}
// Arguments: the sizes of the shared and of each layout's own pictures.
// Pictures are decoded by the texture cache's one loader thread, so the
// picture-heavy pack is bound by that thread; the second pack shows the
// two workers on the layouts and skeletons.
BENCHMARK(BM_PreloadPack)->Unit(benchmark::kMillisecond)->Iterations(10)->Args({256, 96})->Args({32, 32});

} // namespace

int main(int argc, char** argv) {
    // The skeletons are the one part of the load not generated here, so without that folder the
    // program ends with success and no figures.
    if (!bench::hasRealdata("layout_preload", "skeleton-3x")) return 0;
    return bench::runBenchmarks(argc, argv);
}
