// Writes the seed corpus of every harness of fuzz/ from the test fixtures
// and the bundle: valid inputs of each format, each behind the mode bytes
// its harness reads first (see the comment at the top of each harness).
// Run by tools/fuzz-corpus.sh; the output is committed under fuzz/corpus.
//
//   fuzz_seed_writer CORPUS_DIR BUNDLE_DIR
#include "AnaServerEnvelope.h"
#include "BodyBytes.h"
#include "AssetTexts.h"
#include "AnaZip.h"
#include "AnaZipUtil.h"
#include "AnaEncryptUtil.h"
#include "AnaAlgorithmIds.h"
#include "BriskOutputStream.h"
#include "EncryptFile.h"
#include "FakeGameServer.h"
#include "FakeUpdateServer.h"
#include "FenwickKeyValueFile.h"
#include "FenwickTlvFactory.h"
#include "HeadlessGL.h"
#include "ImageFixtures.h"
#include "MemSig.h"
#include "MemUserAppidSig.h"
#include "MessageFiller.h"
#include "MivoCipher.h"
#include "NP2DSActorFile.h"
#include "NP2DSFrameFile.h"
#include "NP2DSImageFile.h"
#include "NP2DSLib.h"
#include "NP2DSSceneFile.h"
#include "NPBinHelper.h"
#include "NPBinaryStream.h"
#include "NPConfig.h"
#include "NPOwned.h"
#include "NPRender.h"
#include "NPXmlHelper.h"
#include "TestAudioFiles.h"
#include "TestZip.h"
#include "gs_client_proto.h"

#include <png.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The two roots are set by main before the first seed function runs. Seed writes below this one,
// while the table, XML and deploy seeds read their source files from the bundle root.
fs::path g_corpus;
fs::path g_bundle;

// Takes the bytes as they stand and adds no terminator, so a file read by ReadText keeps its line
// ends and embedded zeros.
Bytes Of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Joins the parts in order with nothing between them. An inner brace such as {0x09} is a Bytes
// holding that one byte, not a vector of nine zeros, because list initialisation prefers the
// initializer_list constructor.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One file per harness and name. A second run, or a second seed of the same name, replaces the
// earlier file, and files of names no longer written stay in the directory. A failed write throws
// and ends the run in main.
void Seed(const std::string& harness, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(g_corpus / harness);
    std::ofstream out(g_corpus / harness / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write seed " + harness + "/" + name);
}

// Binary mode keeps CR LF pairs, which the table and file-name parsers are meant to meet, and lets
// the same helper read back images, sounds and other binary files. A file that cannot be opened
// throws instead of giving an empty seed.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- game-server packets --------------------------------------------------

std::unique_ptr<CSProto::GsBody> FilledBody(uint16_t cmd, uint32_t seed)
{
    // The memory is cleared before construct, not after, so that the clearing cannot wipe anything
    // construct sets. The visitor then fills the fields of the body selected by cmd. The body
    // lives on the heap and passes to the caller.
    auto body = std::make_unique<CSProto::GsBody>();
    std::memset(static_cast<void*>(body.get()), 0, sizeof(CSProto::GsBody));
    body->construct(cmd);
    MessageFiller filler(seed, 2);
    body->visit(cmd, filler, 0);
    return body;
}

Bytes Packet(uint16_t cmd, uint32_t requestId, const CSProto::GsBody& body)
{
    return FakeGameServer::BuildPacket(cmd, requestId, "P1", body);
}

void ProtocolSeeds()
{
    // The catalogue macro expands once per body and only the id is kept, so a command added to
    // CSPROTO_BODIES gets its seeds with no edit here.
    const uint16_t commands[] = {
#define CSPROTO_SEED_ID(id, Type, dir, since) id,
        CSPROTO_BODIES(CSPROTO_SEED_ID)
#undef CSPROTO_SEED_ID
    };
    for (uint16_t cmd : commands) {
        // Odd commands carry request id 0 and even ones 7, so both cases occur in the corpus: 121
        // gets 0 and 122 gets 7. The command number also serves as the seed of the filler.
        Bytes packet = Packet(cmd, cmd % 2 ? 0 : 7, *FilledBody(cmd, cmd));
        Seed("protocol", "packet-" + std::to_string(cmd), Cat({{0x09}, packet}));
        // The same body bare, after its command id.
        CSProto::GsHead head;
        uint32_t used = 0;
        // Unpacking the head reports in used how many bytes it took, and whatever follows is the
        // body. The seed puts 0x89 (0x09 with the top bit set) and the command, high byte first,
        // before it: command 122 becomes 0x89 0x00 0x7A. When the head does not unpack, or used
        // passes the end of the packet, this seed is left out and only the packet seed exists.
        if (head.unpack(packet.data(), uint32_t(packet.size()), &used, 9) == 0 && used <= packet.size())
            Seed("protocol", "body-" + std::to_string(cmd),
                 Cat({{0x89, uint8_t(cmd >> 8), uint8_t(cmd)}, Bytes(packet.begin() + used, packet.end())}));
    }
    // Two packets in one stream, read at an old version.
    Seed("protocol", "stream-v5",
         Cat({{0x05}, Packet(122, 3, *FilledBody(122, 1)), Packet(116, 0, *FilledBody(116, 2))}));
}

// A chunk is one length byte and then its bytes, which is why 255 is the limit: 256 would be cut
// to 0 by the cast. The check makes an oversized packet stop the run rather than yield a seed
// whose length does not match.
Bytes Chunk(const Bytes& bytes)
{
    if (bytes.size() > 255)
        throw std::runtime_error("socket chunk too long");
    return Cat({{uint8_t(bytes.size())}, bytes});
}

void SocketSeeds()
{
    // The login answer has a zeroed body instead of a filled one, so no field holds a filler
    // value. These are the same three steps as ZeroBody further down.
    auto login = std::make_unique<CSProto::GsBody>();
    std::memset(static_cast<void*>(login.get()), 0, sizeof(CSProto::GsBody));
    login->construct(121);
    // The three packets differ in their sequence ids: 1 for the login answer, 2 for the heartbeat
    // answer, and 0 for the notification, which answers no request.
    const Bytes loginReply = Packet(121, 1, *login);
    const Bytes beat = Packet(123, 2, *FilledBody(123, 1));
    const Bytes notice = Packet(118, 0, *FilledBody(118, 3));
    // Log in, then the answer to the queued heartbeat and a notification.
    Seed("socket", "login-answer-notice", Cat({{0x03}, Chunk(loginReply), Chunk(beat), Chunk(notice)}));
    // A packet cut across two reads.
    Seed("socket", "split-packet",
         Cat({{0x02}, Chunk(Bytes(beat.begin(), beat.begin() + 10)), Chunk(Bytes(beat.begin() + 10, beat.end()))}));
    // Everything in one read.
    Seed("socket", "one-read", Cat({{0x03}, {0x00}, loginReply, beat, notice}));
}

// --- the local server's requests -------------------------------------------

// One request of fuzz/localserver.cpp: its selector, its sequence id and
// the bytes that fill its body.
Bytes LocalServerRequest(uint16_t cmd, uint8_t id, CSProto::GsBody& body)
{
    // The selector is the position of the command in RequestCommands, not the command itself. The
    // order of that list is therefore part of the format: moving an entry makes committed seeds
    // select other requests until the corpus is written again.
    const std::vector<uint16_t>& requests = fuzz::RequestCommands();
    const auto at = std::find(requests.begin(), requests.end(), cmd);
    if (at == requests.end())
        throw std::runtime_error("not a request: " + std::to_string(cmd));
    // The vector starts with the selector and the sequence id, and the writer is then given the
    // same vector, so the body bytes follow these two. For the command at position 3 with id 10
    // the request begins 0x03 0x0A.
    Bytes out = {uint8_t(at - requests.begin()), id};
    fuzz::BodyWriter writer(out);
    body.visit(cmd, writer, 0);
    return out;
}

// The counterpart of FilledBody without the visit. Callers take it as a blank request and set just
// the fields their scenario needs.
std::unique_ptr<CSProto::GsBody> ZeroBody(uint16_t cmd)
{
    auto body = std::make_unique<CSProto::GsBody>();
    std::memset(static_cast<void*>(body.get()), 0, sizeof(CSProto::GsBody));
    body->construct(cmd);
    return body;
}

void LocalServerSeeds()
{
    // The clock (hours after the start) and the mode: player P0, logged in,
    // in the game, from the first system account.
    const Bytes loggedIn = {0x00, 0x00, 0x0C};
    // Each request with its body zeroed.
    Bytes every = loggedIn;
    // Ids count up from 10 so that the requests of the joined seed are told apart. Each request is
    // built once and used twice, so its own seed and its part of every-request have the same
    // bytes.
    uint8_t id = 10;
    for (uint16_t cmd : fuzz::RequestCommands()) {
        // Command 120 is the login, and these seeds start with a player who is logged in already.
        // It gets its own seed below, with other leading bytes.
        if (cmd == 120)
            continue;
        Bytes one = LocalServerRequest(cmd, id++, *ZeroBody(cmd));
        every.insert(every.end(), one.begin(), one.end());
        Seed("localserver", "request-" + std::to_string(cmd), Cat({loggedIn, one}));
    }
    Seed("localserver", "every-request", every);

    // A game: a heart spent, a start, a result with a combo and stages.
    auto spend = ZeroBody(130);
    // The count is set to match the single event filled in the next line; the other entries of the
    // array stay zero.
    spend->stGoldCostOrder.bCount = 1;
    spend->stGoldCostOrder.astEvent[0].wValue = 1;
    spend->stGoldCostOrder.ullTime = 77;
    auto result = ZeroBody(124);
    result->stSeasonScoreReq.dwValue4 = 2450;
    result->stSeasonScoreReq.wValue2 = 3;
    result->stSeasonScoreReq.stSpecialData.stQuick.bCount = 4;
    // The order tells the story of the game: 130 spends, 216 starts and 124 reports the result,
    // with sequence ids 1 to 3. The start needs no field set, so its body is blank.
    Seed("localserver", "a-game",
         Cat({loggedIn, LocalServerRequest(130, 1, *spend), LocalServerRequest(216, 2, *ZeroBody(216)),
              LocalServerRequest(124, 3, *result)}));

    // A paper to another player, then the box and its flag.
    auto paper = ZeroBody(166);
    // The receiver differs from P0, the player these seeds log in as, so the paper goes to
    // somebody else. The copies include the terminator, and the rest of both arrays is zero from
    // ZeroBody.
    std::strcpy(paper->stSendMailReq.szReceiverID, "P1");
    std::strcpy(paper->stSendMailReq.szContent, "hello");
    paper->stSendMailReq.bValue1 = 3;
    auto flag = ZeroBody(172);
    flag->stSetMailFlagReq.ullMailID = 1;
    flag->stSetMailFlagReq.bFlag = 1;
    Seed("localserver", "a-paper",
         Cat({loggedIn, LocalServerRequest(166, 1, *paper), LocalServerRequest(168, 2, *ZeroBody(168)),
              LocalServerRequest(172, 3, *flag)}));

    // A place at the edge of the signed numbers, then the players nearby.
    auto place = ZeroBody(176);
    // 2^63 + 5 has the top bit set: as an unsigned number it is 9223372036854775813, but read as a
    // signed 64-bit number it is -9223372036854775803.
    place->stReportScoreAndLocationReq.ullValue1 = (uint64_t(1) << 63) + 5;
    place->stReportScoreAndLocationReq.ullValue2 = 1000000000 + 2352200;
    auto paris = ZeroBody(176);
    // Both values are sent with 1000000000 added, so 48856600 travels as 1048856600. The second
    // value is the same as in the report before it; the two places differ in the first value
    // alone.
    paris->stReportScoreAndLocationReq.ullValue1 = 1000000000 + 48856600;
    paris->stReportScoreAndLocationReq.ullValue2 = 1000000000 + 2352200;
    Seed("localserver", "places",
         Cat({loggedIn, LocalServerRequest(176, 1, *place), LocalServerRequest(176, 2, *paris),
              LocalServerRequest(180, 3, *ZeroBody(180))}));

    // A ranking page, and a login of a new open id from an account that
    // cannot be told, before any other request.
    auto page = ZeroBody(206);
    page->stGetRankListReq.bPageSize = 30;
    page->stGetRankListReq.bPage = 1;
    Seed("localserver", "a-ranking", Cat({loggedIn, LocalServerRequest(206, 1, *page)}));
    auto login = ZeroBody(120);
    // The token is counted, not terminated: the length says 5 and exactly five bytes are copied.
    // Changing the text means changing both numbers with it.
    login->stAccountLoginReq.stOpenAuth.stToken1.iTokenLen = 5;
    std::memcpy(login->stAccountLoginReq.stOpenAuth.stToken1.abToken, "TOKEN", 5);
    Seed("localserver", "a-login-untold", Cat({{0x00, 0x01, 0x43}, LocalServerRequest(120, 1, *login)}));
    // A packet sent as it is: a heartbeat of another magic.
    Bytes raw = Packet(122, 9, *ZeroBody(122));
    // Flipping all eight bits makes the first byte differ from the right one whatever that is,
    // while the rest of the packet stays well formed. In the seed, 0xFF stands where the other
    // requests have their selector, and the packet length comes before the packet.
    raw[0] ^= 0xFF;
    Seed("localserver", "raw-bad-magic", Cat({loggedIn, {0xFF, 0x00, uint8_t(raw.size())}, raw}));
}

// --- value forms ----------------------------------------------------------

constexpr int kValueKinds = 26;

// The kinds in the order of fuzz/values.cpp.
void ExportKind(NPStream& s, int kind)
{
    // The case numbers are written into the seeds, so they must agree with the harness, and
    // kValueKinds must stay one more than the last kind: 0 to 25 gives 26. The casts matter,
    // because the argument type picks the ExportValue overload and with it the form written. The
    // default branch is kind 25.
    switch (kind) {
    case 0: NPBinHelper::ExportValue(s, true); break;
    case 1: NPBinHelper::ExportValue(s, uint8_t(7)); break;
    case 2: NPBinHelper::ExportValue(s, int16_t(-2)); break;
    case 3: NPBinHelper::ExportValue(s, uint16_t(0x1234)); break;
    case 4: NPBinHelper::ExportValue(s, int32_t(-5)); break;
    case 5: NPBinHelper::ExportValue(s, uint32_t(77)); break;
    case 6: NPBinHelper::ExportValue(s, 1.5f); break;
    case 7: NPBinHelper::ExportValue(s, std::string("text")); break;
    case 8: NPBinHelper::ExportValue(s, std::wstring(L"wide")); break;
    case 9: NPBinHelper::ExportValue(s, NPRect()); break;
    case 10: NPBinHelper::ExportValue(s, NPColor()); break;
    case 11: NPBinHelper::ExportValue(s, NPVector2()); break;
    case 12: NPBinHelper::ExportValue(s, NPVector3()); break;
    case 13: NPBinHelper::ExportValue(s, NPGUIUnitForm()); break;
    case 14: NPBinHelper::ExportValue(s, NPGUIUnitVec2Form()); break;
    case 15: NPBinHelper::ExportValue(s, NPFontInfoForm()); break;
    case 16: NPBinHelper::ExportValue(s, NPFontDrawForm()); break;
    case 17: NPBinHelper::ExportValue(s, NP2DSOLInfoForm()); break;
    case 18: NPBinHelper::ExportValue(s, NPGUIFrameRefForm()); break;
    case 19: NPBinHelper::ExportValue(s, NPGUIFrameRefWrapForm()); break;
    // The braces are needed because a local object is declared here, and C++ does not let the
    // later case labels jump past its initialisation.
    case 20: {
        NPGUIActorKeyDataForm key;
        // Two entries make the nested list non-empty, so the seed covers its elements as well as
        // its count.
        key.trans.resize(2);
        NPBinHelper::ExportValue(s, key);
        break;
    }
    case 21: NPBinHelper::ExportFrame(s, NPBinHelper::NO_FILE); break;
    case 22: NPBinHelper::ExportArray(s, std::vector<uint32_t>{1, 2, 3}); break;
    case 23: NPBinHelper::ExportArray(s, std::vector<float>{0.5f, 2.0f}); break;
    case 24: NPBinHelper::ExportArray(s, std::vector<NPVector2>(2)); break;
    default: NPBinHelper::ExportArray(s, std::vector<NPColor>(2)); break;
    }
}

void ValueSeeds()
{
    // The start moves on by 4, giving seven seeds that overlap, each of 16 kinds in a row. The
    // remainder wraps at the end: the seed starting at 24 holds kinds 24, 25 and then 0 to 13.
    // Together they cover every kind, in varying company.
    for (int first = 0; first < kValueKinds; first += 4) {
        Bytes kinds;
        NPBinaryStream stream(1 << 16);
        for (int i = 0; i < 16; ++i) {
            const int kind = (first + i) % kValueKinds;
            kinds.push_back(uint8_t(kind));
            ExportKind(stream, kind);
        }
        // The file is the mode byte, the 16 kind numbers and then the 16 values in the same order,
        // so the reader knows each type before it meets the value. The stream buffer is larger
        // than what was written; only the bytes up to the current position are taken.
        Seed("values", "binary-" + std::to_string(first),
             Cat({{0x00}, kinds, Bytes(stream.m_pBuffer, stream.m_pBuffer + stream.m_uPosition)}));
    }

    TiXmlDocument document;
    // LinkEndChild hands the element to the document, which deletes it, so root must not be freed
    // here and must not be used after the document is gone.
    auto* root = new TiXmlElement("Root");
    document.LinkEndChild(root);
    // Every value gets its own element name, and the names are what a reader has to find them by.
    // The kinds follow those of ExportKind loosely, with lists and an attribute at the end.
    NPXmlHelper::ExportValue(root, "Flag", true);
    NPXmlHelper::ExportValue(root, "Count", uint32_t(12));
    NPXmlHelper::ExportValue(root, "Scale", 0.25f);
    NPXmlHelper::ExportValue(root, "Name", std::string("box"));
    NPXmlHelper::ExportValue(root, "Wide", std::wstring(L"a b"));
    NPXmlHelper::ExportValue(root, "Pos", NPVector2());
    NPXmlHelper::ExportValue(root, "Pivot", NPVector3());
    NPXmlHelper::ExportValue(root, "Tint", NPColor());
    NPXmlHelper::ExportValue(root, "Area", NPRect());
    NPXmlHelper::ExportValue(root, "Unit", NPGUIUnitVec2Form());
    NPXmlHelper::ExportValue(root, "Font", NPFontInfoForm());
    NPXmlHelper::ExportValue(root, "Draw", NPFontDrawForm());
    NPXmlHelper::ExportValue(root, "Outline", NP2DSOLInfoForm());
    NPXmlHelper::ExportValue(root, "Frame", NPGUIFrameRefWrapForm());
    NPGUIActorKeyDataForm key;
    key.trans.resize(2);
    NPXmlHelper::ExportValue(root, "Key", key);
    NPXmlHelper::ExportArray(root, "List", std::vector<uint32_t>{4, 5});
    NPXmlHelper::ExportArray(root, "Points", std::vector<NPVector2>(2));
    NPXmlHelper::ExportArray(root, "Colours", std::vector<NPColor>(2));
    NPXmlHelper::ExportAttri(root, "Attr", int32_t(-3));
    TiXmlPrinter printer;
    // The printer collects the document as text in memory, so no temporary file is needed. Its
    // string belongs to the printer, and Of copies it while the printer is still alive.
    document.Accept(&printer);
    Seed("values", "xml-all-kinds", Cat({{0x01}, Of(printer.CStr())}));
    // Hand-written forms beside the exporter's own: numbers as comma lists, the same element with
    // both attributes and text, a colour with some channels left out, upper-case TRUE, a number
    // running into letters, and text with a bar.
    Seed("values", "xml-text-forms",
         Cat({{0x01},
              Of("<R><V>1,2</V><W x=\"3\" y=\"4\" z=\"5\">1,2,3</W><C A=\"1\" R=\"0.5\">x</C>"
                 "<B>TRUE</B><N>-12abc</N><S>a|b</S></R>")}));
}

// --- configuration files ----------------------------------------------------

const char* const kTables[] = {
    "Config/Game/Pairlink/Endless/Stage.csv",     "Config/Game/Pairlink/Endless/ComboScore.csv",
    "Config/Game/Pairlink/Endless/BlockType.csv", "Config/Game/Pairlink/Endless/Time.csv",
    "Config/Game/Pairlink/Quick/Difficulty.csv",  "Config/Game/Pairlink/Quick/Map.csv",
    "Config/Game/Pairlink/Quick/MapConfig.txt",   "Config/Game/Pairlink/Gameplay.csv",
};

std::string Base(const std::string& path)
{
    return fs::path(path).stem().string();
}

void OcrySeeds()
{
    const std::string table = ReadText(g_bundle / kTables[0]);
    const std::string xml = ReadText(g_bundle / "Config/Game/Pairlink/GameCfg.xml");
    // The mode byte is made of two bits: 1 for plain text instead of enciphered, and 2 for XML
    // instead of a table. That gives 0 and 2 for the enciphered pair here and 1 and 3 for the
    // plain pair below.
    Seed("ocry", "enciphered-table", Cat({{0x00}, Of(Lumora::EncodeEncryptedFile(table))}));
    Seed("ocry", "enciphered-xml", Cat({{0x02}, Of(Lumora::EncodeEncryptedFile(xml))}));
    Seed("ocry", "plain-table", Cat({{0x01}, Of(table)}));
    Seed("ocry", "plain-xml-stripped", Cat({{0x03}, Of(xml)}));
    // Mixes CR LF and bare LF, has runs of empty lines between the rows, and ends without a line
    // feed, so the last row is closed by the end of the text.
    Seed("ocry", "plain-blank-lines", Cat({{0x01}, Of("a,b\r\n\r\n1,2\n\n\n3,4")}));
}

void PairlinkSeeds()
{
    // Four parameter bytes follow the mode byte in every seed of this harness. Modes 0 to 2 get
    // zeros here; leaving the bytes out would make the first four characters of the text be taken
    // as parameters.
    const Bytes noParams = {0, 0, 0, 0};
    for (const char* table : kTables) {
        const Bytes text = Of(ReadText(g_bundle / table));
        // Each table is stored twice, once under mode 0 and once under mode 1, since the same text
        // is fed to two readers.
        Seed("pairlink", "tables-" + Base(table), Cat({{0x00}, noParams, text}));
        Seed("pairlink", "modes-" + Base(table), Cat({{0x01}, noParams, text}));
    }
    for (const char* xml : {"Config/Game/Pairlink/Quick/QuickMode.xml", "Config/Game/Pairlink/Endless/EndlessMode.xml"})
        Seed("pairlink", "modefile-" + Base(xml), Cat({{0x02}, noParams, Of(ReadText(g_bundle / xml))}));
    // Maps: seven kinds, two bombs, three pair counts of five.
    const Bytes mapParams = {7, 2, 3, 3};
    for (const char* map : {"Config/Game/Pairlink/Map/ladder00_01.csv", "Config/Game/Pairlink/Map/ladder01_02.csv"})
        Seed("pairlink", "map-" + Base(map), Cat({{0x03}, mapParams, Of(ReadText(g_bundle / map))}));
    // A small map written by hand, with no bombs: one row of ten cells, one of which is a letter,
    // and a second row with a single cell, so the rows differ in length.
    Seed("pairlink", "map-roads", Cat({{0x03}, {7, 0, 2, 2}, Of("7,1,1,x,2,2,0,0,1,1\r\n11")}));
}

// --- images -------------------------------------------------------------------

void ImageSeeds()
{
    using namespace ImageFixtures;
    // Reader numbers as in fuzz/image.cpp.
    enum
    {
        // The enumerators count from 0, so XZD is 0 and GIF is 7, and the number becomes the first
        // byte of the seed. A new reader has to go at the end, or the existing seeds would reach
        // the wrong ones.
        XZD,
        PZD,
        PNG,
        BMP,
        DDS,
        PVR,
        JPG,
        GIF
    };
    // Twelve bytes are four pixels of three channels, enough for the 2 by 2 pictures made from it
    // below.
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Bytes png = Png(2, 2, PNG_COLOR_TYPE_RGB, 8, rgb);
    // The PZD seed is the PNG file from above behind 32 filler bytes, so the picture data starts
    // at offset 32.
    Bytes pzd(32, 0xAB);
    pzd.insert(pzd.end(), png.begin(), png.end());
    // A 4 by 4 picture at 16 bits a pixel, as RGBA 5551 has, takes 4 * 4 * 2 = 32 bytes.
    Bytes xzdData(32);
    for (size_t i = 0; i < xzdData.size(); ++i)
        xzdData[i] = uint8_t(i);
    Bytes cube;
    // Every face adds five bytes, four with its number and one with 100 more, so faces can be told
    // apart in the result: face 2 gives 2, 2, 2, 2, 102. The six faces make 30 bytes.
    for (uint8_t face = 0; face < 6; ++face)
        cube.insert(cube.end(), {face, face, face, face, uint8_t(100 + face)});
    // Four colours of three bytes: black, red, green and blue. The GIF pixels 1, 2, 2, 3 therefore
    // mean red, green, green, blue.
    const Bytes colours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    // Each row joins a seed name, the reader number and a complete file. The pictures are a few
    // pixels wide to keep the corpus small, and the variants aim at different paths: the 8-bit BMP
    // has height -2, which in that format means rows stored top to bottom, and the palette PNG
    // gives one alpha value for two colours, leaving the second opaque.
    const struct
    {
        const char* name;
        uint8_t reader;
        Bytes file;
    } images[] = {
        {"xzd-rgba5551", XZD, Xzd(2, 4, 4, xzdData)},
        {"pzd-png", PZD, pzd},
        {"png-rgb", PNG, png},
        {"png-grey-alpha", PNG, Png(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20, 30, 40})},
        {"png-palette-trns", PNG, Png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {128}, {1, 2, 3, 4, 5, 6})},
        {"bmp-24", BMP, Bmp(3, 2, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}})},
        {"bmp-8-palette", BMP, Bmp(2, -2, 8, {{0, 1}, {1, 0}}, {1, 2, 3, 0, 4, 5, 6, 0})},
        {"dds-plain", DDS, Dds(2, 1, 1, 0x41, 0, 32, 0x1000, 0, {1, 2, 3, 4, 5, 6, 7, 8})},
        {"dds-cube", DDS, Dds(2, 2, 0, 0x40, 0, 8, 0x1008, 0x200 | 0xFC00, cube)},
        {"pvr-rgba", PVR, Pvr(1, 2, 1, 21, 0, {1, 2, 3, 4, 5, 6})},
        {"jpeg-rgb", JPG, Jpeg(2, 2, 3, rgb)},
        {"jpeg-grey", JPG, Jpeg(2, 1, 1, {0, 255})},
        {"gif-offset", GIF, Gif(3, 3, 1, 1, 2, 2, {1, 2, 2, 3}, Cat({colours, {9, 9, 9}}), 0)},
    };
    for (const auto& image : images)
        Seed("image", image.name, Cat({{image.reader}, image.file}));
    // The JPEG files of libjpeg's tools the reader tests compare with libjpeg.
    for (const auto& entry : fs::directory_iterator(JPEG_FIXTURE_DIR))
        if (entry.path().extension() == ".jpg")
            Seed("image", "jpeg-file-" + entry.path().stem().string(),
                 Cat({{JPG}, Of(ReadText(entry.path()))}));
}

// --- fonts ----------------------------------------------------------------------

// A two-glyph bitmap font in BDF, FreeType's plain-text bitmap format.
std::string BdfFont()
{
    // The encodings 65 and 9633 (0x25A1) are the two characters that FontSeeds asks for and that
    // the TrueType font maps too. Each hex byte of a bitmap is one row of eight pixels, with the
    // leftmost in the highest bit: 7E is 01111110, the bar of the A. CHARS must equal the number
    // of STARTCHAR blocks.
    return "STARTFONT 2.1\nFONT -lumora-seed-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
           "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\nFONT_DESCENT 1\n"
           "ENDPROPERTIES\nCHARS 2\n"
           "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n"
           "18\n24\n42\n42\n7E\n42\n42\n00\nENDCHAR\n"
           "STARTCHAR box\nENCODING 9633\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n"
           "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n";
}

// High byte first, the order of all numbers in a TrueType file. Only the low 16 bits are written,
// so a negative number goes in as its two's complement: -200 masked is 0xFF38 and gives FF 38.
void Put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Put32(Bytes& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// A simple TrueType glyph: one closed contour of on-curve points.
Bytes Glyph(const std::vector<std::pair<int, int>>& points)
{
    Bytes g;
    // The limits start outside any coordinate used here, so the first point replaces all four. The
    // list must hold at least one point; an empty glyph such as .notdef is an empty Bytes and does
    // not come through this function.
    int xMin = 10000, yMin = 10000, xMax = -10000, yMax = -10000;
    for (const auto& p : points) {
        xMin = std::min(xMin, p.first);
        xMax = std::max(xMax, p.first);
        yMin = std::min(yMin, p.second);
        yMax = std::max(yMax, p.second);
    }
    Put16(g, 1); // contours
    // The format fixes this order for the bounding box: both minima first, then both maxima.
    for (int v : {xMin, yMin, xMax, yMax})
        Put16(g, uint32_t(v) & 0xFFFF);
    // The index is inclusive, so four points give 3, and a reader gets the point count by adding
    // one.
    Put16(g, uint32_t(points.size() - 1)); // end point of the contour
    Put16(g, 0);                           // no instructions
    for (size_t i = 0; i < points.size(); ++i)
        g.push_back(0x01); // on curve, 16-bit x and y deltas
    // All x values come before all y values, each as the difference from the point before,
    // starting at 0. The square with x 100, 100, 600, 600 stores 100, 0, 500, 0; its y values 0,
    // 700, 700, 0 store 0, 700, 0, -700, the last as 0xFD44.
    for (int axis = 0; axis < 2; ++axis) {
        int last = 0;
        for (const auto& p : points) {
            const int v = axis == 0 ? p.first : p.second;
            Put16(g, uint32_t(v - last) & 0xFFFF);
            last = v;
        }
    }
    // The short loca table stores offsets divided by two, so every glyph must have an even length.
    // The triangle takes 10 + 2 + 2 + 3 + 12 = 29 bytes and is padded to 30; the square has 34 and
    // needs nothing.
    if (g.size() % 2)
        g.push_back(0);
    return g;
}

// A TrueType font of three glyphs: .notdef (empty), 'A' a square and U+25A1
// a triangle, 1000 units to the em. Just the tables FreeType needs.
Bytes TrueTypeFont()
{
    const std::vector<Bytes> glyphs = {
        {}, Glyph({{100, 0}, {100, 700}, {600, 700}, {600, 0}}), Glyph({{50, 0}, {350, 650}, {650, 0}})};
    const uint32_t count = uint32_t(glyphs.size());
    // Each glyph's start is noted before its bytes are added, in units of two bytes, and one more
    // entry after the loop marks the end of the last glyph. The result is 0, 0, 17, 32: equal
    // neighbours mean an empty glyph, which is how .notdef has no outline.
    Bytes glyf, loca;
    for (const Bytes& g : glyphs) {
        Put16(loca, uint32_t(glyf.size() / 2));
        glyf.insert(glyf.end(), g.begin(), g.end());
    }
    Put16(loca, uint32_t(glyf.size() / 2));

    Bytes head;
    Put32(head, 0x00010000);
    Put32(head, 0x00010000);
    Put32(head, 0);          // checksum adjustment, not checked
    Put32(head, 0x5F0F3CF5); // magic
    Put16(head, 0x000B);
    Put16(head, 1000); // units per em
    for (int i = 0; i < 4; ++i)
        Put32(head, 0); // created, modified
    // The box common to all glyphs. It holds the square (x 100 to 600, y 0 to 700) and the
    // triangle (x 50 to 650, y 0 to 650), so it has to grow if a glyph does.
    for (uint32_t v : {0u, 0u, 700u, 700u})
        Put16(head, v);
    Put16(head, 0); // mac style
    Put16(head, 8); // lowest readable size
    Put16(head, 2); // direction hint
    Put16(head, 0); // short loca
    Put16(head, 0); // glyph data format

    Bytes hhea;
    Put32(hhea, 0x00010000);
    // Ascender 800 and descender -200 add up to the 1000 units of the em, with no extra line gap
    // after them.
    Put16(hhea, 800);
    Put16(hhea, uint32_t(-200) & 0xFFFF);
    Put16(hhea, 0);
    Put16(hhea, 700); // widest advance
    for (int i = 0; i < 3; ++i)
        Put16(hhea, 0);
    Put16(hhea, 1); // caret slope rise
    for (int i = 0; i < 7; ++i)
        Put16(hhea, 0);
    // As many long metrics as glyphs, so hmtx must hold a full advance and bearing pair for each
    // one, as the loop below writes.
    Put16(hhea, count); // long metrics

    Bytes maxp;
    Put32(maxp, 0x00010000);
    Put16(maxp, count);
    // The limits have to cover the glyphs above, because a reader may size its buffers from them:
    // the square has the most points, four, and every outline has one contour.
    Put16(maxp, 4); // most points
    Put16(maxp, 1); // most contours
    Put16(maxp, 0);
    Put16(maxp, 0);
    Put16(maxp, 2); // zones
    for (int i = 0; i < 8; ++i)
        Put16(maxp, 0);

    Bytes hmtx;
    for (uint32_t i = 0; i < count; ++i) {
        Put16(hmtx, 700);
        Put16(hmtx, i == 0 ? 0 : 50);
    }

    // Format 4: 'A' to glyph 1, U+25A1 to glyph 2, and the closing segment.
    const uint16_t starts[] = {0x41, 0x25A1, 0xFFFF};
    // A character's glyph is its code plus the delta, modulo 65536. For 'A' the delta 1 - 0x41
    // wraps to 0xFFC0, and 0x41 + 0xFFC0 leaves 1; 0x25A1 ends up at 2 in the same way. The
    // closing segment gives 0xFFFF + 1 = 0, the .notdef glyph.
    const uint16_t deltas[] = {uint16_t(1 - 0x41), uint16_t(2 - 0x25A1), 1};
    Bytes sub;
    Put16(sub, 4);
    // The subtable length: 16 bytes of fixed fields, counting the two padding bytes between end
    // and start codes, plus 8 bytes for each of three segments, 40 in all.
    Put16(sub, 16 + 8 * 3);
    Put16(sub, 0);
    Put16(sub, 6); // segments x 2
    // Search hints derived from the three segments: the largest power of two not above 3 is 2,
    // doubled gives 4, its logarithm is 1, and the remainder is 6 - 4 = 2. They must change
    // together with the segment count.
    Put16(sub, 4);
    Put16(sub, 1);
    Put16(sub, 2);
    // The same array serves as end codes and, after the padding, as start codes, since each
    // segment spans a single character. The codes have to rise, as readers may search them by
    // halves.
    for (uint16_t c : starts)
        Put16(sub, c); // end codes
    Put16(sub, 0);
    for (uint16_t c : starts)
        Put16(sub, c);
    for (uint16_t d : deltas)
        Put16(sub, d);
    // A zero range offset for each segment means the glyph comes from the delta alone, so no glyph
    // array follows.
    for (int i = 0; i < 3; ++i)
        Put16(sub, 0);
    Bytes cmap;
    Put16(cmap, 0);
    Put16(cmap, 1);
    Put16(cmap, 3); // Windows
    Put16(cmap, 1); // Unicode BMP
    // The subtable begins after the 4-byte header and the single 8-byte record, hence 12.
    Put32(cmap, 12);
    cmap.insert(cmap.end(), sub.begin(), sub.end());

    // Tables in tag order, each on a four-byte boundary.
    const std::vector<std::pair<std::string, Bytes>> tables = {
        {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}};
    Bytes font;
    Put32(font, 0x00010000);
    Put16(font, uint32_t(tables.size()));
    // Search hints for the seven tables: the largest power of two not above 7 is 4, times 16 gives
    // 64, its logarithm is 2, and the next line yields 7 * 16 - 64 = 48. The 64 and the 2 are
    // constants and hold for four to seven tables.
    Put16(font, 64);
    Put16(font, 2);
    Put16(font, uint32_t(tables.size()) * 16 - 64);
    // Table data starts after the 12-byte header and seven 16-byte directory entries, at 124. That
    // is a multiple of four, so padding the body to four bytes also aligns the tables within the
    // file.
    uint32_t offset = 12 + 16 * uint32_t(tables.size());
    Bytes body;
    for (const auto& table : tables) {
        font.insert(font.end(), table.first.begin(), table.first.end());
        Put32(font, 0); // checksum, not checked
        // The offset is taken before the table is added to the body, so it points at its first
        // byte: cmap lies at 124 and, being 52 bytes long, puts glyf at 176.
        Put32(font, offset + uint32_t(body.size()));
        // The length leaves the padding out. The head table is recorded as 54 bytes although it
        // takes up 56.
        Put32(font, uint32_t(table.second.size()));
        body.insert(body.end(), table.second.begin(), table.second.end());
        while (body.size() % 4)
            body.push_back(0);
    }
    font.insert(font.end(), body.begin(), body.end());
    return font;
}

void FontSeeds()
{
    // Four characters of two bytes each, high byte first. 'A' and U+25A1 are in both fonts; 'B'
    // and the space are in neither, which covers the lookup of a missing glyph.
    const Bytes chars = {0x00, 'A', 0x25, 0xA1, 0x00, 'B', 0x00, ' '};
    // Two parameter bytes stand before the characters. The second is 0 in the plain seeds and 2 or
    // 3 in the outlined ones.
    Seed("font", "bdf-plain", Cat({{12, 0}, chars, Of(BdfFont())}));
    Seed("font", "bdf-outlined", Cat({{20, 2}, chars, Of(BdfFont())}));
    Seed("font", "truetype-plain", Cat({{20, 0}, chars, TrueTypeFont()}));
    Seed("font", "truetype-outlined", Cat({{40, 3}, chars, TrueTypeFont()}));
}

// --- sounds ---------------------------------------------------------------------

void AudioSeeds()
{
    // Mode byte 0 goes with the WAV files and 1 with the Ogg file. The WAV variants change
    // channels, rate and sample size, and the third builds its chunks by hand to get the longer
    // format block of the extensible form.
    Seed("audio", "wav-mono-8", Cat({{0x00}, Of(TestAudio::Wav(1, 8000, 8, TestAudio::Ramp(64)))}));
    Seed("audio", "wav-stereo-16", Cat({{0x00}, Of(TestAudio::Wav(2, 22050, 16, TestAudio::Ramp(128)))}));
    Seed("audio", "wav-extensible",
         Cat({{0x00},
              Of(TestAudio::RiffWave(TestAudio::Chunk("fmt ", TestAudio::FmtPayload(0xFFFE, 2, 11025, 16, 3, 40)) +
                                     TestAudio::Chunk("data", TestAudio::Ramp(32))))}));
    // The encoder writes to a path, so the tone passes through the temporary directory and is read
    // back. The file is removed once its seed is written.
    const fs::path ogg = fs::temp_directory_path() / "lumora-seed-tone.ogg";
    if (!TestAudio::WriteOgg(ogg.string(), 8000, 1, 0.05))
        throw std::runtime_error("cannot encode the Ogg seed");
    Seed("audio", "ogg-tone", Cat({{0x01}, Of(ReadText(ogg))}));
    fs::remove(ogg);
}

// --- account login ----------------------------------------------------------

Bytes ReplyFrame(const Bytes& body, const Bytes& key)
{
    // The cipher text is longer than the plain text, so the buffer has 17 bytes to spare. The
    // length goes in as the size of the buffer and is used afterwards as the number of bytes
    // produced; the rest of the buffer is not copied.
    Bytes cipher(body.size() + 17);
    int32_t length = int32_t(cipher.size());
    if (!MivoEncrypt(0, body.data(), int32_t(body.size()), key.data(), cipher.data(), &length))
        throw std::runtime_error("cannot encipher a reply");
    Bytes frame = {0x02};
    // The total counts the whole frame: 16 bytes in front (the start byte, this two-byte length
    // and 13 numbered filler bytes), the cipher text and the end byte 0x03. For 40 bytes of cipher
    // text it is 57, stored as 0x00 0x39.
    const uint16_t total = uint16_t(16 + length + 1);
    frame.push_back(uint8_t(total >> 8));
    frame.push_back(uint8_t(total));
    for (int i = 0; i < 13; ++i)
        frame.push_back(uint8_t(i));
    frame.insert(frame.end(), cipher.begin(), cipher.begin() + length);
    frame.push_back(0x03);
    return frame;
}

void AccountLoginSeeds()
{
    // Every seed of this harness carries these 16 bytes right after the mode byte, and the same
    // key enciphers the reply and the ticket record below, so the harness can decipher both.
    Bytes key(16);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(0x30 + i);

    Bytes tlvs;
    for (uint16_t tag : {0x2, 0xa, 0x17, 0x18, 0x100, 0x105, 0x107, 0x113, 0x116, 0x118, 0x11a, 0x11d, 0x11f, 0x130,
                         0x140, 0x141, 0x999}) {
        // Each record is encoded into a fresh vector and then added, so the list is the plain
        // sequence of records in the order of the tags above.
        std::vector<uint8_t> one;
        FenwickTlvFactory::initTlvWithTag(tag)->encode(one);
        tlvs.insert(tlvs.end(), one.begin(), one.end());
    }
    const Bytes reply = ReplyFrame(Cat({{0x00, 0x02}, tlvs}), key);
    Seed("accountlogin", "reply-frame", Cat({{0x00}, key, reply}));
    Seed("accountlogin", "tlv-list", Cat({{0x01}, key, tlvs}));
    // Cuts the frame down to its cipher text by dropping the 16 bytes in front and the end byte.
    // It depends on the layout that ReplyFrame writes and must change with it.
    Seed("accountlogin", "cipher", Cat({{0x02}, key, Bytes(reply.begin() + 16, reply.end() - 1)}));

    MemUserAppidSig user(8001, 0x601, 1);
    user.setUserUin(10001);
    MemSig ticket;
    ticket.sigName = "TGTGT";
    ticket.dwAppid = 0x601;
    ticket.sig = Bytes(20, 0x11);
    ticket.sigKey = Bytes(16, 0x22);
    std::vector<uint8_t> plain;
    std::vector<uint8_t> enciphered;
    // One ticket is encoded twice, without a key for the plain record and with it for the
    // enciphered one, so both seeds describe the same login.
    if (!user.encodeUserPwdSig(ticket, nullptr, plain) || !user.encodeUserPwdSig(ticket, &key, enciphered))
        throw std::runtime_error("cannot make the ticket records");
    Seed("accountlogin", "record-plain", Cat({{0x03}, key, plain}));
    // The enciphered record's first eight bytes are the ids the harness takes
    // for its reader; the plain ids stand in front of the cipher text.
    Seed("accountlogin", "record-enciphered", Cat({{0x04}, key, enciphered}));

    // The store goes through the real Save to a temporary file, so the seed has the layout that
    // code writes. The file is removed afterwards.
    const fs::path store = fs::temp_directory_path() / "lumora-seed-store.json";
    FenwickKeyValueFile::Save(store.string(), {{"Ksid", "00ff10"}, {"kSecValueData", "6869"}});
    Seed("accountlogin", "key-value-file", Cat({{0x05}, key, Of(ReadText(store))}));
    fs::remove(store);

    // The engine deciphers a nested 0x119 under its ticket key, zero until
    // a login sets one.
    const Bytes zeroKey(16, 0);
    Bytes nestedPlain = {0x00, 0x02};
    for (uint16_t tag : {0x114, 0x11d}) {
        std::vector<uint8_t> one;
        FenwickTlvFactory::initTlvWithTag(tag)->encode(one);
        nestedPlain.insert(nestedPlain.end(), one.begin(), one.end());
    }
    // Room for the growth of the cipher text. As in ReplyFrame, the length comes back as the size
    // really produced, and the resize below drops the surplus before the size is written into the
    // field header.
    Bytes nested(nestedPlain.size() + 32);
    int32_t nestedLength = int32_t(nested.size());
    if (!MivoEncrypt(0, nestedPlain.data(), int32_t(nestedPlain.size()), zeroKey.data(), nested.data(),
                     &nestedLength))
        throw std::runtime_error("cannot encipher a nested list");
    nested.resize(size_t(nestedLength));
    // A record is a two-byte tag, a two-byte length with the high byte first, and the value. Bytes
    // 2 and 3 are thus the length of the first record, and adding the 4 header bytes gives where
    // it ends: a value of 20 bytes would end at 24.
    const size_t firstField = 4 + ((size_t(tlvs[2]) << 8) | tlvs[3]);
    Bytes fields = {0x00, 0x02};
    fields.insert(fields.end(), tlvs.begin(), tlvs.begin() + std::ptrdiff_t(firstField));
    // The header of tag 0x119 is written by hand because its value is the cipher text made above
    // and not something the factory encodes.
    fields.insert(fields.end(), {0x01, 0x19, uint8_t(nested.size() >> 8), uint8_t(nested.size())});
    fields.insert(fields.end(), nested.begin(), nested.end());
    Seed("accountlogin", "engine-fields", Cat({{0x06}, key, fields}));
    // The list mixes an object with the bare number 7, so the reader also meets an entry that is
    // not an object.
    Seed("accountlogin", "login-log",
         Cat({{0x07}, key, Of("[{\"type\":\"ping\",\"start\":\"1\",\"log\":[{\"cmd\":\"0x811\"}]},7]")}));
}

// --- analytics ----------------------------------------------------------------

std::vector<char> Chars(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// The analytics code works on vectors of char, the seeds on unsigned bytes. The conversion keeps
// the bit pattern, so a char of -1 becomes 0xFF.
Bytes OfChars(const std::vector<char>& chars)
{
    return Bytes(chars.begin(), chars.end());
}

void AnalyticsSeeds()
{
    // Eight bytes, the key size of DES. The key follows the mode byte in every seed of this
    // harness and also enciphers the des seed at the end.
    const Bytes key = Of("k3y-8byt");
    strategy::SecurityStrategyPackage security;
    security.encryKey = "reqKey01";
    security.encryPublicKey = "rspKey01";
    security.encryAlgorithm = 1;
    security.zipAlgorithm = 2;
    strategy::UploadStrategyPackage upload;
    // Two payloads in one, each under its own number: 7 for the security settings, as in the
    // envelope of its own below, and 8 for the upload settings, as in the response body.
    const std::vector<char> mix = AnaServerEnvelope::MixPayload(
        {{7, AnaServerEnvelope::SecurityPayload(security)}, {8, AnaServerEnvelope::UploadPayload(upload)}});
    // Each envelope is written in both forms, so the reader's unpacking path and its plain path
    // both have a valid input.
    for (bool packed : {false, true}) {
        const std::string how = packed ? "packed" : "plain";
        Seed("analytics", "envelope-security-" + how,
             Cat({{0x00},
                  key,
                  OfChars(
                      AnaServerEnvelope::WriteResponse(0, 7, AnaServerEnvelope::SecurityPayload(security), packed))}));
        Seed("analytics", "envelope-mix-" + how,
             Cat({{0x00}, key, OfChars(AnaServerEnvelope::WriteResponse(0, 10, mix, packed))}));
    }

    common::ResponsePackage body;
    body.cmd = 8;
    body.sBuffer = AnaServerEnvelope::UploadPayload(upload);
    body.gateWayIp = "127.0.0.1";
    body.encryType = -1;
    body.zipType = -1;
    analyticsplover::BriskOutputStream os;
    os.write(body, 0);
    Seed("analytics", "response-body", Cat({{0x01}, key, OfChars(os.bytes())}));
    Seed("analytics", "mix-model", Cat({{0x02}, key, OfChars(mix)}));

    const std::vector<char> text = Chars("analytics body analytics body");
    // Both helpers may return nothing, in which case that seed is left out and the run goes on.
    // The two share mode 3. The text repeats itself so that compression has something to shorten.
    if (auto zipped = AnaZipUtil::getAnaZipUtil(kAnaZipGzip)->zip(text))
        Seed("analytics", "gzip", Cat({{0x03}, key, OfChars(*zipped)}));
    if (auto des = AnaEncryptUtil::enCryptDES(text, std::string(key.begin(), key.end())))
        Seed("analytics", "des", Cat({{0x03}, key, OfChars(*des)}));
}

// --- file names, settings --------------------------------------------------------

void FileNameSeeds()
{
    // One list with the awkward cases side by side: a CR LF line end, empty lines, backslashes as
    // separators, a name with several dots, a path leading to the parent directory, and a last
    // line without a line feed.
    const Bytes list = Of("Config/Game/Pairlink/GameCfg.ocry\nImage/ui.pzd\r\n\n\nSound/click.wav\n"
                          "a\\b\\c.d.e\n../outside.txt\nlast-without-feed");
    Seed("filenames", "list", Cat({{0x00}, list}));
    Seed("filenames", "list-installed", Cat({{0x01}, list}));
}

void DeploySeeds()
{
    const Bytes file = Of(ReadText(g_bundle / "Settings/deploy.json"));
    // There is no mode byte here: the first line, up to its line feed, is the key to look up, and
    // the JSON text follows.
    Seed("deploy", "bundle-file", Cat({Of("analytics.responseKey\n"), file}));
    Seed("deploy", "nested-key", Cat({Of("accountLogin.builtinHostPort.x\n"), file}));
    // The key leads to an array rather than a single value. The number is -2^63, the smallest
    // signed 64-bit one, and 1e308 lies near the top of the double range. The doubled backslash
    // puts the six characters of the escape into the file, so the parser has to produce the zero
    // character itself.
    Seed("deploy", "kinds", Of("a.b\n{\"a\":{\"b\":[1,2]},\"n\":-9223372036854775808,\"f\":1e308,\"s\":\"\\u0000\"}"));
}

// Update replies as the tests' server writes them (whole, with every
// optional group, and refused), versions, and package archives.
void ResourceUpdateSeeds()
{
    UpdateScriptAnswer packages;
    packages.moreFollow = 1;
    packages.packages = {{"1.0.0.2", "a.zip", 120, std::string(32, 'a'), 1, 3, "http://127.0.0.1/a.zip"},
                         {"1.0.1.0", "full.zip", 9, std::string(32, 'b'), 0, 1, "https://127.0.0.1/full"},
                         {"1.0.0.3", "second.zip", 7, std::string(32, 'c'), 1, 2, "http://127.0.0.1/c"}};
    UpdateScriptAnswer refused;
    refused.kind = UpdateScriptAnswer::Kind::Result;
    refused.result = 105;
    // Mode 0 takes a reply, 1 a version and 2 an archive. Bytes{0} is one zero byte, not an empty
    // vector.
    Seed("resourceupdate", "reply-packages", Cat({Bytes{0}, Of(FakeUpdateServer::BuildReply(packages, 7))}));
    Seed("resourceupdate", "reply-empty", Cat({Bytes{0}, Of(FakeUpdateServer::BuildReply(UpdateScriptAnswer(), 1))}));
    Seed("resourceupdate", "reply-refused", Cat({Bytes{0}, Of(FakeUpdateServer::BuildReply(refused, 2))}));
    // The second part is above 65535, so it does not fit in 16 bits.
    Seed("resourceupdate", "version", Cat({Bytes{1}, Of("1.70000.3.4")}));
    // The archive has a directory entry, a file of one byte and a file of 300 equal bytes that
    // compresses well; the seed after it holds the stored form.
    Seed("resourceupdate", "archive",
         Cat({Bytes{2}, Of(MakeTestZip({{"Art/", ""}, {"Art/a.txt", "a"}, {"Language/b.csv", std::string(300, 'b')}}))}));
    Seed("resourceupdate", "archive-stored", Cat({Bytes{2}, Of(MakeTestZip({{"c.txt", "stored bytes"}}, 0))}));
}

// Records of the save file: type, key length, value length, then the key and
// the value in 32 bytes each, little-endian.
Bytes SaveRecord(int32_t type, int32_t keyLength, int32_t valueLength, const std::string& key, const std::string& value)
{
    // 12 bytes of numbers and two fields of 32 make 76. Starting from zeros pads a short key or
    // value.
    Bytes record(76, 0);
    const int32_t fields[] = {type, keyLength, valueLength};
    // Writes each number lowest byte first, at offsets 0, 4 and 8. It is made unsigned before the
    // shift so that negative lengths work too: -5 becomes FB FF FF FF.
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 4; ++i)
            record[4 * f + i] = static_cast<uint8_t>(static_cast<uint32_t>(fields[f]) >> (8 * i));
    // At most 32 bytes are copied, so long text is cut and cannot run into the next field or past
    // the record. The lengths in the header come from the arguments, not from the text, which lets
    // a seed state a length that does not match.
    std::memcpy(&record[12], key.data(), std::min<size_t>(key.size(), 32));
    std::memcpy(&record[44], value.data(), std::min<size_t>(value.size(), 32));
    return record;
}

void SaveFileSeeds()
{
    // The first three records state the true lengths of their texts. The last one claims a value
    // of 40 bytes, more than the 32 its field has. The four bytes of tail after them are too few
    // for another record.
    const Bytes records = Cat({SaveRecord(1, 5, 1, "Sound", "0"), SaveRecord(2, 12, 8, "FLOW20261212", "1.500000"),
                               SaveRecord(1, 9, 1, "QuickItem", "5"), SaveRecord(3, 7, 40, "logFile", "/tmp/x")});
    Seed("savefile", "records", Cat({{0x00}, records, Of("tail")}));
    // A negative key length and a value length far above the field, over fields filled to the last
    // byte, so no zero ends either text.
    Seed("savefile", "damaged-lengths",
         Cat({{0x00}, SaveRecord(1, -5, 1000, std::string(32, 'k'), std::string(32, '9'))}));
    // In mode 1 a block of 36 bytes comes before the records, with the player id at its start.
    // Byte 32 is 0 in this seed and 1 in the next.
    Bytes lastLogin(36, 0);
    std::memcpy(&lastLogin[0], "p1", 2);
    Seed("savefile", "last-login", Cat({{0x01}, lastLogin, records}));
    Bytes unsafe(36, 0);
    // The id reads as a path to the parent directory, for the case where an id is not a plain
    // name.
    std::memcpy(&unsafe[0], "../up", 5);
    unsafe[32] = 1;
    Seed("savefile", "unsafe-id", Cat({{0x01}, unsafe, SaveRecord(1, 8, 1, "Language", "2")}));
}

// --- sprite assets ------------------------------------------------------------

// Each file in XML as the tests write it, and its binary form as the library
// saves it, behind the mode byte of fuzz/sprite.cpp (kind, bit 2 for XML).
void SpriteSeeds()
{
    using namespace AssetTexts;
    // The context must exist before NPRender::Init and outlive NPRender::ShutDown. As a local
    // declared first it is destroyed when the function returns, after the shutdown calls at the
    // end.
    HeadlessGL gl(16, 16);
    if (!gl.Ok())
        throw std::runtime_error(std::string("no GL context for the sprite seeds: ") + gl.Error());
    NPConfig::Reset();
    // Points the resource metadata at a directory that is not created here, and does so before the
    // library starts.
    NPConfig::m2DSResourceMeta = (fs::temp_directory_path() / "lumora-seed-no-catalogue/").string();
    NPRender::Init();
    NP2DSLib::Init();
    // A placement fragment used by both the first image reference of the frame file and the last
    // key of the actor file, so both readers meet angle, scale, colour and filter.
    const std::string placed = "<LocalAngle>15</LocalAngle><WorldScale x=\"2\" y=\"0.5\" z=\"1\"/>"
                               "<BColor A=\"0.5\" R=\"1\" G=\"0.25\" B=\"0\"/><Filter>1</Filter>";
    // The kind numbers choose the asset class in the switch below and form the low two bits of the
    // mode byte, so the three have to agree.
    const struct
    {
        const char* name;
        uint8_t kind;
        std::string xml;
    } files[] = {
        {"image", 0, ImageFile("", "tex.pzd", Image(0, "box", 1, 2, 30, 40) + Image(9, "dot", 3, 4, 5, 6))},
        {"frame", 1,
         FrameFile(Frame(0, "plain", ImageRef(7, 0, 3, 4, placed) + ImageRef(7, 9, 0, 0),
                         "<ColliderList><Collider Name=\"hit\" Type=\"0\" LT=\"-1\" TP=\"2\" RT=\"30\" "
                         "BM=\"40\"/></ColliderList>"))},
        {"actor", 2,
         ActorFile(
             Actor(2, "walk", Layer("body", Key(11, 0, 0, "<Event>go</Event>") + Key(11, 4, 6, placed)), true, 2))},
        {"scene", 3,
         Xml("<SceneLayerList><SceneLayer Name=\"ground\" Type=\"2\" CellR=\"3\" CellC=\"4\" CellW=\"64\" "
             "CellH=\"32\"><NP2DSFrameRef Row=\"1\" Col=\"2\" Name=\"tree\" Resfile=\"11\" Frameid=\"4\">"
             "<SceneParamList><SceneParam Name=\"kind\" Text=\"oak\"/></SceneParamList></NP2DSFrameRef>"
             "<NP2DSActorRef Name=\"walker\" Resfile=\"21\" Actorid=\"2\"/>"
             "<NP2DSLogicRef Row=\"0\" Col=\"0\" Name=\"gate\" Logic=\"3\"/></SceneLayer></SceneLayerList>")},
    };
    const fs::path scratch = fs::temp_directory_path() / "lumora-seed-sprite";
    fs::create_directories(scratch);
    for (const auto& file : files) {
        // Setting bit 2 marks the XML form: the frame file, kind 1, is stored as mode 5 here and
        // as mode 1 in its binary form.
        Seed("sprite", std::string(file.name) + "-xml", Cat({{uint8_t(file.kind | 4)}, Of(file.xml)}));
        const fs::path xml = scratch / "in.xml";
        const fs::path bin = scratch / "out.bin";
        // The stream is a temporary that closes at the end of this statement. That flushes the
        // text, so LoadXml below reads a complete file.
        std::ofstream(xml, std::ios::binary | std::ios::trunc) << file.xml;
        // A new object for each file, released at the end of the round, so none is left when the
        // library is shut down.
        NPOwned<NP2DSAssetFile> asset;
        switch (file.kind) {
        case 0: asset.reset(new NP2DSImageFile(0, "seed")); break;
        case 1: asset.reset(new NP2DSFrameFile(0, "seed")); break;
        case 2: asset.reset(new NP2DSActorFile(0, "seed")); break;
        default: asset.reset(new NP2DSSceneFile(0, "seed")); break;
        }
        // The binary is saved only if the XML loaded, and either failure stops the run, so a stale
        // out.bin of the round before is not taken for this one.
        if (!asset->LoadXml(xml.string()) || !asset->SaveBin(bin.string()))
            throw std::runtime_error(std::string("cannot make the binary ") + file.name + " file");
        Seed("sprite", std::string(file.name) + "-bin", Cat({{file.kind}, Of(ReadText(bin))}));
    }
    fs::remove_all(scratch);
    // Shut down in the reverse order of the start, and then the configuration is reset so that the
    // path set above does not reach code that runs later.
    NP2DSLib::ShutDown();
    NPRender::ShutDown();
    NPConfig::Reset();
}

} // namespace

// Returns 2 for wrong arguments, 1 when a seed could not be made and 0 when all were written.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR BUNDLE_DIR\n", argv[0]);
        return 2;
    }
    g_corpus = argv[1];
    g_bundle = argv[2];
    // The first exception ends the run: later groups are not written, and the seeds already on
    // disk stay. Filesystem errors arrive here as well, since they derive from std::exception.
    try {
        ProtocolSeeds();
        SocketSeeds();
        ValueSeeds();
        OcrySeeds();
        PairlinkSeeds();
        ImageSeeds();
        FontSeeds();
        AudioSeeds();
        AccountLoginSeeds();
        AnalyticsSeeds();
        FileNameSeeds();
        DeploySeeds();
        SpriteSeeds();
        SaveFileSeeds();
        ResourceUpdateSeeds();
        LocalServerSeeds();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_seed_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
