/*
 * Keeps nearby players with their ranked scores, caches of other players' data, and exchanged
 * papers, all for the signed-in player. SetData rebuilds the ranked lists from a location reply,
 * with the player's own row taken from local scores. Lookups of unknown ids fill two queues;
 * Update sends each queue when no request of its kind is pending, and the reply handlers fill the
 * caches and run the registered callbacks. Papers live in a fixed ring of records that
 * LoadPaperRecord must fill before SavePaperRecord can write, because loading sets the file path.
 * Init drops unsaved papers, so save before calling it.
 */
#include "LBSFriendListData.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "AtomicFile.h"
#include "Debug.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameSave.h"
#include "PlayerData.h"
#include "StoreRequest.h"
#include "StringHelper.h"
#include "v3oFile.h"

namespace Lumora {

namespace {

constexpr size_t kPaperHomeSize = 1024;
constexpr const char* kPaperFolder = "/Documents";

template <size_t N>
std::string NearbyText(const char (&field)[N])
{
    // Wire fields may fill their whole array without a terminating zero, so the length is bounded
    // by N.
    return std::string(field, strnlen(field, N));
}

// Reads at most maxBytes of the file. False, with errno set by the failing
// call, when the file cannot be opened or read.
bool ReadPaperFile(const std::string& path, std::string& out, size_t maxBytes)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    // The buffer starts at the full limit and is cut to the bytes actually read, so a file longer
    // than maxBytes is simply read up to that limit.
    out.assign(maxBytes, '\0');
    const size_t read = std::fread(out.data(), 1, maxBytes, file.get());
    // A short read is normal at the end of the file; only the stream's error flag tells a real
    // failure apart.
    if (std::ferror(file.get()))
        return false;
    out.resize(read);
    return true;
}

} // namespace

// Called on a row already in the list. Higher scores come first, and among zero scores the higher
// lastScore does. On a full tie only the own row (null player) goes ahead; another player's row
// lands behind the equal ones.
bool LBSFriendListData::LBSScoreData::CompareOrder(const LBSScoreData& row) const
{
    if (score != 0) {
        if (score != row.score)
            return score < row.score;
    } else {
        if (row.score != 0)
            return true;
        if (lastScore != row.lastScore)
            return lastScore < row.lastScore;
    }
    return row.player == nullptr;
}

LBSFriendListData::LBSFriendListData() : m_pRecords(std::make_unique<std::array<PaperRecordData, MAX_RECORDS>>())
{
    m_uPlayerInfoRequestID = 0;
    m_uStrangerRequestID = 0;
    Init();
}

LBSFriendListData::~LBSFriendListData()
{
    // The service is given this object as the owner of its requests, so they are removed before
    // the handlers' target goes away. GetExisting can yield null, hence the test.
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
}

// Besides emptying the lists, this clears m_bLoaded, so the next LoadPaperRecord reads the file of
// whoever is signed in by then. The record array itself is not wiped: lookups stop at
// m_iRecordCount, which makes old entries unreachable.
void LBSFriendListData::Init()
{
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
    m_iPaperMaxSize = 1;
    m_iMaxNoResponse = 0;
    m_bChanged = false;
    m_bLoaded = false;
    m_strPaperPath.clear();
    m_iOldestRecord = 0;
    m_iRecordCount = 0;
    m_iSelfIndex[0] = m_iSelfIndex[1] = 0;
    m_uPlayerInfoRequestID = 0;
    m_uStrangerRequestID = 0;
    m_QuickScores.clear();
    m_EndlessScores.clear();
    m_Players.clear();
    m_PlayerInfoQueue.clear();
    m_StrangerQueue.clear();
    m_PlayerInfoCallbacks.clear();
    m_StrangerCallbacks.clear();
    m_PlayerInfos.clear();
}

// --- nearby lists ----------------------------------------------------------

bool LBSFriendListData::KeepsOwnRow(int genderFilter) const
{
    // With GENDER_ALL the own row is kept even when no player is signed in; OwnRow then yields a
    // row of zeros.
    return genderFilter == GENDER_ALL ||
           (PlayerData::self != nullptr && genderFilter == int(PlayerData::self->GetGender()));
}

LBSFriendListData::LBSScoreData LBSFriendListData::OwnRow(int mode) const
{
    LBSScoreData row;
    if (const PlayerData* player = PlayerData::self) {
        row.score = uint32_t(player->GetScoreByMode(mode));
        row.lastScore = uint32_t(player->GetScoreLastByMode(mode));
        row.bestScore = uint32_t(player->GetScoreBestByMode(mode));
    }
    return row;
}

void LBSFriendListData::InsertOrdered(std::vector<LBSScoreData>& list, const LBSScoreData& row)
{
    // The row goes before the first one that yields to it, or to the end. With 900 and 500 in the
    // list, a 700 passes 900 and stops at 500, giving 900, 700, 500. This relies on the list being
    // ordered already.
    auto at = std::find_if(list.begin(), list.end(), [&row](const LBSScoreData& r) { return r.CompareOrder(row); });
    list.insert(at, row);
}

// Builds one ranked list; mode is 1 for quick and 2 for endless. Expects m_Players to be filled
// and the list to be empty, since rows hold pointers into the former and are inserted into the
// latter.
void LBSFriendListData::FillMode(int mode, const CSProto::LBSPlayerScore* entries, size_t count, int genderFilter)
{
    std::vector<LBSScoreData>& list = Scores(mode);
    const std::string self = PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
    bool ownMet = false;
    for (size_t i = 0; i < count; ++i) {
        const CSProto::LBSPlayerScore& entry = entries[i];
        // bValue1 is an index into the reply's player array. One that points past the players
        // taken over is skipped, and the remaining entries are still used.
        if (entry.bValue1 >= m_Players.size()) {
            Debug::Assert(false, mode == 1 ? "LBSFriendListData::SetData invalid quick index"
                                           : "LBSFriendListData::SetData invalid endless index");
            continue;
        }
        const LBSPlayerData& player = m_Players[entry.bValue1];
        // The first entry carrying the own id is not copied: OwnRow supplies the local scores
        // instead, so the list agrees with what PlayerData holds. If the gender filter excludes
        // the player, the entry is dropped. An empty own id matches nobody.
        if (!ownMet && !self.empty() && player.id == self) {
            ownMet = true;
            if (KeepsOwnRow(genderFilter))
                InsertOrdered(list, OwnRow(mode));
            continue;
        }
        LBSScoreData row;
        row.score = entry.dwScore;
        row.lastScore = entry.dwValue3;
        row.bestScore = entry.dwValue4;
        row.player = &player;
        InsertOrdered(list, row);
    }
    // A reply that did not list the player still gets the own row, ranked among the others.
    if (!ownMet && KeepsOwnRow(genderFilter))
        InsertOrdered(list, OwnRow(mode));
    // The position can only be searched now, because every later insertion could have moved the
    // own row. Modes 1 and 2 map to indexes 0 and 1.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].player == nullptr || (!self.empty() && list[i].player->id == self)) {
            m_iSelfIndex[mode - 1] = int(i);
            break;
        }
    }
}

// With a reply, players are copied first and both score lists are built on top of them. Without
// one, lists that already have rows stay as they are and only an empty one receives the own row.
void LBSFriendListData::SetData(const CSProto::GetPlayerListByLocationRes* reply, int genderFilter)
{
    if (reply != nullptr) {
        m_QuickScores.clear();
        m_EndlessScores.clear();
        m_Players.clear();
        // The count comes from the wire, so it is capped at the array's real size; the score
        // counts below are treated the same way.
        const size_t players = std::min<size_t>(reply->bPlayerCount, std::size(reply->astPlayer));
        // Reserved so that the score rows' pointers stay valid.
        m_Players.reserve(players);
        for (size_t i = 0; i < players; ++i) {
            const CSProto::LBSPlayer& from = reply->astPlayer[i];
            LBSPlayerData player;
            player.gender = from.bGender;
            player.value1 = from.bValue1;
            player.value2 = from.wValue2;
            player.value3 = from.dwValue3;
            player.id = NearbyText(from.szPlayerID);
            player.name = NearbyText(from.szName);
            player.iconUrl = NearbyText(from.szIconUrl);
            m_Players.push_back(std::move(player));
        }
        FillMode(1, reply->astScore1, std::min<size_t>(reply->bScoreCount1, std::size(reply->astScore1)), genderFilter);
        FillMode(2, reply->astScore2, std::min<size_t>(reply->bScoreCount2, std::size(reply->astScore2)), genderFilter);
    } else if (KeepsOwnRow(genderFilter)) {
        for (int mode = 1; mode <= 2; ++mode) {
            if (!Scores(mode).empty())
                continue;
            Scores(mode).push_back(OwnRow(mode));
            m_iSelfIndex[mode - 1] = 0;
        }
    }
    // Runs after m_Players has its new content, because the trimming keeps the infos of players
    // who are nearby now.
    ClearPlayerInfo();
    Debug::Trace("[LBSFriendListData] players %zu, quick %zu, endless %zu", m_Players.size(), m_QuickScores.size(),
                 m_EndlessScores.size());
}

const std::vector<LBSFriendListData::LBSScoreData>* LBSFriendListData::ScoresOf(int mode) const
{
    // Unlike Scores, which treats everything but 1 as endless, this gives null for an unknown
    // mode, so the public getters answer 0 or null.
    return mode == 1 ? &m_QuickScores : mode == 2 ? &m_EndlessScores : nullptr;
}

int LBSFriendListData::GetCountByMode(int mode) const
{
    const std::vector<LBSScoreData>* list = ScoresOf(mode);
    return list != nullptr ? int(list->size()) : 0;
}

// The pointer refers into the list and holds only until the next SetData or Init.
const LBSFriendListData::LBSScoreData* LBSFriendListData::GetDataByIndex(int index, int mode) const
{
    const std::vector<LBSScoreData>* list = ScoresOf(mode);
    if (list == nullptr || index < 0 || size_t(index) >= list->size())
        return nullptr;
    return &(*list)[size_t(index)];
}

const LBSFriendListData::LBSScoreData* LBSFriendListData::GetDataByID(const std::string& id, int mode) const
{
    const std::vector<LBSScoreData>* list = ScoresOf(mode);
    if (list == nullptr)
        return nullptr;
    // The own row has no player to compare with and is passed over; GetSelfIndexByMode leads to it
    // instead.
    for (const LBSScoreData& row : *list)
        if (row.player != nullptr && row.player->id == id)
            return &row;
    return nullptr;
}

// Does nothing below PLAYER_INFO_TRIM entries. From there on, an info survives if its player is
// nearby or GameData finds the id in a paper, so the cache can stay above the limit when enough
// players qualify. Pointers obtained from GetPlayerInfoByID die with erased entries.
void LBSFriendListData::ClearPlayerInfo()
{
    if (m_PlayerInfos.size() < PLAYER_INFO_TRIM)
        return;
    const GameData* data = GameData::self;
    for (auto it = m_PlayerInfos.begin(); it != m_PlayerInfos.end();) {
        const std::string& id = it->first;
        const bool nearby =
            std::any_of(m_Players.begin(), m_Players.end(), [&id](const LBSPlayerData& p) { return p.id == id; });
        const bool inPaper = data != nullptr && data->FindPlayerInPaper(id);
        it = nearby || inPaper ? std::next(it) : m_PlayerInfos.erase(it);
    }
    Debug::Trace("LBSFriendListData::ClearPlayerInfo %d", int(m_PlayerInfos.size()));
}

// --- other players' data ---------------------------------------------------

void LBSFriendListData::Queue(std::vector<std::string>& queue, const std::string& id)
{
    // An id already waiting keeps its place. When ten are waiting, the one at the front is
    // dropped, so the latest ten distinct ids are those sent.
    if (std::find(queue.begin(), queue.end(), id) != queue.end())
        return;
    if (queue.size() >= size_t(MAX_STRANGER_COUNT))
        queue.erase(queue.begin());
    queue.push_back(id);
}

const LBSFriendListData::LBSPlayerInfo* LBSFriendListData::GetPlayerInfoByID(const std::string& id) const
{
    auto found = m_PlayerInfos.find(id);
    return found != m_PlayerInfos.end() ? &found->second : nullptr;
}

// Null means the data is not there yet: the id has been queued, Update will request it, and the
// registered callbacks report its arrival. Only the waiting queue is checked for duplicates, so
// asking again while the id's request is under way queues it once more.
const LBSFriendListData::LBSPlayerInfo* LBSFriendListData::AddPlayerInfoByID(const std::string& id)
{
    if (const LBSPlayerInfo* info = GetPlayerInfoByID(id))
        return info;
    Queue(m_PlayerInfoQueue, id);
    return nullptr;
}

const LBSFriendListData::StrangerData* LBSFriendListData::GetStrangerDataByID(const std::string& id) const
{
    auto found = m_Strangers.find(id);
    return found != m_Strangers.end() ? &found->second : nullptr;
}

// Works like AddPlayerInfoByID, with its own queue, request and callbacks. The stranger cache
// outlives Init.
const LBSFriendListData::StrangerData* LBSFriendListData::AddStrangerDataByID(const std::string& id)
{
    if (const StrangerData* stranger = GetStrangerDataByID(id))
        return stranger;
    Queue(m_StrangerQueue, id);
    return nullptr;
}

void LBSFriendListData::RegisterPlayerInfoCallback(void* object, InfoCallback callback)
{
    // One callback per object: registering again replaces the earlier one.
    m_PlayerInfoCallbacks[object] = std::move(callback);
}

void LBSFriendListData::UnregisterPlayerInfoCallback(void* object)
{
    m_PlayerInfoCallbacks.erase(object);
}

void LBSFriendListData::RegisterStrangerDataCallback(void* object, InfoCallback callback)
{
    m_StrangerCallbacks[object] = std::move(callback);
}

void LBSFriendListData::UnregisterStrangerDataCallback(void* object)
{
    m_StrangerCallbacks.erase(object);
}

// Sources are tried in order: nearby rows, friends, strangers, then the fallback. It never queues
// a request, so an unknown id stays unknown until AddStrangerDataByID asks for it.
std::string LBSFriendListData::GetPlayerNameByID(const std::string& id, const std::string& fallback) const
{
    const std::string self = PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
    for (const std::vector<LBSScoreData>* list : {&m_QuickScores, &m_EndlessScores}) {
        for (const LBSScoreData& row : *list) {
            if (row.player == nullptr) {
                // A row without a player stands for the signed-in player, whose name is held by
                // PlayerData.
                if (id == self && PlayerData::self != nullptr)
                    return PlayerData::self->GetPlayerName();
            } else if (row.player->id == id) {
                return row.player->name;
            }
        }
    }
    if (FriendListData::self != nullptr)
        if (const FriendListData::FriendInfo* info = FriendListData::self->GetFriendInfo(id))
            return info->base.name;
    if (const StrangerData* stranger = GetStrangerDataByID(id))
        return stranger->name;
    return fallback;
}

// A request id of zero means that none is pending. Ids asked for in the meantime collect in the
// queue and leave together once the reply or failure handler resets the id.
void LBSFriendListData::Update(float)
{
    if (m_uPlayerInfoRequestID == 0 && !m_PlayerInfoQueue.empty())
        SendQueue(CMD_PLAYER_INFO, m_PlayerInfoQueue, m_uPlayerInfoRequestID);
    if (m_uStrangerRequestID == 0 && !m_StrangerQueue.empty())
        SendQueue(CMD_STRANGER, m_StrangerQueue, m_uStrangerRequestID);
}

void LBSFriendListData::SendQueue(unsigned int cmd, std::vector<std::string>& queue, unsigned int& requestId)
{
    // Both requests share one layout: u16 0, u16 count, up to 10 ids.
    auto fill = [&queue](auto& request) {
        // The count is bounded by the request's array, and the value-initialised request leaves
        // unused id fields zero.
        request.wCount = uint16_t(std::min<size_t>(queue.size(), std::size(request.aszPlayerID)));
        for (size_t i = 0; i < request.wCount; ++i)
            CopyUtf8Field(request.aszPlayerID[i], sizeof(request.aszPlayerID[i]), queue[i]);
    };
    if (cmd == CMD_PLAYER_INFO) {
        CSProto::GetStrangerInfoReq request{};
        fill(request);
        requestId = SendStoreRequest(cmd, request, this, &LBSFriendListData::OnPlayerInfo,
                                     &LBSFriendListData::OnPlayerInfoFailed);
    } else {
        CSProto::GetStrangerReq request{};
        fill(request);
        requestId =
            SendStoreRequest(cmd, request, this, &LBSFriendListData::OnStranger, &LBSFriendListData::OnStrangerFailed);
    }
    // The ids were copied into the request, so the queue can start afresh. They are not put back
    // if the request fails.
    queue.clear();
}

void LBSFriendListData::CallBack(const std::map<void*, InfoCallback>& callbacks, const std::vector<std::string>& ids)
{
    // A copy: a callback may unregister itself.
    const std::map<void*, InfoCallback> calls = callbacks;
    for (const auto& entry : calls)
        if (entry.second)
            entry.second(entry.first, ids);
}

void LBSFriendListData::OnPlayerInfo(const CSProto::GetStrangerInfoRes& reply, unsigned int sequenceId)
{
    // A reply whose number is not the pending one, for example one from before Init, is ignored
    // and leaves the current request alone.
    if (sequenceId != m_uPlayerInfoRequestID)
        return;
    // Reset before the result is examined, so that an error reply also frees Update to send the
    // next batch. The callbacks do not run on an error.
    m_uPlayerInfoRequestID = 0;
    if (reply.nResult != 0)
        return;
    std::vector<std::string> ids;
    const size_t count = std::min<size_t>(reply.wCount, std::size(reply.astInfo));
    for (size_t i = 0; i < count; ++i) {
        const CSProto::FriendDynamicInfo& record = reply.astInfo[i];
        const std::string id = NearbyText(record.szPlayerID);
        // Creates the entry or refreshes an existing one in place, so pointers handed out earlier
        // stay valid and see the new values.
        LBSPlayerInfo& info = m_PlayerInfos[id];
        info.level = record.bValue1;
        info.quick = record.stQuickPlayInfo;
        info.endless = record.stEndlessInfo;
        info.value = record.dwValue3;
        ids.push_back(id);
    }
    CallBack(m_PlayerInfoCallbacks, ids);
}

// Only frees the request slot; the ids are requested again when somebody asks for them again.
void LBSFriendListData::OnPlayerInfoFailed(int, unsigned int sequenceId)
{
    if (sequenceId == m_uPlayerInfoRequestID)
        m_uPlayerInfoRequestID = 0;
}

void LBSFriendListData::OnStranger(const CSProto::GetStrangerRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uStrangerRequestID)
        return;
    m_uStrangerRequestID = 0;
    if (reply.nResult != 0)
        return;
    std::vector<std::string> ids;
    const size_t count = std::min<size_t>(reply.wCount, std::size(reply.astPlayer));
    for (size_t i = 0; i < count; ++i) {
        const CSProto::CltStaticPlayer& record = reply.astPlayer[i];
        StrangerData stranger;
        stranger.id = NearbyText(record.szPlayerID);
        stranger.name = NearbyText(record.szName);
        stranger.iconUrl = NearbyText(record.szIconUrl);
        ids.push_back(stranger.id);
        // std::move is only a cast here: the key is looked up from stranger.id before the
        // assignment takes the strings. The id was pushed to the list earlier for the same reason.
        m_Strangers[stranger.id] = std::move(stranger);
    }
    CallBack(m_StrangerCallbacks, ids);
}

void LBSFriendListData::OnStrangerFailed(int, unsigned int sequenceId)
{
    if (sequenceId == m_uStrangerRequestID)
        m_uStrangerRequestID = 0;
}

// --- papers ----------------------------------------------------------------

PaperRecordData* LBSFriendListData::GetPaperRecordByID(const std::string& id, bool create)
{
    std::array<PaperRecordData, MAX_RECORDS>& records = *m_pRecords;
    // A record stores at most ID_SIZE bytes of the id, so the search key is cut alike; a longer id
    // would otherwise never match its own record.
    const std::string key = id.substr(0, PaperRecordData::ID_SIZE);
    for (int i = 0; i < m_iRecordCount; ++i)
        if (records[size_t(i)].GetPlayerId() == key)
            return &records[size_t(i)];
    if (!create)
        return nullptr;
    PaperRecordData* record = nullptr;
    if (m_iRecordCount < MAX_RECORDS) {
        record = &records[size_t(m_iRecordCount++)];
    } else {
        // The oldest stored player's papers make room.
        record = &records[size_t(m_iOldestRecord)];
        // The next entry becomes the oldest, wrapping from 99 to 0.
        m_iOldestRecord = (m_iOldestRecord + 1) % MAX_RECORDS;
    }
    record->Init(id);
    return record;
}

PaperRecordData* LBSFriendListData::AddPaperRecord(const std::string& id, const std::string& text, uint64_t time,
                                                   bool self)
{
    PaperRecordData* record = GetPaperRecordByID(id, true);
    // A refused paper leaves the changed flag alone, but the player's record is still returned,
    // and it may be newly made and empty.
    if (record->AddPaper(text, time, self))
        m_bChanged = true;
    return record;
}

// An empty result means the home directory could not be determined; LoadPaperRecord then leaves
// the papers in memory only.
std::string LBSFriendListData::GeneratePaperRecordFileName() const
{
    char home[kPaperHomeSize];
    if (v3oGetUserDirectory(nullptr, home, sizeof(home)) != 0)
        return std::string();
    const std::string player = PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
    return std::string(home) + kPaperFolder + "/" + GameSave::SaveFileName(player) + PAPER_EXTENSION;
}

void LBSFriendListData::SavePaperRecord()
{
    if (!m_bChanged) {
        Debug::Trace("\n [LBSFriendListData] SaveFile/File no change save over \n");
        return;
    }
    m_bChanged = false;
    // The path is set only by a load that could read the file or found none, so a file that exists
    // but could not be read is not overwritten.
    if (m_strPaperPath.empty())
        return;
    std::string bytes;
    if (m_iRecordCount == 0) {
        // A single zero byte is less than one record, so it loads as no records.
        bytes.assign(1, '\0');
    } else {
        bytes.assign(size_t(m_iRecordCount) * PaperRecordData::RECORD_SIZE, '\0');
        auto* out = reinterpret_cast<unsigned char*>(bytes.data());
        // Oldest first: from the oldest index to the end, then the rest.
        for (int i = 0; i < m_iRecordCount; ++i) {
            // The oldest index leaves 0 only when the ring is full. With 100 records and oldest 3,
            // entries 3 to 99 are written first, then 0 to 2. A later load can therefore start
            // with oldest 0.
            const int index = (m_iOldestRecord + i) % m_iRecordCount;
            (*m_pRecords)[size_t(index)].Encode(out + size_t(i) * PaperRecordData::RECORD_SIZE);
        }
    }
    if (!AtomicFile::Write(m_strPaperPath, bytes))
        Debug::Trace("[LBSFriendListData] cannot write %s", m_strPaperPath.c_str());
}

void LBSFriendListData::LoadPaperRecord()
{
    // Loads once until Init resets the flag, so repeated calls do not discard papers added since.
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    m_bChanged = false;
    m_iOldestRecord = 0;
    m_iRecordCount = 0;
    m_strPaperPath.clear();
    const std::string path = GeneratePaperRecordFileName();
    if (path.empty())
        return;
    // Reading stops at what MAX_RECORDS records occupy, which keeps the decoding loop inside the
    // array.
    const size_t maxBytes = size_t(MAX_RECORDS) * PaperRecordData::RECORD_SIZE;
    std::string bytes;
    if (!ReadPaperFile(path, bytes, maxBytes)) {
        // A missing file is the normal first start; bytes is then still empty and zero records
        // follow.
        if (errno != ENOENT) {
            // Neither read nor written: the papers live in memory only.
            Debug::Trace("[LBSFriendListData] cannot read %s", path.c_str());
            return;
        }
        Debug::Trace("First time! Create file");
        const std::string folder = path.substr(0, path.rfind('/'));
        v3oCreateDirectories(folder.c_str());
        if (!AtomicFile::Write(path, std::string()))
            Debug::Trace("[LBSFriendListData] cannot create %s", path.c_str());
    }
    m_strPaperPath = path;
    // The division drops an incomplete record at the end of the file.
    const size_t count = bytes.size() / PaperRecordData::RECORD_SIZE;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < count; ++i)
        (*m_pRecords)[i] = PaperRecordData::Decode(in + i * PaperRecordData::RECORD_SIZE);
    m_iRecordCount = int(count);
    Debug::Trace("[LBSFriendListData] paper records %d", m_iRecordCount);
}

void LBSFriendListData::ClearPaperRecord()
{
    m_iOldestRecord = 0;
    m_iRecordCount = 0;
    // Set by hand, because SavePaperRecord returns early without it and the old papers would
    // remain in the file.
    m_bChanged = true;
    SavePaperRecord();
}

} // namespace Lumora
