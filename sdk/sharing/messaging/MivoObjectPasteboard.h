#pragma once

#include "MivoArchivable.h"
#include "MivoPasteboard.h"

// A named pasteboard holding one archived value.
class MivoObjectPasteboard : public MivoPasteboard
{
public:
    using MivoPasteboard::MivoPasteboard;

    // Stores the value's archive; null (or a value that does not archive)
    // stores no data.
    void setObject(const MivoArchivable* object);
    void setObjectByGeneralPastboard(const MivoArchivable* object);
    // Nothing when no data is stored or it does not unarchive.
    std::optional<MivoArchivable> object() const;
    std::optional<MivoArchivable> objectFromGeneralPastboard() const;
};
