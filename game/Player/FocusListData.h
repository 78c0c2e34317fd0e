#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Singleton.h"
#include "gs_client_proto.h"

namespace Lumora {

struct FriendPageResult;

// The player's followed group per mode (ids in ranking order) and the edit
// in which the player picks friends to add or remove. The server keeps the
// group: request 206 in its followed-list form asks for it, request 225
// changes it. The group's minimum and maximum sizes come from the login
// feed.
class FocusListData : public Vezaz::Singleton<FocusListData>
{
public:
    static constexpr unsigned int CMD_SET_FOCUS = 225;
    static constexpr int FOCUS_PAGE_SIZE = 50;
    static constexpr int MAX_CHANGES = 50;
    // Follow states of the followed-list reply.
    static constexpr uint8_t FOLLOW_EXISTS = 1;
    static constexpr uint8_t FOLLOW_DISMISSED = 2;
    // The mode of a single add from the information page.
    static constexpr int MODE_SINGLE_ADD = 3;
    enum EditState
    {
        EDIT_KEPT = 0,
        EDIT_ADDED = 1,
        EDIT_REMOVED = 2,
    };

    FocusListData();
    virtual ~FocusListData();

    // Every flag, list and request back to the start (logout): the next
    // player never sees this one's group.
    void Reset();

    void RequestFocusList(int mode);
    void SetFocusData(const CSProto::GetRankListRes& reply);

    // 0 when the view or editor opened at once, 1 while waiting for data.
    int EnterFocus(int mode);
    void EnterFocusEdit(int mode);
    void InitEditFocusList(int mode);
    void LeaveEdit();
    // 1 when a change went out, 0 when there was nothing to send.
    int FinishEditFocusList();

    bool AddEditFocusDataToList(const std::string& id);
    void DelEditFocusDataFromList(const std::string& id);
    bool IsInEditFocusList(const std::string& id) const;
    int GetEditListNum() const { return int(m_EditList.size()); }
    std::string GetEditDataByIndex(int index) const;
    int GetSelectedNum() const { return m_iSelectedCount; }
    bool IsSyncFriendListData() const { return m_bFriendDataSynced; }

    // 1 sent, 0 a page is pending, -1 the last page was reached.
    int ReqNextPage();
    void GenerateList(const FriendPageResult& result);

    // 1 sent, 0 refused while a change is outstanding.
    int ReqAddFocusData(const std::string& id);

    bool IsFocusListExist() const { return m_bFocusListExists; }
    void SetNeedUpdate(bool need);
    int GetFocusDataMaxNum() const { return m_iMaxNum; }
    void SetFocusDataMaxNum(int max) { m_iMaxNum = max; }
    int GetFocusDataMinNum() const { return m_iMinNum; }
    void SetFocusDataMinNum(int min) { m_iMinNum = min; }

    void AddQuick(const std::string& id) { AddOrdered(1, id); }
    void DelQuick(const std::string& id);
    // Whether a new row goes before a listed row e.
    static bool CompareOrder(int32_t eScore, int32_t newScore, int32_t eLastScore, int32_t newLastScore,
                             const std::string& newId);

    // Inspection.
    const std::vector<std::string>& GetFocusIds(int mode) const { return mode == 1 ? m_QuickIds : m_EndlessIds; }
    int GetFollowedCount() const { return m_iFollowedCount; }
    const std::map<std::string, int>& GetEditSet() const { return m_EditSet; }
    unsigned int GetChangeRequestID() const { return m_uChangeRequestID; }

private:
    std::vector<std::string>& Ids(int mode) { return mode == 1 ? m_QuickIds : m_EndlessIds; }
    void AddOrdered(int mode, const std::string& id);
    void DelFocusFlag(int mode);
    bool NeedsLoad(int mode) const;
    void OnFocusList(int mode, const CSProto::GetRankListRes& reply, unsigned int sequenceId);
    void OnQuickList(const CSProto::GetRankListRes& reply, unsigned int sequenceId);
    void OnEndlessList(const CSProto::GetRankListRes& reply, unsigned int sequenceId);
    void OnQuickListFailed(int code, unsigned int sequenceId);
    void OnEndlessListFailed(int code, unsigned int sequenceId);
    unsigned int SendChange(const std::vector<std::string>& added, const std::vector<std::string>& removed);
    void OnChange(const CSProto::SetFocusGroupMemberRes& reply, unsigned int sequenceId);
    void OnChangeFailed(int code, unsigned int sequenceId);
    void FinishEditFailed();
    void FocusListFailed(int mode, unsigned int sequenceId);

    bool m_bFocusListExists;
    bool m_bInitEditPending;
    bool m_bEnterFocusPending;
    bool m_bFinishEditPending;
    bool m_bAddFromInformation;
    bool m_bNeedUpdate[2];
    bool m_bNotLoaded[2];
    bool m_bFocusDataReceived;
    bool m_bFriendDataSynced;
    bool m_bFocusListReceived;
    int m_iMode;
    unsigned int m_uChangeRequestID;
    unsigned int m_uListRequestID[2];
    int m_iMinNum;
    int m_iMaxNum;
    int m_iFollowedCount;
    int m_iSelectedCount;
    int m_iEditPage;
    int m_iEditPagePending;
    std::vector<std::string> m_QuickIds;
    std::vector<std::string> m_EndlessIds;
    std::map<std::string, int> m_EditSet;
    std::vector<std::string> m_EditList;
};

} // namespace Lumora
