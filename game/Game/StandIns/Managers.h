#pragma once

#include <string>

#include "Singleton.h"

// Stand-ins of the managers of other work, each with exactly the calls the
// listener, the loader and the game flow make, until the real ones land.

namespace Lumora {

class ConfigCenter : public Vezaz::Singleton<ConfigCenter>
{
public:
    virtual ~ConfigCenter() = default;
    void Init() { initialised = true; }
    bool initialised = false;
};

class FriendListData : public Vezaz::Singleton<FriendListData>
{
public:
    virtual ~FriendListData() = default;
    void Update(float) { ++updates; }
    int updates = 0;
};

class FocusListData : public Vezaz::Singleton<FocusListData>
{
public:
    virtual ~FocusListData() = default;
    void SetNeedUpdate(bool need) { needUpdate = need; }
    bool needUpdate = false;
};

class LBSFriendListData : public Vezaz::Singleton<LBSFriendListData>
{
public:
    virtual ~LBSFriendListData() = default;
    void Update(float) { ++updates; }
    int updates = 0;
};

class IAPProductData : public Vezaz::Singleton<IAPProductData>
{
public:
    virtual ~IAPProductData() = default;
};

class ActivityListData : public Vezaz::Singleton<ActivityListData>
{
public:
    virtual ~ActivityListData() = default;
    void Update(float) { ++updates; }
    int updates = 0;
};

class MessageBoxUI
{
public:
    static void InitMessageBox() { ++inits; }
    static inline int inits = 0;
};

class LogReporter : public Vezaz::Singleton<LogReporter>
{
public:
    virtual ~LogReporter() = default;
};

class TutorialManager : public Vezaz::Singleton<TutorialManager>
{
public:
    virtual ~TutorialManager() = default;
};

class AchieveManager : public Vezaz::Singleton<AchieveManager>
{
public:
    virtual ~AchieveManager() = default;
};

class NoticeManager : public Vezaz::Singleton<NoticeManager>
{
public:
    virtual ~NoticeManager() = default;
};

class RateManager : public Vezaz::Singleton<RateManager>
{
public:
    virtual ~RateManager() = default;
};

} // namespace Lumora

class UserImageMgr : public Vezaz::Singleton<UserImageMgr>
{
public:
    virtual ~UserImageMgr() = default;
    void Init(const std::string& folder) { this->folder = folder; }
    void Update() { ++updates; }
    std::string folder;
    int updates = 0;
};
