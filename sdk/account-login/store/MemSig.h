#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One login ticket ("sig") of an app id: its name ("A2", "TGT", "ST", ... or
// the name of a password ticket), the ticket bytes and, for tickets that
// come with one, its key.
class MemSig
{
public:
    std::string sigName;
    uint32_t dwAppid = 0;
    std::vector<uint8_t> sig;
    std::vector<uint8_t> sigKey;

    // Lengths only: tickets and keys never reach a log.
    std::string description() const;
};
