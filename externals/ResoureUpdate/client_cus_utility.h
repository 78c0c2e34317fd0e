#pragma once

#include <cstddef>
#include <cstdint>

// The resource-update protocol: one request and one reply over a TCP
// connection of its own, all integers big-endian. A version a.b.c.d is held
// as a·2^48 + b·2^32 + c·2^16 + d.
//
// The reply's structure is described once, in wire order, by the member
// templates `fields` below; the reader here and the tests' update server
// (its writer and fault writer) are visitors over that one description:
//
//   v.num(x)              an 8-, 16-, 32- or 64-bit integer
//   v.str(buffer)         a char[N] text: u32 length L, then L bytes (the
//                         server counts the NUL in L); L may not pass N
//   v.count(n, capacity)  a signed count field, checked against capacity;
//                         false stops the walk
//   v.group(flag)         a flag byte; true when the group it introduces
//                         follows (flag 1)

constexpr uint16_t CUS_MAGIC = 0x4355;
constexpr uint16_t CUS_PROTO_VERSION = 4;
constexpr uint16_t CUS_DIRECTION_REQUEST = 0;
constexpr uint16_t CUS_DIRECTION_REPLY = 1;

// Byte offsets of the head shared by request and reply.
constexpr size_t CUS_OFFSET_LENGTH = 0;
constexpr size_t CUS_OFFSET_DIRECTION = 8;
constexpr size_t CUS_OFFSET_REQUEST_ID = 10;
// A packet shorter than this has no direction and request id to read; the
// stream is cut into packets only once this many bytes are there.
constexpr size_t CUS_MIN_PACKET = 18;
// Far above the largest reply (ten full package records, about 32 KiB).
constexpr size_t CUS_MAX_PACKET = 65536;

// Capacities of the record's texts, terminator included.
constexpr size_t CUS_FILENAME_SIZE = 128;
constexpr size_t CUS_INFO_SIZE = 254;
constexpr size_t CUS_URL_SIZE = 512;
constexpr size_t CUS_SHORT_SIZE = 128;
constexpr int CUS_MAX_PACKAGES = 10;

// Longest version text the parser looks at, and the buffer a printed
// version needs ("65535.65535.65535.65535" and its NUL).
constexpr size_t CUS_VERSION_PARSE_LIMIT = 128;
constexpr size_t CUS_VERSION_TEXT_SIZE = 24;

// client_cus_version_aton results.
constexpr int CUS_VERSION_OK = 0;
constexpr int CUS_VERSION_BAD_PART = -1; // above 131071, empty or not decimal
constexpr int CUS_VERSION_TOO_MANY = -2;
constexpr int CUS_VERSION_TOO_FEW = -3;
// Largest value of one part; a part above 65535 carries into the next.
constexpr uint32_t CUS_VERSION_PART_MAX = 0x1FFFF;

// client_cus_process_msg results besides 0 and the reply's own result.
constexpr int CUS_ERR_LENGTH = -1;    // the length field is not the bytes received
constexpr int CUS_ERR_MALFORMED = -4; // cut short, a text or count past its capacity

// Package kinds (wKind).
constexpr uint16_t CUS_KIND_FULL = 1;
constexpr uint16_t CUS_KIND_SECOND_LIST = 2;

struct tagUpdatePackage
{
    uint64_t ullVersion;
    char szFileName[CUS_FILENAME_SIZE];
    char szName2[CUS_INFO_SIZE];
    uint32_t dwSize;
    char szMd5[CUS_SHORT_SIZE];
    uint16_t wUpdateMode; // 0 in any package: the update may not be skipped
    uint16_t wKind;
    char szUrl[CUS_URL_SIZE];
    char szUrl2[CUS_URL_SIZE];
    uint8_t bHasExtA;
    uint16_t wExtA1, wExtA2, wExtA3;
    char szExtA1[CUS_INFO_SIZE], szExtA2[CUS_INFO_SIZE], szExtA3[CUS_INFO_SIZE];
    uint8_t bHasExtB;
    uint32_t dwExtB1, dwExtB2, dwExtB3;
    uint8_t bHasExtC;
    uint32_t dwExtC1;
    char szExtC1[CUS_INFO_SIZE];
    uint16_t wExtC2;
    char szExtC2[CUS_SHORT_SIZE], szExtC3[CUS_SHORT_SIZE], szExtC4[CUS_SHORT_SIZE];
    uint32_t dwExtC3, dwExtC4;

    template <class V>
    void fields(V& v)
    {
        v.num(ullVersion);
        v.str(szFileName);
        v.str(szName2);
        v.num(dwSize);
        v.str(szMd5);
        v.num(wUpdateMode);
        v.num(wKind);
        v.str(szUrl);
        v.str(szUrl2);
        if (v.group(bHasExtA)) {
            v.num(wExtA1);
            v.num(wExtA2);
            v.num(wExtA3);
            v.str(szExtA1);
            v.str(szExtA2);
            v.str(szExtA3);
        }
        if (v.group(bHasExtB)) {
            v.num(dwExtB1);
            v.num(dwExtB2);
            v.num(dwExtB3);
        }
        if (v.group(bHasExtC)) {
            v.num(dwExtC1);
            v.str(szExtC1);
            v.num(wExtC2);
            v.str(szExtC2);
            v.str(szExtC3);
            v.str(szExtC4);
            v.num(dwExtC3);
            v.num(dwExtC4);
        }
    }
};

// A parsed reply.
struct tagCusPkg
{
    uint32_t dwPkgLen;
    uint16_t wMagic;
    uint16_t wVersion;
    uint16_t wDirection;
    uint32_t dwRequestID;
    uint32_t dwReserved;
    uint16_t wResult;
    uint64_t ullValue1, ullValue2, ullValue3;
    char szInfo[CUS_INFO_SIZE];
    uint16_t wMoreFollow;
    int16_t wPackageCount;
    tagUpdatePackage packages[CUS_MAX_PACKAGES];
    uint8_t bTailFlag;
    uint32_t dwTailValue;

    // Up to the result; a reply with another result than 0 ends there.
    template <class V>
    void head(V& v)
    {
        v.num(dwPkgLen);
        v.num(wMagic);
        v.num(wVersion);
        v.num(wDirection);
        v.num(dwRequestID);
        v.num(dwReserved);
        v.num(wResult);
    }

    template <class V>
    void body(V& v)
    {
        v.num(ullValue1);
        v.num(ullValue2);
        v.num(ullValue3);
        v.str(szInfo);
        v.num(wMoreFollow);
        if (!v.count(wPackageCount, CUS_MAX_PACKAGES))
            return;
        for (int i = 0; i < wPackageCount; ++i)
            packages[i].fields(v);
        v.num(bTailFlag);
        v.num(dwTailValue);
    }

    template <class V>
    void fields(V& v)
    {
        head(v);
        if (wResult == 0)
            body(v);
    }
};

// Parses a.b.c.d into *out (written only on success); "" gives 0. Returns a
// CUS_VERSION_* value.
int client_cus_version_aton(const char* text, uint64_t* out);
// Prints a.b.c.d from the four 16-bit fields; -1 when out is null or size
// is below CUS_VERSION_TEXT_SIZE, else 0.
int cus_version_ntoa(uint64_t version, char* out, size_t size);
// Writes the request for the version text (value in the body's second
// word, sequence id 0) and returns its length; -1 when the text does not
// parse or the packet does not fit in capacity bytes.
int client_cus_make_reqmsg(const char* version, uint32_t value, unsigned char* out, size_t capacity);
// Parses a reply of count bytes into *pkg: 0 on success, the reply's result
// when it is not 0 (only the head is then stored), CUS_ERR_LENGTH or
// CUS_ERR_MALFORMED (nothing is stored).
int client_cus_process_msg(tagCusPkg* pkg, const unsigned char* data, size_t count);
