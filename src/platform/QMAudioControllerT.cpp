/*
 * Keeps one record per sound key and moves it through phases: play() chooses a file, fills the
 * record and either starts the effect or leaves it waiting, and tick() later starts waiting
 * records and stops timed ones. The records, the registered files and the last file choices belong
 * to the controller; the effects live behind YKUtils and are reached by file stem and audio id.
 * The template bodies stay in this source and are instantiated at its end.
 */
#include "platform/QMAudioControllerT.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTickKey = "QMAudioControllerT::tick";

// The file's stem: after the last "/" up to the last ".".
std::string stemOf(const std::string& file) { return YKUtils::getEffectKeyByFileName(file); }
}  // namespace

template <typename Row>
QMAudioControllerT<Row>::~QMAudioControllerT() {
    // The scheduled lambda holds this, so it has to leave the scheduler before the controller
    // goes.
    if (_tickScheduled) {
        eng::Director::getInstance()->getScheduler()->unschedule(kTickKey, this);
        _tickScheduled = false;
    }
    for (auto& entry : _records) delete entry.second;
    _records.clear();
    _registeredFiles.clear();
    _fileIndex.clear();
}

template <typename Row>
int QMAudioControllerT<Row>::play(const std::string& key) {
    // Checked before getRow() because the row is dereferenced straight away.
    if (!Row::hasSoundKey(key)) return -1;
    Row* row = Row::getRow(key);
    return play(key, row->maxPlayTime, row->delay, row->loop, row, row->volume);
}

template <typename Row>
int QMAudioControllerT<Row>::play(const std::string& key, float maxPlayTime, float delay, bool loop, Row* row,
                                  float volume) {
    // The first play starts the tick, which then runs until the destructor; stopAll() and
    // releaseAll() leave it scheduled.
    if (!_tickScheduled) {
        YKUtils::randomize();
        eng::Director::getInstance()->getScheduler()->schedule([this](float dt) { tick(dt); }, this, kTickInterval,
                                                               eng::Scheduler::REPEAT_FOREVER, 0.0f, false, kTickKey);
        _tickScheduled = true;
    }
    if (!row) {
        if (!Row::hasSoundKey(key)) return -1;
        row = Row::getRow(key);
    }

    // A blocker without a record is not busy. One that is only waiting for its delay does not
    // block either, unless the sound it started earlier still plays or is paused. A refusal comes
    // before this key's own record is touched, so what that key was doing goes on.
    if (!row->blockKeys.empty()) {
        std::vector<std::string> blockers;
        split(row->blockKeys, ",", blockers);
        for (const std::string& blocker : blockers) {
            auto it = _records.find(blocker);
            if (it == _records.end()) continue;
            const ConParam* other = it->second;
            if (other->phase == ConParam::TIMED || YKUtils::isEffectPlayingOrPaused(other->audioId)) return -1;
        }
    }

    // Has to come before getFreeConParam(): preloadOne() takes an existing record to mean that the
    // files are registered, and would skip them.
    preloadOne(key);
    const std::string file = getSoundFilePath(key, row);
    ConParam* record = getFreeConParam(key);
    // A delay wins over a maximum play time. With delay 0.5 and maxPlayTime 2 the record starts as
    // WAITING, and tick() makes it TIMED once the sound has started.
    int phase = ConParam::CREATED;
    if (delay > 0) phase = ConParam::WAITING;
    else if (maxPlayTime > 0) phase = ConParam::TIMED;
    record->phase = phase;
    record->effectKey = stemOf(file);
    record->loop = loop;
    record->maxPlayTime = maxPlayTime;
    record->delay = delay;
    record->volume = volume;

    switch (phase) {
        case ConParam::CREATED:
            record->audioId = YKUtils::playEffect(record->effectKey.c_str(), loop, volume);
            record->phase = ConParam::DONE;
            return record->audioId;
        case ConParam::TIMED:
            record->audioId = YKUtils::playEffect(record->effectKey.c_str(), loop, volume);
            return record->audioId;
        default:
            // Waiting: the tick starts it; until then the previous sound stands.
            return record->audioId;
    }
}

template <typename Row>
void QMAudioControllerT<Row>::playBackgroundMusic(const std::string& key, float volume) {
    if (!Row::hasSoundKey(key)) return;
    // Exactly -1 asks for the row's volume; other values are passed on as they are.
    if (volume == -1) volume = Row::getRow(key)->volume;
    const std::string file = getSoundFilePath(key, nullptr);
    YKUtils::playBackgroundMusic(file.c_str(), volume);
}

template <typename Row>
bool QMAudioControllerT<Row>::isPlaying(const std::string& key) {
    auto it = _records.find(key);
    if (it == _records.end()) return false;
    if (it->second->phase == ConParam::TIMED) return true;
    return YKUtils::isEffectPlaying(it->second->audioId);
}

template <typename Row>
void QMAudioControllerT<Row>::preload(const std::string& prefix) {
    std::vector<Row*> rows = Row::Lis(prefix);
    for (Row* row : rows) preloadOne(row->key);
}

template <typename Row>
void QMAudioControllerT<Row>::preloadOne(const std::string& key) {
    // The record doubles as the mark that this key was handled, which is why forgetAll() makes the
    // next play register the files again.
    if (_records.count(key)) return;
    getFreeConParam(key);
    Row* row = Row::getRow(key);
    if (!row) return;
    std::vector<std::string> files;
    split(row->files, ":", files);
    for (const std::string& file : files) {
        // Two keys may share a file; the set keeps it from being added a second time.
        if (_registeredFiles.count(file)) continue;
        YKUtils::addEffect(file.c_str());
        _registeredFiles.insert(file);
    }
}

// Besides choosing, this advances the stored index of the "Order" and "NoRepetitionRandom" modes,
// so a call made just to look at the path changes what plays next. split() gives at least one
// piece, so n is at least 1 and the final access is in range even for an empty file list.
template <typename Row>
std::string QMAudioControllerT<Row>::getSoundFilePath(const std::string& key, Row* row) {
    if (!row) row = Row::getRow(key);
    if (!row) return std::string();
    std::vector<std::string> files;
    split(row->files, ":", files);
    const int n = static_cast<int>(files.size());
    const int r = YKUtils::randomInt(n);  // drawn on every call, whatever the mode
    int chosen = r;
    auto index = _fileIndex.find(key);
    // Walks the list and wraps: three files give 0, 1, 2, 0 on successive calls.
    if (row->playMode == "Order") {
        if (index == _fileIndex.end()) {
            _fileIndex[key] = 0;
            chosen = 0;
        } else {
            int next = index->second + 1;
            if (next >= n) next = 0;
            index->second = next;
            chosen = next;
        }
    } else if (row->playMode == "NoRepetitionRandom") {
        if (index == _fileIndex.end()) {
            _fileIndex[key] = r;
            chosen = r;
        } else if (n < 2) {
            chosen = r;
        } else {
            // Draws among the files other than the last one: with n = 3 and a last index of 1,
            // others is {0, 2} and the draw picks a position in that list, not a file index.
            std::vector<int> others;
            for (int i = 0; i < n; ++i)
                if (i != index->second) others.push_back(i);
            chosen = others[static_cast<size_t>(YKUtils::randomInt(static_cast<int>(others.size())))];
            index->second = chosen;
        }
    }
    if (chosen < 0 || chosen >= n) chosen = 0;  // a stored index from a longer row
    return files[static_cast<size_t>(chosen)];
}

template <typename Row>
ConParam* QMAudioControllerT<Row>::getFreeConParam(const std::string& key) {
    auto it = _records.find(key);
    if (it != _records.end()) return it->second;
    ConParam* record = new ConParam();
    _records.emplace(key, record);
    return record;
}

template <typename Row>
const ConParam* QMAudioControllerT<Row>::findConParam(const std::string& key) const {
    auto it = _records.find(key);
    return it == _records.end() ? nullptr : it->second;
}

template <typename Row>
void QMAudioControllerT<Row>::split(const std::string& text, const std::string& separator,
                                    std::vector<std::string>& out) {
    // An empty separator would be found at pos again and again without moving on, so the text is
    // passed through whole.
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    size_t pos = 0;
    for (size_t found = text.find(separator, pos); found != std::string::npos; found = text.find(separator, pos)) {
        out.push_back(text.substr(pos, found - pos));
        pos = found + separator.size();
    }
    // The rest after the last separator: "a:b:" gives "a", "b" and an empty piece.
    out.push_back(text.substr(pos));
}

template <typename Row>
void QMAudioControllerT<Row>::tick(float dt) {
    for (auto& [key, record] : _records) {
        if (record->phase == ConParam::WAITING) {
            // Delays end on a tick, not between two: 0.25 at ticks of 0.1 goes 0.15, 0.05, -0.05,
            // so the sound starts on the third.
            record->delay -= dt;
            if (record->delay <= 0) {
                record->audioId = YKUtils::playEffect(record->effectKey.c_str(), record->loop, record->volume);
                // The maximum play time starts to count on the next tick, since this pass has
                // already taken the waiting branch.
                record->phase = record->maxPlayTime <= 0 ? ConParam::DONE : ConParam::TIMED;
            }
        } else if (record->phase == ConParam::TIMED) {
            record->maxPlayTime -= dt;
            if (record->maxPlayTime < 0) {
                YKUtils::stopEffect(record->audioId);
                record->phase = ConParam::DONE;
            }
        }
    }
}

template <typename Row>
void QMAudioControllerT<Row>::stop(const std::string& key) {
    auto it = _records.find(key);
    if (it == _records.end()) return;
    // DONE keeps tick() from starting or stopping the key later. For a waiting key, audioId still
    // names its previous sound, and that is what gets stopped.
    it->second->phase = ConParam::DONE;
    YKUtils::stopEffect(it->second->audioId);
}

template <typename Row>
void QMAudioControllerT<Row>::stopAll() {
    finishAll();
    YKUtils::stopAllEffect();
}

template <typename Row>
void QMAudioControllerT<Row>::releaseAll() {
    // The effects are stopped first, while their records and registry entries still exist.
    stopAll();
    forgetAll();
    YKUtils::clearAllEffect();
}

template <typename Row>
void QMAudioControllerT<Row>::finishAll() {
    // The audio ids stay in the records, so isPlaying() can still follow sounds that play on.
    for (auto& entry : _records) entry.second->phase = ConParam::DONE;
}

template <typename Row>
void QMAudioControllerT<Row>::forgetAll() {
    // The map holds plain pointers, so the records are deleted here before clear() drops them.
    for (auto& entry : _records) delete entry.second;
    _records.clear();
    _registeredFiles.clear();
    _fileIndex.clear();
}

template <typename Row>
std::vector<std::string> QMAudioControllerT<Row>::recordKeys() const {
    std::vector<std::string> keys;
    keys.reserve(_records.size());
    for (const auto& entry : _records) keys.push_back(entry.first);
    return keys;
}

// Matches the extern template in the header; a controller for another row type needs its own
// instantiation where these bodies are visible.
template class QMAudioControllerT<SoundTemplate>;
