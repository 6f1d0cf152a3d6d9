#pragma once
// Plays sounds by sound key ("Group:name") from a table of sound rows: picks
// one of the row's alternative files by its play mode, delays the start,
// stops a sound when its maximum play time has passed, and refuses a key while
// one of its blocking keys is busy. A tick every 0.1 s on the director's
// scheduler carries the delays and the maximum play times.
//
// Main thread only.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/SoundTemplate.h"
#include "engine/base/Ref.h"

// The play record of one key.
struct ConParam {
    enum Phase { CREATED = 0, WAITING = 1, TIMED = 2, DONE = 3 };

    int audioId = -1;          // the sound this record last started
    float maxPlayTime = 0;     // remaining time of the timed phase
    float delay = 0;           // remaining start delay
    std::string effectKey = "none";  // the chosen file's stem in the effect registry
    bool loop = true;
    int phase = CREATED;       // 3: started or stopped, left alone by the tick
    float volume = 1.0f;
};

template <typename Row>
class QMAudioControllerT : public eng::Ref {
public:
    static constexpr float kTickInterval = 0.1f;

    QMAudioControllerT() = default;
    ~QMAudioControllerT() override;
    QMAudioControllerT(const QMAudioControllerT&) = delete;
    QMAudioControllerT& operator=(const QMAudioControllerT&) = delete;

    // Plays the key with the values of its row; -1 when the key has no row or
    // one of its blocking keys is busy.
    int play(const std::string& key);
    // The full play; a null row takes the key's row.
    int play(const std::string& key, float maxPlayTime, float delay, bool loop, Row* row, float volume);

    // Plays a file of the key's row as the looped background music; a volume
    // of -1 takes the row's. A key without a row changes nothing.
    void playBackgroundMusic(const std::string& key, float volume);

    // True while the key is timed, or while the sound it last started plays.
    bool isPlaying(const std::string& key);

    // Registers the files of every key of a group ("Common").
    void preload(const std::string& prefix);
    // Registers the files of one key (each file once per controller).
    void preloadOne(const std::string& key);

    // Chooses the file to play next (a null row takes the key's row).
    std::string getSoundFilePath(const std::string& key, Row* row);

    // The key's record, made with the start values when there is none.
    ConParam* getFreeConParam(const std::string& key);

    // Appends the pieces of text between separators to out (an empty text
    // gives one empty piece, a trailing separator an empty last piece).
    static void split(const std::string& text, const std::string& separator, std::vector<std::string>& out);

    // The scheduled step: counts start delays and maximum play times down.
    void tick(float dt);

    // Stops one key: its waiting start never happens, its timed stop is dropped.
    void stop(const std::string& key);
    // Stops every key and every effect (the background music plays on).
    void stopAll();
    // Stops everything, forgets every record, empties the effect registry and
    // forgets the registered files and file choices.
    void releaseAll();
    // Puts every record in its finished phase: no waiting start happens and no
    // timed stop is pending. Nothing is stopped; what plays plays on.
    void finishAll();
    // Forgets every record, the registered files and the file choices; the
    // effect registry and what plays are left alone (the next preload or play
    // registers the key's files again).
    void forgetAll();

    // Inspection.
    const ConParam* findConParam(const std::string& key) const;
    const std::set<std::string>& registeredFiles() const { return _registeredFiles; }
    // The keys that have a record, in key order.
    std::vector<std::string> recordKeys() const;
    bool isTickScheduled() const { return _tickScheduled; }

private:
    std::map<std::string, ConParam*> _records;
    std::set<std::string> _registeredFiles;
    std::map<std::string, int> _fileIndex;
    bool _tickScheduled = false;
};

using QMAudioController = QMAudioControllerT<SoundTemplate>;

extern template class QMAudioControllerT<SoundTemplate>;
