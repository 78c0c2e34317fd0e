/*
 * Keeps one lazily made manager and, inside it, the pasteboards handed out so far. Both getters go
 * through Get, which searches by name before making anything. After destroy, references from
 * instance are invalid, while pasteboards still held by callers live on.
 */
#include "MivoPasteboardMgr.h"

namespace {

std::unique_ptr<MivoPasteboardMgr>& PasteboardInstance()
{
    static std::unique_ptr<MivoPasteboardMgr> instance;
    return instance;
}

} // namespace

MivoPasteboardMgr& MivoPasteboardMgr::instance()
{
    std::unique_ptr<MivoPasteboardMgr>& instance = PasteboardInstance();
    if (!instance)
        instance = std::make_unique<MivoPasteboardMgr>();
    return *instance;
}

void MivoPasteboardMgr::destroy()
{
    PasteboardInstance().reset();
}

template <class T>
std::shared_ptr<T> MivoPasteboardMgr::Get(const std::optional<std::string>& name)
{
    if (!name || name->empty())
        return nullptr;
    for (const std::shared_ptr<MivoPasteboard>& board : boards)
        if (board->name() == *name)
            return std::dynamic_pointer_cast<T>(board);
    auto board = std::make_shared<T>(*name);
    boards.push_back(board);
    return board;
}

std::shared_ptr<MivoObjectPasteboard> MivoPasteboardMgr::getObjectPasteboardByName(
    const std::optional<std::string>& name)
{
    return Get<MivoObjectPasteboard>(name);
}

std::shared_ptr<MivoArrayPasteboard> MivoPasteboardMgr::getArrayPasteboardByName(const std::optional<std::string>& name)
{
    return Get<MivoArrayPasteboard>(name);
}
