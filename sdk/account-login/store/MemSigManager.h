#pragma once

#include "MemSig.h"

#include <map>
#include <memory>
#include <string>

// The tickets of one app id, one per name.
class MemSigManager
{
public:
    // Stores the ticket under its name, replacing one of the same name.
    void addSig(std::shared_ptr<MemSig> sig);
    std::shared_ptr<MemSig> sigByName(const std::string& name) const;
    void printSig() const;

    std::map<std::string, std::shared_ptr<MemSig>> sigDict;
};
