/*
 * Keeps callbacks in a list that RunAll walks front to back, with ids for withdrawing them.
 */
#include "v3oPerFrameHooks.h"

#include <utility>
#include <vector>

namespace {

struct Entry
{
    int id;
    std::string name;
    v3oPerFrameHooks::Hook hook;
};

std::vector<Entry> g_perFrameHooks;
// Clear leaves this counter alone, so an id from before it matches no later hook.
int g_nextId = 1;

} // namespace

int v3oPerFrameHooks::Add(const std::string& name, Hook hook)
{
    // Calling an empty std::function in RunAll would throw.
    if (!hook)
        return 0;
    int id = g_nextId++;
    g_perFrameHooks.push_back(Entry{id, name, std::move(hook)});
    return id;
}

void v3oPerFrameHooks::Remove(int id)
{
    for (auto it = g_perFrameHooks.begin(); it != g_perFrameHooks.end(); ++it) {
        if (it->id == id) {
            g_perFrameHooks.erase(it);
            return;
        }
    }
}

void v3oPerFrameHooks::RunAll()
{
    // A copy: hooks may add or remove hooks while they run.
    std::vector<Entry> frame = g_perFrameHooks;
    // A hook removed during this pass still runs in it, so its captures must outlive the pass.
    for (Entry& entry : frame)
        entry.hook();
}

void v3oPerFrameHooks::Clear()
{
    g_perFrameHooks.clear();
}

int v3oPerFrameHooks::Count()
{
    return static_cast<int>(g_perFrameHooks.size());
}
