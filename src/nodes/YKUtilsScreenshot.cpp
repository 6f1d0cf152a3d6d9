// The current screenshot: capture of a node off screen, a picture file in its
// place, saving to a file, to the temporary folder and to the photo album.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Capture.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "nodes/YKGraphics.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";

eng::TextureCache* textures() { return eng::TextureCache::getInstance(); }

// Makes image (one reference, taken over) the current screenshot.
eng::Texture2D* keepCaptured(eng::Image* image) {
    YKUtils::last_screenshot_image = image;
    return textures()->addImage(image, YKUtils::SCREENSHOT_TEXTURE_KEY);
}

} // namespace

eng::Texture2D* YKUtils::captureScreen(eng::Node* node, bool frameSize) {
    return captureScreen(node, eng::Rect(0, 0, 0, 0), frameSize);
}

eng::Texture2D* YKUtils::captureScreen(eng::Node* node, const eng::Rect& rect, bool frameSize) {
    if (!node) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "captureScreen", "no node");
        return nullptr;
    }
    // What clipping layers read while the capture draws: the position the node
    // gets for the capture (the same as the engine's capture gives it).
    eng::Director* director = eng::Director::getInstance();
    eng::Rect r = rect;
    if (r.size.width == 0) r = eng::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    const float sx = frameSize ? director->getScaleX() : 1.0f, sy = frameSize ? director->getScaleY() : 1.0f;
    s_isCaptureScreen = true;
    s_isCaptureScreenFrameSize = frameSize;
    s_isCaptureScreenOffset = eng::Vec2(-sx * r.origin.x, -sy * r.origin.y);
    eng::Image* image = eng::Capture::captureNode(node, rect, frameSize);
    s_isCaptureScreen = false;
    if (!image) {
        // The screenshot held so far stays.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "captureScreen", "nothing captured");
        return nullptr;
    }
    releaseLastScreenShot();
    return keepCaptured(image);
}

eng::Texture2D* YKUtils::captureScreenFromRender(eng::RenderTexture* target) {
    if (!target) return nullptr;
    releaseLastScreenShot();
    return keepCaptured(target->newImage(true));
}

eng::Texture2D* YKUtils::captureScreenFromFile(const char* path) {
    releaseLastScreenShot();
    last_screenshot_fromfilename = path ? path : "";
    if (last_screenshot_fromfilename.empty()) return nullptr;
    return textures()->addImage(last_screenshot_fromfilename);
}

eng::Texture2D* YKUtils::getLastScreenShotTexture() {
    if (last_screenshot_image) return textures()->getTextureForKey(SCREENSHOT_TEXTURE_KEY);
    if (!last_screenshot_fromfilename.empty()) return textures()->addImage(last_screenshot_fromfilename);
    return nullptr;
}

eng::Image* YKUtils::getLastScreenShotImage() { return last_screenshot_image; }

void YKUtils::releaseLastScreenShot() {
    if (last_screenshot_image) {
        last_screenshot_image->release();
        last_screenshot_image = nullptr;
    }
    textures()->removeTextureForKey(SCREENSHOT_TEXTURE_KEY);
    if (!last_screenshot_fromfilename.empty()) {
        const std::string key = textures()->keyForPath(last_screenshot_fromfilename);
        if (!key.empty()) textures()->removeTextureForKey(key);
        last_screenshot_fromfilename.clear();
    }
}

bool YKUtils::saveLastScreenShot(const char* path, bool toRGB, bool unblendAlpha) {
    if (!path || !*path) return false;
    if (last_screenshot_image) {
        bool ok;
        if (unblendAlpha) {
            // A copy: the held picture stays premultiplied, so a second save divides once again only its own copy.
            eng::Image* image = last_screenshot_image;
            auto* copy = new eng::Image();
            ok = copy->initWithRawData(image->getData(), image->getDataLen(), image->getWidth(), image->getHeight(), 8,
                                       image->hasPremultipliedAlpha());
            if (ok) {
                YKGraphics::unblendAlpha(copy);
                ok = copy->saveToFile(path, toRGB);
            }
            copy->release();
        } else {
            ok = last_screenshot_image->saveToFile(path, toRGB);
        }
        if (!ok) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s cannot be written", "saveLastScreenShot", path);
        return ok;
    }
    if (last_screenshot_fromfilename.empty()) return false;
    if (toRGB && endWith(last_screenshot_fromfilename, ".png")) {
        auto* image = new eng::Image();
        bool ok = image->initWithImageFile(last_screenshot_fromfilename) && image->saveToFile(path, true);
        image->release();
        if (!ok) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s cannot be written", "saveLastScreenShot", path);
        return ok;
    }
    const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(last_screenshot_fromfilename);
    return copyFile(full.empty() ? last_screenshot_fromfilename.c_str() : full.c_str(), path);
}

std::string YKUtils::saveLastScreenShot(bool jpg, bool unblendAlpha) {
    if (!last_screenshot_image && last_screenshot_fromfilename.empty()) return "";
    const std::string path = getTemporaryFolderPath() + "screenshot" + (jpg ? ".jpg" : ".png");
    return saveLastScreenShot(path.c_str(), jpg, unblendAlpha) ? path : "";
}

bool YKUtils::saveLastScreenShotToSystemAlbum(const char* prefix, bool jpg, bool unblendAlpha) {
    std::string path = callaction_retstr(5, prefix ? prefix : "");
    if (path.empty()) {
        // No album folder (or no Java side): never the file system's root instead.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "saveLastScreenShotToSystemAlbum", "no album folder");
        return false;
    }
    if (path.back() != '/') path += "/";
    if (prefix) path += replaceAll(prefix, "/", "");
    path += getSystemYMDHMS();
    path += jpg ? ".jpg" : ".png";
    if (!saveLastScreenShot(path.c_str(), jpg, unblendAlpha)) {
        // Nothing was saved: the album is not told of a picture that is not there.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "saveLastScreenShotToSystemAlbum", "not saved");
        return false;
    }
    callaction_void(17, path.c_str());
    callaction_void(34, "");
    return true;
}
