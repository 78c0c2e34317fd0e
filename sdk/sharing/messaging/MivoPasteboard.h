#pragma once

#include "SharingPasteboard.h"

#include <optional>
#include <string>

// A system pasteboard the host shares with the messaging app, by name. Each
// access fetches the named pasteboard (made when missing, persistent); data
// is kept under a type equal to the name, on the named pasteboard or, when
// asked, on the general one. Stored values are keyed archives; an empty
// value is "no data".
class MivoPasteboard
{
public:
    explicit MivoPasteboard(std::string name) : m_name(std::move(name)) {}
    virtual ~MivoPasteboard() = default;
    MivoPasteboard(const MivoPasteboard&) = delete;
    MivoPasteboard& operator=(const MivoPasteboard&) = delete;

    const std::string& name() const { return m_name; }
    // No data under the type, on the named and on the general pasteboard.
    void clear();

protected:
    // The named pasteboard, or the general one; nothing when it cannot be had.
    std::optional<SharingPasteboard> Board(bool general) const;
    // Nothing when no data (or empty data) is stored.
    std::optional<SharingBytes> Read(bool general) const;
    // Nothing stores no data.
    bool Write(const std::optional<SharingBytes>& bytes, bool general);

private:
    const std::string m_name;
};
