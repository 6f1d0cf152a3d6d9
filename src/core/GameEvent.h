#pragma once
// Records of the day's happenings, passed between the game progress and the
// town map: a GameEvent is one drawn mini-game event, a SceneEvent one small
// map happening (a delivery, a ship, a train). Plain data: no setter retains,
// releases or does anything but store. Main thread only.
#include <new>
#include <vector>

#include "core/GameNumber.h"
#include "engine/base/Ref.h"
#include "engine/math/Math.h"

namespace eng {
class Node;
}
class MapCharacter;
class YKSprite;

class GameEvent : public eng::Ref {
public:
    // A new autoreleased record (game number 0, empty model list, point (0, 0),
    // no model, no bound node, not preparing); null when out of memory.
    static GameEvent* create();
    ~GameEvent() override = default;

    virtual GameNumber getGameNumber() const { return _gameNumber; }
    virtual void setGameNumber(GameNumber v) { _gameNumber = v; }
    virtual int getAddCd() const { return _addCd; }
    virtual void setAddCd(int v) { _addCd = v; }
    virtual int getCurrentCd() const { return _currentCd; }
    virtual void setCurrentCd(int v) { _currentCd = v; }
    // A copy: changing it leaves the event's list alone.
    virtual std::vector<int> getModelList() const { return _modelList; }
    virtual void setModelList(const std::vector<int>& v) { _modelList = v; }
    virtual int getSelectId() const { return _selectId; }
    virtual void setSelectId(int v) { _selectId = v; }
    virtual int getSelectCounter() const { return _selectCounter; }
    virtual void setSelectCounter(int v) { _selectCounter = v; }
    virtual int getJobId() const { return _jobId; }
    virtual void setJobId(int v) { _jobId = v; }
    virtual MapCharacter* getModel() const { return _model; }
    virtual void setModel(MapCharacter* v) { _model = v; }
    virtual int getEventPlace() const { return _eventPlace; }
    virtual void setEventPlace(int v) { _eventPlace = v; }
    virtual eng::Vec2 getEventPoint() const { return _eventPoint; }
    virtual void setEventPoint(const eng::Vec2& v) { _eventPoint = v; }
    virtual eng::Node* getBingNode() const { return _bingNode; }
    virtual void setBingNode(eng::Node* v) { _bingNode = v; }
    virtual bool getIsPrepare() const { return _isPrepare; }
    virtual void setIsPrepare(bool v) { _isPrepare = v; }
    virtual YKSprite* getMiniMapTips() const { return _miniMapTips; }
    virtual void setMiniMapTips(YKSprite* v) { _miniMapTips = v; }

protected:
    GameEvent() = default;

private:
    GameNumber _gameNumber = kGameNumberNone;
    int _addCd = 0;
    int _currentCd = 0;
    std::vector<int> _modelList;
    int _selectId = 0;
    int _selectCounter = 0;
    int _jobId = 0;
    MapCharacter* _model = nullptr;  // held by the game progress
    int _eventPlace = 0;
    eng::Vec2 _eventPoint{0, 0};
    eng::Node* _bingNode = nullptr;  // not owned
    bool _isPrepare = false;
    YKSprite* _miniMapTips = nullptr;  // not owned
};

class SceneEvent : public eng::Ref {
public:
    // Kinds: 1 and 2 deliveries, 3 a ship, 4 a train.
    static SceneEvent* create();
    ~SceneEvent() override = default;

    virtual int getEventId() const { return _eventId; }
    virtual void setEventId(int v) { _eventId = v; }
    virtual bool getState() const { return _state; }
    virtual void setState(bool v) { _state = v; }
    virtual MapCharacter* getSenderModel() const { return _senderModel; }
    virtual void setSenderModel(MapCharacter* v) { _senderModel = v; }
    virtual MapCharacter* getReceiverModel() const { return _receiverModel; }
    virtual void setReceiverModel(MapCharacter* v) { _receiverModel = v; }
    virtual int getPlace() const { return _place; }
    virtual void setPlace(int v) { _place = v; }
    virtual YKSprite* getMiniMapTips() const { return _miniMapTips; }
    virtual void setMiniMapTips(YKSprite* v) { _miniMapTips = v; }

protected:
    SceneEvent() = default;

private:
    int _eventId = 0;
    bool _state = false;
    MapCharacter* _senderModel = nullptr;    // not owned
    MapCharacter* _receiverModel = nullptr;  // not owned
    int _place = 0;
    YKSprite* _miniMapTips = nullptr;  // not owned
};
