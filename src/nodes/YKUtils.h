#pragma once
// Static services shared by the whole game: clock, random numbers, click
// debouncing, delayed execution, string and file-name helpers, text parsers,
// angles, world-space geometry and scene-graph queries.
//
// Everything here runs on the main (engine) thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/Math.h"

namespace eng {
class FiniteTimeAction;
class Node;
class ParticleSystemQuad;
class Scene;
class Image;
class RenderTexture;
class Texture2D;
} // namespace eng

// Android runtime permissions; the platform services give the enumerators.
enum AndroidPermission : int;

// The scheduler target of delayed calls. The current instance is made on first
// use; instances are never released, so calls waiting on an old one still run.
class YKUtilsTimer : public eng::Ref {
public:
    ~YKUtilsTimer() override;

    // Runs fn once after `seconds` on the current instance (made when missing).
    static void delayExecute(float seconds, const std::function<void(float)>& fn);
    // Schedules fn once under the next "_utilsTimer<n>" key with this instance as target.
    void execute(float seconds, const std::function<void(float)>& fn);

    // The current instance, or null before the first use.
    static YKUtilsTimer* current();
    // Makes a fresh instance current (the earlier one keeps its pending calls).
    static YKUtilsTimer* makeNewCurrent();
    // The last number used in a scheduler key (0 before the first call).
    static int32_t lastKeyNumber();
    // No current instance, key numbers from 1 again. Earlier instances stay
    // alive (calls still queued on them may run).
    static void resetCurrent();

    // The bridge's hand-off of answers to the next scheduler tick: start()
    // schedules onTimer once on this instance (again before it ran: nothing
    // changes); onTimer runs the handler the bridge installed.
    void start();
    void onTimer(float dt);
    static void setTimerHandler(std::function<void()> handler);

private:
    YKUtilsTimer() = default;
    static YKUtilsTimer* s_current;
    static int32_t s_keyCounter;
};

class YKUtils {
public:
    YKUtils() = delete;

    // --- clock and random numbers ------------------------------------------
    // Milliseconds since the epoch on the engine clock.
    static int64_t millisecond();
    // Seeds the one random generator with the clock's whole seconds.
    static void randomize();
    // 0 .. n-1; 0 when n is 0 (no draw).
    static int randomInt(int n);

    // --- debouncing and delayed execution ----------------------------------
    // True on the first call for a key, then only when more than `ms`
    // milliseconds have passed since the last accepted call for that key.
    static bool canClick(const char* key, long ms);
    static void delayExecute(float seconds, const std::function<void(float)>& fn);

    // --- strings -----------------------------------------------------------
    // In every text helper below (strings, paths, suffixes, numbered file
    // names, parsers) a null text reads as the empty text: equals("", null)
    // and startWith("abc", null) are true. The one null with a meaning of its
    // own is createFileName's extension: null there gives ".png".
    static void split(const std::string& text, const char* delimiters, std::vector<std::string>& out);
    static void split(const char* text, const char* delimiters, std::vector<std::string>& out);
    static void parseIntString(const char* text, std::vector<int>& out);
    static bool equals(const std::string& a, const char* b);
    static bool equals(const char* a, const char* b);
    static bool startWith(const std::string& s, const char* prefix);
    static bool startWith(const char* s, const char* prefix);
    static bool endWith(const std::string& s, const char* suffix);
    static bool endWith(const char* s, const char* suffix);
    static bool replace(std::string& s, const char* from, const char* to);
    static std::string replace(const char* s, const char* from, const char* to);
    static bool replaceAll(std::string& s, const char* from, const char* to);
    static std::string replaceAll(const char* s, const char* from, const char* to);
    static void stringAddInt(std::string& s, int n, int width);
    static std::string stringAddInt(const char* s, int n, int width);

    // --- paths and file-name suffixes --------------------------------------
    static std::string removeFileSuffix(const char* path, const char* separator);
    static std::string addFileSuffix(const char* path, const char* separator, const char* suffix);
    static std::string addFileSuffix(const char* path, const char* separator, int n);
    static std::string getFilePath(const char* path);
    static std::string getFileName(const char* path);
    static int getFileNameNo(const char* path);

    // --- files, folders and dates -------------------------------------------
    // Through the engine's file lookup (search paths and package included).
    static bool fileExists(const char* path);
    // The writable folder plus subfolder with a final "/"; every folder on the
    // way is created when missing (0755). Null or "" gives the writable folder.
    static std::string getWritableFolderPath(const char* subfolder);
    static std::string getCachesFolderPath(const char* subfolder);
    // The Java side's temporary folder (bridge action 40); "" without a bridge.
    static std::string getTemporaryFolderPath();
    // The C library's remove: 0 on success.
    static int deleteFile(const char* path);
    // Copies the file byte for byte, replacing the target in one step. An
    // unreadable source or an unwritable target leaves the target as it was;
    // both write a log line and give false.
    static bool copyFile(const char* from, const char* to);
    // Appends "<folder>/<name>" for every file of the folder whose name ends
    // with extension ("" keeps all). Folders of the app's own storage
    // ("/data/data/..." on the device, the writable folder on other
    // platforms) are read from the file system, skipping folders and names
    // beginning with "."; any other folder is inside the app package and is
    // listed by the Java side (bridge action 28). sortMode 1 sorts the whole
    // of out ascending, 2 reverses it; out is not cleared first.
    static void getFolderFiles(const char* folder, std::vector<std::string>& out, const char* extension,
                               int sortMode);
    // Local date and time on the engine clock: "YYYYMMDDhhmmss" and "YYYYMMDD".
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();

    // --- the Java bridge seam -----------------------------------------------
    // The node library's calls that the Java side answers at once with a text
    // (folder listings of the package, the temporary folder) go through this
    // function, which the platform bridge installs at start-up. Without one a
    // call writes a log line and answers "", as the bridge does when the Java
    // method cannot be found.
    using BridgeStringCall = std::function<std::string(int action, const char* data)>;
    static void setBridgeStringCall(BridgeStringCall call);
    static std::string bridgeStringCall(int action, const char* data);
    // Back to no bridge (process reset).
    static void resetBridgeStringCall();

    // --- numbered file names -----------------------------------------------
    // count new 100-byte texts "<prefix><first+i, zero-padded to width>.png";
    // free with deleteFileList.
    static const char** createFileList(const char* prefix, int count, int first, int width);
    static void deleteFileList(const char** list, int count);
    static std::string createFileName(const char* prefix, int n, int width, const char* extension);
    static std::string createFileNameSuffix(const char* prefix, int a, int b, int width);

    // --- scenes ------------------------------------------------------------
    // Replaces the running scene, through a fade via black when duration != 0.
    static void showScene(eng::Scene* scene, float duration);
    // Replaces the running scene by a ready transition scene.
    static void showScene(eng::Scene* transition);

    // --- parsers -----------------------------------------------------------
    static void parsePositionCString(const char* text, float& x, float& y);
    static void parsePositionString(const std::string& text, float& x, float& y);
    static eng::Color3B parseColorString(const std::string& text);

    // --- point arrays ------------------------------------------------------
    static std::vector<eng::Vec2*>* cloneCcpArray(std::vector<eng::Vec2*>* array);
    static void clearCcpArray(std::vector<eng::Vec2*>* array);
    static void releaseCcpArray(std::vector<eng::Vec2*>* array);

    // --- rectangles and angles ---------------------------------------------
    static eng::Rect& zoomRect(eng::Rect& rect, float factor);
    static float radianToDegree(float radian);
    static float degreeToRadian(float degree);
    static float twoPointRadian(const eng::Vec2* a, const eng::Vec2* b);
    static float twoPointRadianNormal(const eng::Vec2* a, const eng::Vec2* b);
    static float twoPointDegreeNormal(const eng::Vec2& a, const eng::Vec2& b);
    static float subDegree(float a, float b);

    // --- world-space geometry ----------------------------------------------
    static eng::Rect calculateAABBInWorld(eng::Node* node);
    static eng::Rect combineAABBInWorld(eng::Rect& rect, eng::Node* node);
    // The union of the world boxes of first and the following nodes up to a null.
    static eng::Rect combineAABBInWorld(eng::Node* first, ...);
    static void setNodeAnchorPoint(eng::Node* node, const eng::Vec2& anchor);
    static void setNodeAnchorPoint2(eng::Node* node, const eng::Vec2& anchor);

    // --- scene-graph queries -----------------------------------------------
    static bool isVisibleInParent(eng::Node* node);
    static eng::Node* findChildByTag(eng::Node* node, int tag);
    static eng::Node* findChildByNameStartWith(eng::Node* node, const std::string& prefix);
    static eng::Vec2 getNodeToWorldScale(eng::Node* node);
    static float getNodeToWorldRotation(eng::Node* node);
    static eng::Vec2 getNodeToWorldRotationXY(eng::Node* node);

    // --- the Java bridge ------------------------------------------------------
    // Requests to the app's Java side: an action code and a data text, sent
    // through the bridge that the platform layer installs at start-up.
    // Without one a request does nothing and a question answers "".
    //  - callaction_void: a request without answer;
    //  - callaction_void_callback: a request answered later through callback
    //    (the bridge keeps one callback: each call replaces the one before);
    //  - callaction_retstr: a question answered at once ("" for a null text),
    //    through the same seam as bridgeStringCall below.
    using ActionCallback = std::function<void(int result, const char* data)>;
    static void callaction_void(int action, const char* data);
    static void callaction_void_callback(int action, int argument, const char* data, const ActionCallback& callback);
    static std::string callaction_retstr(int action, const char* data);

    // The requests without an answer at once; questions go through setBridgeStringCall.
    struct BridgeCalls {
        std::function<void(int action, const char* data)> callVoid;
        std::function<void(int action, int argument, const char* data, const ActionCallback& callback)> callVoidCallback;
    };
    // The platform layer installs its bridge here at start-up; empty calls do nothing.
    static void setBridgeCalls(BridgeCalls calls);
    // No bridge: the requests and the answer hand-off empty (process reset;
    // the questions' seam has its own, resetBridgeStringCall).
    static void resetBridgeCalls();

    // --- screenshots (YKUtilsScreenshot.cpp) ---------------------------------
    // At most one current screenshot: a captured picture (texture "_K_YK_SC")
    // or a picture file used in its place.
    static constexpr const char* SCREENSHOT_TEXTURE_KEY = "_K_YK_SC";
    // Renders node off screen (rect in design units; empty: the visible area;
    // frameSize: at device pixels) and makes the picture the current
    // screenshot; its texture, or null when nothing could be captured.
    static eng::Texture2D* captureScreen(eng::Node* node, const eng::Rect& rect, bool frameSize);
    static eng::Texture2D* captureScreen(eng::Node* node, bool frameSize);
    static eng::Texture2D* captureScreenFromRender(eng::RenderTexture* target);
    static eng::Texture2D* captureScreenFromFile(const char* path);
    static eng::Texture2D* getLastScreenShotTexture();
    static eng::Image* getLastScreenShotImage();
    static void releaseLastScreenShot();
    // Writes the screenshot to path (format by extension, without alpha when
    // toRGB; unblendAlpha writes colours divided by alpha, the held picture
    // stays as it is). False without a screenshot or when the file could not
    // be written (nothing is left half-written at path).
    static bool saveLastScreenShot(const char* path, bool toRGB, bool unblendAlpha);
    // <temporary folder>screenshot.jpg or .png; the path, or "" on failure.
    static std::string saveLastScreenShot(bool jpg, bool unblendAlpha);
    // Saves into the photo album's folder under prefix + date and tells the
    // Java side about the new picture when it was written; false otherwise.
    static bool saveLastScreenShotToSystemAlbum(const char* prefix, bool jpg, bool unblendAlpha);

    // --- Bezier paths and particles (YKUtilsPaths.cpp) --------------------
    // Path lists: "points", texts 'A|B|C' of three point texts (a node, the
    // handle on the side the path comes from, the handle on the side it
    // leaves towards), and "curves", texts of comma-separated indices into
    // "points". A segment from node P to node Q runs from P.A with the control
    // points P.C and Q.B to Q.A. A missing file or array gives empty results;
    // points without two bars and indices that name no (good) point are left
    // out of their curve; each writes a log line.
    //
    // Per curve, the nodes as Bezier configurations (end = A, first control
    // point = B, second = C).
    static std::vector<std::vector<eng::ccBezierConfig>> preReadBezierPlist(const char* file);
    // Per curve, points along its segments (getPointVector) and the last
    // node's position; a curve of fewer than two nodes gives none. Segments
    // past about a million points in all are left out.
    static std::vector<std::vector<eng::Vec2>> readBezierPonitsFromPlist(const char* file, int step, int samples);
    // Per curve, a placement at its first node and a Bezier move of
    // `duration` seconds along each segment; run in sequence. With `closed`
    // the last move goes back to the curve's first node instead.
    static std::vector<eng::Vector<eng::FiniteTimeAction*>> readBezierActionPlist(const char* file, float duration,
                                                                                bool closed);
    // Appends points of the cubic segment, evenly spaced in t, about `step`
    // apart by a length estimated from `samples` chords (at least 2): start
    // first, end never. At most 65536 points per segment.
    static void getPointVector(std::vector<eng::Vec2>& out, const eng::Vec2& start, const eng::Vec2& control1,
                               const eng::Vec2& control2, const eng::Vec2& end, int step, int samples);
    // A particle effect from a particle list, added to `parent` at `zOrder`
    // and named by the file: at `position`, or with `centred` at the centre of
    // the parent's content; scaled and turned (degrees). Null (and a log line)
    // when the parent is null or the list cannot be used.
    static eng::ParticleSystemQuad* playParticle(const char* file, eng::Node* parent, int zOrder, bool autoRemove,
                                                 bool centred, const eng::Vec2& position, float scale, float rotation);

    // --- sound playback (through YKSoundService, nodes/YKSoundService.h) ---
    // One background-music track, a registry of effects by key (normally the
    // file stem), the two mute flags "isBGMusicMute" and "isEffectMute" of the
    // key-value store, volume fades and the game-wide silence. Audio ids are
    // the audio engine's; -1 is none.
    static bool getIsBGMusicMute();
    static bool getIsEffectMute();
    static void setIsBGMusicMute(bool mute);
    static void setIsEffectMute(bool mute);
    static void setVolume0ToMute(bool on);

    static int playBackgroundMusic(const char* file, float volume);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static int getBackgroundMusicId();

    static void addEffect(const char* key, const char* file);
    static void addEffect(const char* file);
    static void addEffectOnce(const char* file);
    static std::string getEffectKeyByFileName(const std::string& file);
    static int getEffectIndexByKey(const char* key);
    static std::string getEffectFileNameByKey(const char* key);
    static void releaseEffect(const char* file);
    static void releaseEffectByKey(const char* key);
    static void clearAllEffectExcept(const std::vector<std::string>& files);
    // The files end at the first null pointer; a null first argument keeps none.
    static void clearAllEffectExcept(const char* file, ...);
    static void clearEffect();
    static void clearAllEffect();

    static int playEffect(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectByIndex(int index, bool loop = false, float volume = 1.0f);
    static int playEffectForce(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);
    static void stopEffect(int soundId);
    static void pauseEffect(int soundId);
    static void resumeEffect(int soundId);
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    static void stopAllEffectExcept(const std::vector<int>& soundIds);
    // The ids end at the first 0, which is not part of the list.
    static void stopAllEffectExcept(int soundId, ...);
    static bool isEffectPlaying(int soundId);
    static bool isEffectPaused(int soundId);
    static bool isEffectPlayingOrPaused(int soundId);

    static void pauseSound3x();
    static void resumeSound();
    static void pauseGameSound();
    static void resumeGameSound();

    static std::string setEffectVolumeFadeTo(int soundId, float duration, float toVolume, float delay, bool stopAtEnd,
                                             const std::function<void()>& onDone);
    static std::string stopEffectFadeOut(int soundId, float duration, float delay,
                                         const std::function<void()>& onDone);
    static void breakEffectVolumeFade(const std::string& name);

    // Puts every static below back to its start value (the screenshot kept is
    // given back).
    static void resetState();

    // --- static state ------------------------------------------------------
    // Debounce times by key; only grows.
    static std::map<std::string, int64_t> s_canClickLastTimeMap;
    // Adverts.
    static bool s_adsDisabled;
    static int s_adsLastPosY;
    // Device facts, cached (-2: not asked yet).
    static std::string s_deviceType;
    static int s_isLowPerformanceDevice;
    static int s_isIPhone5;
    // Permissions of the last request.
    static std::vector<AndroidPermission> permissionListCache;
    // Screen capture: set while a capture draws, read by clipping layers.
    static bool s_isCaptureScreen;
    static bool s_isCaptureScreenFrameSize;
    static eng::Vec2 s_isCaptureScreenOffset;
    // The current screenshot (at most one of the two is set; the image holds
    // one reference for YKUtils).
    static eng::Image* last_screenshot_image;
    static std::string last_screenshot_fromfilename;
    // Background music and the sound-effect registry.
    static int s_bgMusicMute;
    static int s_effectMute;
    static float s_bgMusicVolume;
    static bool s_bgMusicChanged;
    static bool s_volume0Mute;
    static bool s_bgMusicIsPlaying;
    static std::string s_currentBGMusic;
    static int s_bgMusicEffectId;
    static std::vector<std::string> s_effectVector;
    static std::vector<std::string> s_effectKeyVector;
};
