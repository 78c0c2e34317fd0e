#pragma once

#include <string>

#include "NPObjectRef.h"

// An engine object with a number and a name (GUI controls, assets, textures).
// The id is 0xFFFFFFFF while unset.
class NPObjectNEK : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    static constexpr unsigned int kNoID = 0xFFFFFFFFu;

    NPObjectNEK() = default;
    NPObjectNEK(unsigned int id, const std::string& name);
    ~NPObjectNEK() override = default;

    unsigned int GetID() const { return m_uiID; }
    void SetID(unsigned int id) { m_uiID = id; }
    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }

private:
    unsigned int m_uiID = kNoID;
    std::string m_strName;
};
