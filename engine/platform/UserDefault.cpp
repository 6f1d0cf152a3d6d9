/*
 * Holds a text-to-text map in memory and keeps one XML file in step with it. The constructor loads
 * the file through readStoreFile; getters fetch text with findText and convert it, while the typed
 * setters all pass through setText, which marks the map dirty and, in write-through mode, calls
 * writeLocked at once. writeLocked replaces the whole file and clears the dirty mark only on
 * success. After an unreadable start it must first get through readAgainLocked, which lays the
 * pending changes over the file's values. Locks nest in one order: g_instanceMutex, then the
 * instance's _mutex, then g_observerMutex.
 */
#include "engine/platform/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml2.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/Plist.h"
#include "engine/data/XmlText.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

constexpr const char* kTag = "UserDefault";
// serialize() spells this name out in its literals, so the two must change together, or the next
// start takes the store for a corrupt one.
constexpr const char* kRoot = "userDefaultRoot";

// Guards g_instance and g_storeFolder, but not the use of a pointer already handed out: no thread
// may still be using the store when destroyInstance() or setStorePath() deletes it.
std::mutex g_instanceMutex;
UserDefault* g_instance = nullptr;
std::string g_storeFolder;
std::mutex g_observerMutex;
AtomicWriteObserver g_observer;
// Atomic because readStoreFile reads it without sharing a lock with the setter.
std::atomic<int> g_readFailure{0};

// Text that can stand in an XML attribute or element unchanged and reads back
// byte for byte: valid UTF-8, no control characters but tab and line feed, and
// (for values) not made only of white space, which a reader may drop.
bool isPlainText(const std::string& s, bool attribute) {
    // A carriage return is on neither list, as XML parsers turn line ends into plain line feeds.
    // Attributes also refuse tab and line feed, which attribute normalisation may turn into
    // spaces. Text refused here is stored as base64.
    if (!isUtf8WithoutControls(s, attribute ? "" : "\t\n")) return false;
    return attribute || s.empty() || s.find_first_not_of(" \t\n") != std::string::npos;
}

// The number must fill the text, apart from white space around it: "12 " gives 12, "12 px" fails.
// `out` is written only on success. strtod also takes "inf" and "nan", so callers must be ready
// for them.
bool parseDoubleText(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
    if (*end != '\0') return false;
    out = v;
    return true;
}

// Keeps the trailing slash, so "/data/UserDefault.xml" splits into "/data/" and, through nameOf,
// "UserDefault.xml". A path without a slash gives "./", which can still be listed and checked with
// stat.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        std::string folder = g_storeFolder.empty() ? FileUtils::getInstance()->getWritablePath() : g_storeFolder;
        if (!folder.empty() && folder.back() != '/') folder += '/';
        g_instance = new UserDefault(folder + fileName());
    }
    return g_instance;
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // The destructor writes pending changes while the lock is held, so a getInstance() on another
    // thread cannot read the file before that write is over.
    delete g_instance;
    g_instance = nullptr;
}

void UserDefault::setStorePath(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // The old instance keeps the path it was made with, so its pending changes go to the old
    // folder; the new one counts from the next getInstance().
    delete g_instance;
    g_instance = nullptr;
    g_storeFolder = folder;
}

void UserDefault::setReadFailureForTesting(int error) { g_readFailure.store(error); }

void UserDefault::setWriteObserverForTesting(AtomicWriteObserver observer) {
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = std::move(observer);
}

UserDefault::UserDefault(std::string filePath) : _filePath(std::move(filePath)) { load(); }

UserDefault::~UserDefault() {
    std::lock_guard<std::mutex> lock(_mutex);
    // The last chance to write: a failure here is only logged, and the changes go with the object.
    if (_dirty) writeLocked();
}

std::string UserDefault::getFilePath() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _filePath;
}

void UserDefault::load() {
    std::lock_guard<std::mutex> lock(_mutex);
    _values.clear();
    _deletedUnread.clear();
    _unread = false;
    _dirty = false;

    // Temporary files of a write that was cut short hold nothing we need: the
    // store file itself is the last complete generation.
    const std::string folder = folderOf(_filePath);
    const std::string name = nameOf(_filePath);
    std::error_code ec;
    // With the error_code forms a missing folder ends the loop at once instead of throwing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (isAtomicTempFileOf(entry, name)) {
            // A separate error code, so that one file that cannot be removed does not stop the
            // scan.
            std::error_code rmEc;
            std::filesystem::remove(it->path(), rmEc);
        }
    }

    std::string error;
    // After the other three results _values is the complete state (empty for Missing and Corrupt),
    // and later writes may replace the file.
    if (readStoreFile(_values, &error) == ReadResult::Unreadable) {
        // The file is there but could not be read (permissions, an I/O error,
        // no file descriptor left): it is not known to be broken, and writing
        // over it would lose every value it holds. Keep it, write nothing over
        // it, and read it again before the next write.
        _unread = true;
        logPrint(LOG_ERROR, kTag, "cannot read %s: %s; keeping it, and writing nothing over it until it can be read",
                 _filePath.c_str(), error.c_str());
    }
}

// Tells apart a file that could not be read, which must be kept, from one whose contents are
// broken, which may be replaced. `error` is set only for Unreadable.
UserDefault::ReadResult UserDefault::readStoreFile(std::map<std::string, std::string>& out, std::string* error) {
    out.clear();
    struct stat st;
    if (::stat(_filePath.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;  // no store yet
        *error = std::strerror(errno);
        return ReadResult::Unreadable;
    }

    std::string text;
    int failure = g_readFailure.load();
    // A failure set by a test skips the open and takes the same path as a real error.
    int fd = failure ? -1 : ::open(_filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failure = failure ? failure : errno;
    if (fd >= 0) {
        char buf[64 * 1024];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            // An interrupted read is tried again. Any other error is saved at once, since close()
            // may change errno, and makes the whole read fail, so a half-read text is never parsed
            // as the store.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failure = errno;
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
    }
    if (failure) {
        *error = std::strerror(failure);
        return ReadResult::Unreadable;
    }

    // From here on the bytes were read in full, so any problem lies in the contents and the result
    // is Corrupt.
    std::string problem;
    tinyxml2::XMLDocument doc;
    if (text.empty()) {
        problem = "the file is empty";
    } else if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        problem = doc.ErrorStr() ? doc.ErrorStr() : "XML error";
    } else if (!doc.RootElement() || std::strcmp(doc.RootElement()->Name(), kRoot) != 0) {
        problem = std::string("the root element is not <") + kRoot + ">";
    }
    if (!problem.empty()) {
        const std::string aside = _filePath + ".corrupt";
        if (std::rename(_filePath.c_str(), aside.c_str()) == 0)
            logPrint(LOG_ERROR, kTag, "store %s cannot be read (%s); moved to %s, starting empty", _filePath.c_str(),
                     problem.c_str(), aside.c_str());
        else
            logPrint(LOG_ERROR, kTag, "store %s cannot be read (%s) nor moved aside (%s); starting empty",
                     _filePath.c_str(), problem.c_str(), std::strerror(errno));
        return ReadResult::Corrupt;
    }

    // An entry without a key is skipped and so vanishes at the next write; when a key is repeated,
    // the last entry wins.
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement("entry"); e;
         e = e->NextSiblingElement("entry")) {
        const char* key = e->Attribute("key");
        if (!key) continue;
        std::string k = key;
        // With a second argument, Attribute() gives non-null only if the attribute has exactly
        // that value. Key and value are marked separately, as either may need base64 alone.
        if (e->Attribute("kenc", "base64")) k = plist::base64Decode(k);
        // GetText() gives null for an empty element, which is how an empty string is stored.
        const char* v = e->GetText();
        std::string value = v ? v : "";
        if (e->Attribute("enc", "base64")) value = plist::base64Decode(value);
        out[k] = std::move(value);
    }
    return ReadResult::Read;
}

bool UserDefault::readAgainLocked() {
    std::map<std::string, std::string> stored;
    std::string error;
    if (readStoreFile(stored, &error) == ReadResult::Unreadable) {
        logPrint(LOG_ERROR, kTag, "store %s still cannot be read (%s); not written, the changes are kept",
                 _filePath.c_str(), error.c_str());
        return false;
    }
    // What was set or deleted meanwhile goes over what the file holds.
    for (const std::string& key : _deletedUnread) stored.erase(key);
    // If the file holds a=1 and b=2, and meanwhile a was set to 5 and b deleted, the result is a=5
    // alone. A key is never both in _values and in _deletedUnread, because setText and
    // deleteValueForKey each take it out of the other. A file that is now missing or corrupt
    // counts as empty.
    for (auto& [key, value] : _values) stored[key] = std::move(value);
    _values = std::move(stored);
    _deletedUnread.clear();
    _unread = false;
    logPrint(LOG_INFO, kTag, "store %s read at last; the changes made meanwhile go over it", _filePath.c_str());
    return true;
}

std::string UserDefault::serialize() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n";
    for (const auto& [key, value] : _values) {
        out += "\t<entry key=\"";
        bool keyPlain = isPlainText(key, true);
        appendXmlEscaped(out, keyPlain ? key : plist::base64Encode(key), true);
        out += '"';
        if (!keyPlain) out += " kenc=\"base64\"";
        // A value of two spaces is not plain: it is written as ICA= with enc="base64", and
        // readStoreFile turns it back into two spaces.
        bool valuePlain = value.empty() || isPlainText(value, false);
        if (!valuePlain) out += " enc=\"base64\"";
        out += '>';
        appendXmlEscaped(out, valuePlain ? value : plist::base64Encode(value), true);
        out += "</entry>\n";
    }
    out += "</userDefaultRoot>\n";
    return out;
}

bool UserDefault::writeLocked() {
    // Must come before serialize(), because it changes _values; serialising first would write only
    // the changes and lose the file's other values.
    if (_unread && !readAgainLocked()) return false;
    const std::string xml = serialize();
    const std::string folder = folderOf(_filePath);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) FileUtils::getInstance()->createDirectory(folder);
    AtomicWriteObserver observer;
    {
        // Copied so that g_observerMutex is not held during the write. _mutex still is, so an
        // observer that calls this store's members would deadlock.
        std::lock_guard<std::mutex> lock(g_observerMutex);
        observer = g_observer;
    }
    std::string error;
    if (!writeFileAtomically(_filePath, xml.data(), xml.size(), &error, observer)) {
        logPrint(LOG_ERROR, kTag, "cannot write the store: %s", error.c_str());
        return false;
    }
    // Reached only after a successful write; a failed one leaves the mark, so flush() or the
    // destructor tries again.
    _dirty = false;
    return true;
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_dirty) return true;
    return writeLocked();
}

// Turning this on does not write what is already pending; that waits for the next change, flush()
// or the destructor.
void UserDefault::setWriteThrough(bool on) {
    std::lock_guard<std::mutex> lock(_mutex);
    _writeThrough = on;
}

bool UserDefault::isWriteThrough() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _writeThrough;
}

// Takes no lock, as the callers hold _mutex and it is not recursive. A null key counts as absent,
// and `out` is left alone when nothing is found.
bool UserDefault::findText(const char* key, std::string& out) {
    if (!key) return false;
    auto it = _values.find(key);
    if (it == _values.end()) return false;
    out = it->second;
    return true;
}

bool UserDefault::isKeyPresent(const char* key) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string t;
    return findText(key, t);
}

// The match is exact: "TRUE" or "2" gives the default.
bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string t;
    if (!findText(key, t)) return defaultValue;
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0") return false;
    return defaultValue;
}

// Tries whole numbers first, then falls back to a double cut toward zero: "12.7" stops strtoll at
// the point and gives 12, "1e3" gives 1000. Bools stored as text read as 1 and 0.
int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string t;
    if (!findText(key, t)) return defaultValue;
    if (t == "true") return 1;
    if (t == "false") return 0;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (end != t.c_str() && *end == '\0') {
        // Text beyond even long long still clamps rightly, since strtoll then returns its own
        // largest or smallest value.
        if (v < INT_MIN) return INT_MIN;
        if (v > INT_MAX) return INT_MAX;
        return static_cast<int>(v);
    }
    double d;
    if (!parseDoubleText(t, d) || std::isnan(d)) return defaultValue;
    // Checked before the cast, because converting a double outside the int range is undefined;
    // infinities end up clamped here too.
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(d);
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string t;
    double d;
    if (!findText(key, t) || !parseDoubleText(t, d)) return defaultValue;
    return static_cast<float>(d);
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string t;
    double d;
    if (!findText(key, t) || !parseDoubleText(t, d)) return defaultValue;
    return d;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string t;
    return findText(key, t) ? t : defaultValue;
}

void UserDefault::setText(const char* key, std::string text) {
    if (!key) return;
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    // An unchanged value costs no write and leaves the dirty mark as it is.
    if (it != _values.end() && it->second == text) return;
    _values[key] = std::move(text);
    // The key has a value again, so a later merge must not count it as deleted.
    if (_unread) _deletedUnread.erase(key);
    _dirty = true;
    // The result is dropped: after a failure the change stays in memory and dirty.
    if (_writeThrough) writeLocked();
}

void UserDefault::setBoolForKey(const char* key, bool value) { setText(key, value ? "true" : "false"); }
void UserDefault::setIntegerForKey(const char* key, int value) { setText(key, std::to_string(value)); }
void UserDefault::setFloatForKey(const char* key, float value) { setText(key, shortestNumberText(value)); }
void UserDefault::setDoubleForKey(const char* key, double value) { setText(key, shortestNumberText(value)); }
void UserDefault::setStringForKey(const char* key, const std::string& value) { setText(key, value); }

void UserDefault::deleteValueForKey(const char* key) {
    if (!key) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (_unread) {
        // The unread file may hold the key: remember to drop it there too.
        _values.erase(key);
        // Already noted as deleted and not set since, so nothing has changed. The first deletion
        // counts as a change even if _values lacked the key.
        if (!_deletedUnread.insert(key).second) return;
    } else if (_values.erase(key) == 0) {
        return;
    }
    _dirty = true;
    if (_writeThrough) writeLocked();
}

} // namespace eng
