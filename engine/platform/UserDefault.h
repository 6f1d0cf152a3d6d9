#pragma once
// The key-value store: small values kept across runs in one XML file,
// "UserDefault.xml" in the writable folder (or in the folder given to setStorePath).
//
// File format:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <userDefaultRoot>
//     <entry key="isFirstDay">true</entry>
//     ...
//   </userDefaultRoot>
// Keys are any text (they are attributes, so no key is refused by XML); values
// are stored as text and converted on reading.
//
// Writing. By default every setter and deleteValueForKey that changes the store
// writes the whole file at once ("write-through"), so a value set without an
// explicit flush() still survives the process being killed. setWriteThrough(false)
// defers writing: setters then only mark the store dirty, and flush() (or
// destroyInstance()) writes. flush() on a clean store writes nothing.
// Every write is crash-safe: the file goes to a temporary file, is synced and is
// renamed over the old one, so a crash mid-write leaves the previous complete file.
//
// Reading. The file's place is fixed and the file read once, when the instance
// is made (so set the writable folder before the first getInstance()). A file that cannot
// be parsed is moved aside to "UserDefault.xml.corrupt" (replacing an older one),
// a line is logged and the store starts empty; temporary files left by a cut-short
// write are removed. A file that is there but cannot be read (permissions, an
// I/O error, no file descriptor left) is not known to be broken, so it is kept
// and nothing is written over it: the store starts empty in memory, every write
// first reads the file again, and once that works the values set or deleted
// meanwhile are applied over the file's and the whole is written. Until then
// writes fail (flush() gives false) and the changes stay pending.
//
// Conversions: a bool reads "true"/"1" as true and "false"/"0" as false; numbers
// are parsed from the text (an int is clamped to the int range); a present value
// that does not parse as the asked type gives the default.
//
// Threads: every member is guarded by one mutex; getInstance() is thread-safe.
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/platform/AtomicFile.h"

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Writes pending changes and drops the instance; the next getInstance() reads the file again.
    static void destroyInstance();
    // Chooses the folder of the store file for the next instance (destroying the
    // current one first). An empty folder goes back to the writable folder.
    static void setStorePath(const std::string& folder);
    static const char* fileName() { return "UserDefault.xml"; }

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0.0f);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");
    bool isKeyPresent(const char* key);

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);
    void deleteValueForKey(const char* key);

    // Writes the store when it has unwritten changes. False when the write failed
    // (the changes stay pending and the next flush tries again).
    bool flush();

    void setWriteThrough(bool on);
    bool isWriteThrough();

    // The full path of the store file.
    std::string getFilePath();

    // Tests only: observes the stages of each store write (see AtomicFile.h).
    static void setWriteObserverForTesting(AtomicWriteObserver observer);
    // Tests only: while `error` is not 0, reading the store file fails with that
    // errno value, as an I/O error would.
    static void setReadFailureForTesting(int error);

private:
    explicit UserDefault(std::string filePath);
    ~UserDefault();

    enum class ReadResult { Missing, Read, Corrupt, Unreadable };
    void load();
    // Reads the file into `out` (a corrupt file is moved aside); the reason in
    // `error` when it cannot be read.
    ReadResult readStoreFile(std::map<std::string, std::string>& out, std::string* error);
    bool readAgainLocked();                             // _mutex held
    void setText(const char* key, std::string text);
    bool findText(const char* key, std::string& out);  // _mutex held
    bool writeLocked();                                 // _mutex held
    std::string serialize() const;                      // _mutex held

    std::mutex _mutex;
    std::string _filePath;
    std::map<std::string, std::string> _values;
    bool _dirty = false;
    bool _writeThrough = true;
    // The file is there but could not be read: _values holds only what was set
    // since, and _deletedUnread what was deleted since.
    bool _unread = false;
    std::set<std::string> _deletedUnread;
};

} // namespace eng
