#pragma once

// Marks objects that can be written back to their files (sprite asset
// files). It has no fields and no virtual operations.
class NPNeedSave
{
};
