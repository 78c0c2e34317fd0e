/*
 * Gives the shop and payment messages their layout through one fields() template per struct, whose
 * call order is the order of the values in the message. Lists and texts live in fixed arrays
 * inside the structs, so nothing here allocates or needs releasing. A request and its reply share
 * no state; a caller has to match them up itself.
 */
#pragma once

#include "LoginMessages.h"

// The shop lists (164/165), buying with the premium currency (160/161), the
// balance (192/193) and the store receipt check (194/195).
namespace CSProto {

struct DiamondExchangeInfo
{
    uint16_t wItemID;
    uint16_t wValue;
    uint32_t dwPrice;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wItemID);
        v.num(wValue);
        v.num(dwPrice);
    }
};

struct IapProductInfo
{
    // Holds 127 characters and the terminating NUL.
    char szProductID[128];
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szProductID);
        v.num(dwValue);
    }
};

// Reply 165.
struct DiamondExchangeMartRes
{
    uint16_t nResult;
    // The counts are signed, so a received one can be negative as well as too large; both have
    // their own error code in SkarnError.
    int16_t shCount1;
    int16_t shCount2;
    int16_t shProductCount;
    DiamondExchangeInfo astList1[16];
    DiamondExchangeInfo astList2[16];
    IapProductInfo astProduct[32];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(shCount1);
        v.num(shCount2);
        v.num(shProductCount);
        // All three counts come before the first list, not each in front of its own. With counts
        // 2, 0 and 1, two entries of astList1 are followed directly by one product. The capacities
        // are 16, 16 and 32.
        v.list(astList1, shCount1);
        v.list(astList2, shCount2);
        v.list(astProduct, shProductCount);
    }
};

// Request 160.
struct DiamondToGoldReq
{
    uint16_t wItemID;
    uint16_t wValue;
    char szText1[256];
    char szText2[256];
    char szText3[256];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wItemID);
        v.num(wValue);
        v.str(szText1);
        v.str(szText2);
        v.str(szText3);
    }
};

// Reply 161.
struct DiamondToGoldRes
{
    uint16_t nResult;
    HeartInfo stHeartInfo;
    uint32_t dwValue1;
    uint32_t dwValue2;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.sub(stHeartInfo);
        v.num(dwValue1);
        v.num(dwValue2);
    }
};

// Request 192.
struct BalanceQueryReq
{
    char szText1[256];
    char szText2[256];
    char szText3[256];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szText1);
        v.str(szText2);
        v.str(szText3);
    }
};

// Reply 193.
struct BalanceQueryRes
{
    uint16_t nResult;
    uint32_t dwBalance;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(dwBalance);
    }
};

// Request 194.
struct IapRechargeReq
{
    char szID[64];
    // By far the largest member. The five text buffers together take 4928 bytes, which stays well
    // within a packet length of 16 bits.
    char szReceipt[4096];
    char szText1[256];
    char szText2[256];
    char szText3[256];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szID);
        v.str(szReceipt);
        v.str(szText1);
        v.str(szText2);
        v.str(szText3);
    }
};

// Reply 195.
struct IapRechargeRes
{
    int32_t iResult;
    char szID[64];
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        v.str(szID);
        v.num(dwValue);
    }
};

using DiamondExchangeMartReq = IntBody<uint8_t, 164>; // the byte is 0

} // namespace CSProto
