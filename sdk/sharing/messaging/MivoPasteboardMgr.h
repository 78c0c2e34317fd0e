#pragma once

#include "MivoArrayPasteboard.h"
#include "MivoObjectPasteboard.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Hands out one pasteboard object per name. A name stays bound to the kind
// it was first asked for: asking for the other kind gives null.
class MivoPasteboardMgr
{
public:
    // The process-wide manager, made at first use.
    static MivoPasteboardMgr& instance();
    // Forgets the process-wide manager and its pasteboards (tests).
    static void destroy();

    MivoPasteboardMgr() { boards.reserve(2); }

    // Null for a missing or empty name or a name bound to the other kind.
    std::shared_ptr<MivoObjectPasteboard> getObjectPasteboardByName(const std::optional<std::string>& name);
    std::shared_ptr<MivoArrayPasteboard> getArrayPasteboardByName(const std::optional<std::string>& name);

    std::vector<std::shared_ptr<MivoPasteboard>> boards;

private:
    template <class T>
    std::shared_ptr<T> Get(const std::optional<std::string>& name);
};
