#pragma once

namespace Vezaz {

// The allocation policy of the framework: objects are created with the
// standard allocator. The policy is a template argument so that a class
// states which allocator owns it; only the standard one exists.
struct StdAlloc
{
};

template <class Alloc = StdAlloc>
class AllocObject
{
};

} // namespace Vezaz
