#pragma once

#include "AppCommunicateData.h"
#include "SharingPasteboard.h"

#include <optional>
#include <string>

// Carries records and their file data between the app and the chat app on
// named pasteboards, everything under the type "content":
//  - "tessel_data": app id -> record dictionary, a binary property list;
//  - "tessel_file": the last record's file data, raw up to kPacketBytes,
//    else a packet index {"packetCount": n, "tessel_file<i>": size of i};
//  - "tessel_file<i>": packet i of file data above kPacketBytes.
// The file pasteboards belong to no app id.
namespace AppCommunicate {

constexpr size_t kPacketBytes = 10485760;
// More packets than this in an index is damage, not a file (the codec sends
// at most 25 MiB, three packets).
constexpr int64_t kMaxPackets = 16;

std::string getDataPasteboardName();
std::string getFilePasteboardName();
std::string getFilePacketPasteboardName(unsigned long index);
// Created persistent when missing; nothing when the platform gives none.
std::optional<SharingPasteboard> getDataPasteboard();
std::optional<SharingPasteboard> getFilePasteboard();
std::optional<SharingPasteboard> getFilePacketPasteboard(unsigned long index);
void removeFilePacketPasteboard(unsigned long index);

// Every app's record dictionary, left in place; nothing when absent or no
// dictionary.
std::optional<SharingPlistValue::Dictionary> propertyListForAllApp();
// One app's record dictionary, which is taken off the pasteboard; the other
// apps' records stay.
std::optional<SharingPlistValue::Dictionary> propertyListForAppID(const TesselText& appId);
bool setPropertyList(const std::optional<SharingPlistValue::Dictionary>& record, const TesselText& appId);

bool setAppCommunicateData(const AppCommunicateData* data, const TesselText& appId);
std::optional<AppCommunicateData> appCommunicateDataForAppID(const TesselText& appId);

bool setFileData(const std::optional<SharingBytes>& data, const TesselText& appId);
// The file data: the raw content, or the packets of an index joined (and
// emptied). Nothing when a packet is missing or differs from its recorded
// size, rather than shorter data.
std::optional<SharingBytes> fileDataForAppID(const TesselText& appId);

} // namespace AppCommunicate
