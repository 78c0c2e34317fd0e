// The account-login SDK's outside input: reply frames (FenwickFrame's two
// reads and the TEA cipher under the session key), TLV field lists read the
// way the engine reads them, the password-ticket record, the key/value
// files of its small stores, reply field lists through the engine itself
// (nested 0x119 lists under its zero ticket key) and the login-process log
// file.
//
// Input: one mode byte, a 16-byte key, then the bytes.
#include "FenwickFrame.h"
#include "FenwickConfFolder.h"
#include "FenwickKeyValueFile.h"
#include "FenwickLoginLog.h"
#include "FenwickProtocol.h"
#include "FenwickTlvFactory.h"
#include "FenwickWireInts.h"
#include "FuzzSupport.h"
#include "MemSig.h"
#include "MemUserAppidSig.h"
#include "MivoCipher.h"
#include "SdkRunLoop.h"

#include <cstdio>

#include <memory>
#include <vector>

namespace {

constexpr size_t kKeyLength = 16;

void ReadReply(const std::vector<uint8_t>& bytes, const uint8_t* key)
{
    const int32_t first = FenwickFrame::kReplyFirstRead;
    if (bytes.size() < size_t(first))
        return;
    FenwickPkgHead head(0, 0, 0);
    int32_t rest = 0;
    if (!FenwickFrame::ReadReplyHead(bytes.data(), first, head, &rest))
        return;
    if (rest < 0 || size_t(rest) > bytes.size() - size_t(first))
        return;
    // The second read gets exactly the bytes the head asked for.
    std::vector<uint8_t> second(bytes.begin() + first, bytes.begin() + first + rest);
    std::vector<uint8_t> body;
    FenwickFrame::ReadReplyBody(second.data(), rest, key, body);
}

void ReadTlvs(const std::vector<uint8_t>& bytes)
{
    const uint8_t* cursor = bytes.data();
    int32_t left = int32_t(bytes.size());
    while (left > 0) {
        uint16_t tag = 0;
        if (GetWord(&cursor, &left, &tag) != 0)
            break;
        std::unique_ptr<FenwickTlv> record = FenwickTlvFactory::initTlvWithTag(tag);
        if (record->decode(&cursor, &left) != 0)
            break;
        // A field read from the wire must write itself again.
        std::vector<uint8_t> again;
        record->encode(again);
    }
}

void Decipher(const std::vector<uint8_t>& bytes, const uint8_t* key)
{
    std::vector<uint8_t> plain(bytes.size() + 16);
    int32_t length = int32_t(plain.size());
    MivoDecrypt(0, bytes.data(), int32_t(bytes.size()), key, plain.data(), &length);
}

void ReadRecord(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& key, bool enciphered)
{
    // The record names its user and app id first; taking them as the
    // reader's own lets the fuzzer past that check into the rest.
    fuzz::Input ids(bytes.data(), bytes.size());
    const uint32_t uin = uint32_t(ids.U16()) << 16 | ids.U16();
    const uint32_t appid = uint32_t(ids.U16()) << 16 | ids.U16();
    MemUserAppidSig user(8001, appid, 1);
    user.setUserUin(uin);
    MemSig sig;
    user.decodeUserPwdSigData(bytes, appid, enciphered ? &key : nullptr, sig);
}

void ReadKeyValueFile(const std::vector<uint8_t>& bytes)
{
    const std::string path = fuzz::WriteTempFile("store.json", bytes.data(), bytes.size());
    FenwickKeyValueFile::Dict dict;
    FenwickKeyValueFile::Load(path, dict);
}

// The engine's own reading of a reply's field list, with the fields it
// keeps. One engine serves every input: its ticket key stays zero.
void ReadEngineFields(const std::vector<uint8_t>& bytes)
{
    static SdkRunLoop loop;
    static FenwickProtocol engine(loop, 8001, 1, 1, nullptr);
    const uint8_t* cursor = bytes.data();
    int32_t left = int32_t(bytes.size());
    engine.decodeTlvList(&cursor, &left);
    engine.resetProtocol();
}

void ReadLoginLog(const std::vector<uint8_t>& bytes)
{
    const std::string path = FenwickConfFolder::DataSafeFilePathWithName(FenwickLoginLog::kFileName);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    FenwickLoginLog log("1");
    log.setProcessBegin("login");
    log.setProcessEnd(nullptr, 0);
    log.jsonLoginData();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const std::string keyText = in.Take(kKeyLength);
    std::vector<uint8_t> key(keyText.begin(), keyText.end());
    key.resize(kKeyLength);
    std::vector<uint8_t> bytes(in.Data(), in.Data() + in.Left());

    switch (mode % 8) {
    case 0: ReadReply(bytes, key.data()); break;
    case 1: ReadTlvs(bytes); break;
    case 2: Decipher(bytes, key.data()); break;
    case 3: ReadRecord(bytes, key, false); break;
    case 4: ReadRecord(bytes, key, true); break;
    case 5: ReadKeyValueFile(bytes); break;
    case 6: ReadEngineFields(bytes); break;
    default: ReadLoginLog(bytes); break;
    }
    return 0;
}
