/*
 * Describes message bodies as plain fixed-size structs for mail, notices, location, sharing and
 * activities. A struct lists its members once, in fields(), and packing and unpacking both walk
 * that list, so the order of calls there is the wire order and a change reaches both directions. A
 * number is sent at its own width, a string as a 4-byte length that includes the terminator,
 * followed by its bytes. An array's count has to be visited before the array, because the reader
 * needs its value to know how many elements follow. Members behind since() belong to newer
 * protocol versions and read as zero from older ones.
 */
#pragma once

#include "MessageDefs.h"

// Mails and papers (115, 166 to 175, 188/189), notices (184 to 187), the
// location service (176 to 181), sharing (146/147, 198 to 203) and
// activities (196/197).
namespace CSProto {

// A value of MailEntry::bMailType; a paper uses the same entry layout as other mail, so this byte
// is what tells the two apart.
constexpr uint8_t kMailTypePaper = 3;

// One attachment of a MailEntry. It takes 4 bytes on the wire: 1 + 1 + 2.
struct AttachmentInfo
{
    uint8_t bType;
    uint8_t bValue;
    uint16_t wCount;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bType);
        v.num(bValue);
        v.num(wCount);
    }
};

// Notification 115 and an element of the mail list.
struct MailEntry
{
    uint64_t ullMailID;
    // The capacity counts the terminator, so at most 63 bytes of text fit. An empty string still
    // takes 5 bytes on the wire, a length of 1 and the terminator, because the reader rejects a
    // length of 0.
    char szSenderID[64];
    char szSenderName[64];
    char szSenderIconUrl[512];
    uint64_t ullTime;
    uint8_t bMailType; // kMailTypePaper for a paper
    uint8_t bHasRead;
    uint8_t bValue2;
    uint8_t bValue3;
    uint8_t bValue4;
    // Must stay within the 10 elements of astAttach, although the byte itself can hold 255; the
    // count is checked against the array's capacity.
    uint8_t bAttachCount;
    AttachmentInfo astAttach[10];
    char szText3[64];
    char szContent[280];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(ullMailID);
        v.str(szSenderID);
        v.str(szSenderName);
        v.str(szSenderIconUrl);
        v.num(ullTime);
        v.num(bMailType);
        v.num(bHasRead);
        v.num(bValue2);
        v.num(bValue3);
        v.num(bValue4);
        v.num(bAttachCount);
        v.list(astAttach, bAttachCount);
        v.str(szText3);
        v.str(szContent);
    }
};

// Request 166.
struct SendMailReq
{
    char szSenderID[64];
    char szSenderName[64];
    char szSenderIconUrl[512];
    char szReceiverID[64];
    // Has the same capacity as MailEntry::szContent, so a text that fits the request also fits the
    // mail in the list. Keep the two equal. The limit is 279 bytes, which is fewer characters in a
    // multi-byte encoding.
    char szContent[280];
    uint8_t bValue1;
    uint8_t bValue2;
    uint8_t bValue3;
    uint8_t bValue4;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szSenderID);
        v.str(szSenderName);
        v.str(szSenderIconUrl);
        v.str(szReceiverID);
        v.str(szContent);
        v.num(bValue1);
        v.num(bValue2);
        v.num(bValue3);
        v.num(bValue4);
    }
};

// Reply 167.
struct SendMailRes
{
    uint16_t nResult;
    char szReceiverID[64];
    // Present from protocol version 8. A result read at an older version has 0 here, so 0 does not
    // identify a mail.
    uint64_t ullMailID;
    CSPROTO_STRUCT(8)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.str(szReceiverID);
        // The version test belongs to the field and not to the struct: below version 8 the body
        // ends after szReceiverID. Without since() the reader would look for 8 bytes that an older
        // peer does not send.
        v.since(8).num(ullMailID);
    }
};

// Reply 169.
struct GetMailListRes
{
    uint16_t nResult;
    uint16_t wCount;
    // Makes this a large host object: a MailEntry is 1048 bytes, so with 8-byte alignment the
    // struct takes 8 + 50 * 1048 = 52408 bytes. Consider that before placing one on a small stack.
    MailEntry astMail[50];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wCount);
        v.list(astMail, wCount);
    }
};

// Request 170.
struct RemoveMailReq
{
    uint16_t wCount;
    // Has the capacity of GetMailListRes::astMail, so one request can name all the mails of a full
    // list.
    uint64_t aullMailID[50];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wCount);
        v.list(aullMailID, wCount);
    }
};

// Reply 171.
struct RemoveMailRes
{
    uint16_t nResult;
    uint16_t wCount;
    // Travels with its own count, so the layout lets the reply name fewer mails than the request
    // did. Go by these ids and not by those of the request.
    uint64_t aullMailID[50];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wCount);
        v.list(aullMailID, wCount);
    }
};

// Reply 189.
struct RemoveMailByTypeRes
{
    uint16_t nResult;
    uint8_t bMailType;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(bMailType);
    }
};

// Request 172.
struct SetMailFlagReq
{
    uint64_t ullMailID;
    uint8_t bFlag;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(ullMailID);
        v.num(bFlag);
    }
};

// Reply 173.
struct SetMailFlagRes
{
    uint16_t nResult;
    uint64_t ullMailID;
    uint8_t bFlag;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(ullMailID);
        v.num(bFlag);
    }
};

// Request 174.
struct RecvMailAttachReq
{
    uint64_t ullMailID;
    uint8_t bValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(ullMailID);
        v.num(bValue);
    }
};

// Reply 175.
struct RecvMailAttachRes
{
    uint16_t nResult;
    uint8_t bValue1;
    uint8_t bValue2;
    uint64_t ullMailID;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(bValue1);
        v.num(bValue2);
        v.num(ullMailID);
    }
};

// One notice, of which a GetNoticeListRes holds up to 10. The layout is the same for rolling and
// pop-up notices and for text and pictures, so all four strings are sent whichever kind it is.
struct NoticeEntry
{
    uint64_t ullNoticeID;
    uint8_t bNoticeType; // 0 rolling, any other value pop-up
    uint8_t bValue2;
    uint8_t bValue3;   // 0 text, 1 picture
    uint8_t bPriority; // highest first
    uint8_t bValue5;
    uint32_t dwValue6; // seconds between passes
    uint32_t dwValue7; // passes still to come
    char szText1[64];
    char szContent[400];
    char szPicUrl[128];
    char szText4[64];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(ullNoticeID);
        v.num(bNoticeType);
        v.num(bValue2);
        v.num(bValue3);
        v.num(bPriority);
        v.num(bValue5);
        v.num(dwValue6);
        v.num(dwValue7);
        v.str(szText1);
        v.str(szContent);
        v.str(szPicUrl);
        v.str(szText4);
    }
};

// Request 184.
struct GetNoticeListReq
{
    uint16_t wReason; // GetNoticeReason
    uint16_t wLevel;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wReason);
        v.num(wLevel);
    }
};

// Reply 185.
struct GetNoticeListRes
{
    uint16_t nResult;
    uint16_t wCount;
    NoticeEntry astNotice[10];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wCount);
        v.list(astNotice, wCount);
    }
};

// Reply 187.
struct SetNoticeStatusRes
{
    uint64_t ullNoticeID;
    uint16_t nResult;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        // The id goes before the result here, the reverse of SetMailFlagRes. The wire order is 8
        // bytes and then 2, and swapping the calls would make a peer misread both.
        v.num(ullNoticeID);
        v.num(nResult);
    }
};

struct LBSCell
{
    uint32_t dwValue1;
    uint32_t dwValue2;
    uint32_t dwValue3;
    uint32_t dwValue4;
    uint32_t dwValue5;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(dwValue1);
        v.num(dwValue2);
        v.num(dwValue3);
        v.num(dwValue4);
        v.num(dwValue5);
    }
};

struct LBSWifi
{
    char szName[64];
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szName);
        v.num(dwValue);
    }
};

// Request 176; request 180 has the same layout.
struct ReportScoreAndLocationReq
{
    uint8_t bValue1;
    uint8_t bValue2;
    // Both counts precede both arrays. The Wi-Fi elements start directly after the last cell, so
    // with 2 cells they follow 2 * 20 = 40 bytes of cell data.
    uint8_t bCellCount;
    uint8_t bWifiCount;
    uint64_t ullValue1;
    uint64_t ullValue2;
    LBSCell astCell[20];
    LBSWifi astWifi[20];
    // GetPlayerListByLocationReq inherits these members, and they work on this base struct. A
    // field added only to the derived struct would be neither zeroed nor sent.
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue1);
        v.num(bValue2);
        v.num(bCellCount);
        v.num(bWifiCount);
        v.num(ullValue1);
        v.num(ullValue2);
        v.list(astCell, bCellCount);
        v.list(astWifi, bWifiCount);
    }
};

// Request 180.
struct GetPlayerListByLocationReq : ReportScoreAndLocationReq
{
};

struct LBSPlayer
{
    char szPlayerID[64];
    char szName[64];
    char szIconUrl[512];
    uint8_t bGender;
    uint8_t bValue1;
    uint16_t wValue2;
    uint32_t dwValue3;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.str(szName);
        v.str(szIconUrl);
        v.num(bGender);
        v.num(bValue1);
        v.num(wValue2);
        v.num(dwValue3);
    }
};

// The wire size depends on the version: 10 bytes up to version 8 and 18 from version 9. A full
// array of 50 therefore takes 500 or 900 bytes, so the version has to be right before the elements
// are read.
struct LBSPlayerScore
{
    uint8_t bValue1;
    uint8_t bValue2;
    uint32_t dwScore;
    uint32_t dwValue3;
    uint32_t dwValue4;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue1);
        v.num(bValue2);
        v.num(dwScore);
        v.since(9).num(dwValue3);
        v.since(9).num(dwValue4);
    }
};

// Reply 181.
struct GetPlayerListByLocationRes
{
    uint8_t bPlayerCount;
    uint8_t bScoreCount1;
    uint8_t bScoreCount2;
    uint8_t bValue;
    LBSPlayer astPlayer[100];
    LBSPlayerScore astScore1[50];
    LBSPlayerScore astScore2[50];
    // No field here has a since() of its own; the 9 comes from the LBSPlayerScore elements, whose
    // last two fields start at that version.
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(bPlayerCount);
        v.num(bScoreCount1);
        v.num(bScoreCount2);
        v.num(bValue);
        v.list(astPlayer, bPlayerCount);
        v.list(astScore1, bScoreCount1);
        v.list(astScore2, bScoreCount2);
    }
};

// Request 146.
struct ArborShareReq
{
    uint16_t wValue;
    char szText[512];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wValue);
        v.str(szText);
    }
};

// Request 200.
struct P2PShareReq
{
    char szText1[64];
    char szPlayerID[64];
    uint32_t dwValue;
    char szText2[512];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szText1);
        v.str(szPlayerID);
        v.num(dwValue);
        v.str(szText2);
    }
};

struct GSShareStatus
{
    char szPlayerID[64];
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.num(dwValue);
    }
};

struct GSShareStatusList
{
    // A signed 4-byte count, unlike the 1- and 2-byte counts of the other lists here, and it takes
    // all 4 bytes on the wire. The limit is still the 50 elements of astStatus.
    int32_t iCount;
    GSShareStatus astStatus[50];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iCount);
        v.list(astStatus, iCount);
    }
};

// Reply 199.
struct GetShareStatusRes
{
    int32_t iResult;
    uint32_t dwValue;
    GSShareStatusList stList;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        v.num(dwValue);
        v.sub(stList);
    }
};

// Request 202.
struct ReportShareLogReq
{
    uint8_t bMode; // CSSHARE_LOG_MODE
    uint8_t bType; // CSSHARE_LOG_TYPE
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bMode);
        v.num(bType);
    }
};

// Request 196.
struct GetActivityListReq
{
    uint8_t bValue;
    uint16_t wLevel;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue);
        v.num(wLevel);
    }
};

// An activity's extra data, chosen by ActivityEntry::bType.
union ActivitySpecial {
    uint8_t bValue; // types 0 and 3
    // Must name the same values as the test in fields(). A new member needs its selector in both
    // places.
    static constexpr uint64_t kSelectors[] = {0, 3};
    CSPROTO_UNION(1)
    template <class V>
    void fields(V& v, uint64_t selector)
    {
        // Any other selector visits nothing, so the union then adds no bytes to the message.
        if (selector == 0 || selector == 3)
            v.num(bValue);
    }
};

struct ActivityEntry
{
    // The year has the highest weight, so comparing two of these numbers gives calendar order.
    // Their difference is not a number of days.
    uint32_t dwBeginDate; // year*10000 + month*100 + day
    uint32_t dwEndDate;
    // 18:05 is sent as 18 * 100 + 5 = 1805. Comparing works as it stands, but 959 and 1000 are one
    // minute apart and not 41.
    uint16_t wBeginTime; // hour*100 + minute
    uint16_t wEndTime;
    uint8_t bType;
    ActivitySpecial stSpecial;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(dwBeginDate);
        v.num(dwEndDate);
        v.num(wBeginTime);
        v.num(wEndTime);
        v.num(bType);
        // bType has to be visited before this line, since its value chooses the union member. With
        // type 3 the entry takes 14 bytes, with type 1 only 13.
        v.pick(bType, stSpecial);
    }
};

// Reply 197.
struct GetActivityListRes
{
    uint64_t ullServerTime;
    uint16_t wValue;
    uint8_t bCount;
    uint8_t bValue;
    ActivityEntry astActivity[10];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(ullServerTime);
        v.num(wValue);
        v.num(bCount);
        v.num(bValue);
        v.list(astActivity, bCount);
    }
};

using ArborShareRes = IntBody<uint32_t, 147>;
using GetMailListReq = IntBody<uint64_t, 168>; // the value is 0
using ReportScoreAndLocationRes = IntBody<uint16_t, 177>;
using ClearLocationRes = IntBody<uint16_t, 179>;
using SetNoticeStatusReq = IntBody<uint64_t, 186>; // the notice id
using RemoveMailByTypeReq = IntBody<uint8_t, 188>; // the mail kind
using GetShareStatusReq = IntBody<uint32_t, 198>;  // the value is 0
using P2PShareRes = IntBody<uint32_t, 201>;
using ReportShareLogRes = IntBody<uint32_t, 203>;

} // namespace CSProto
