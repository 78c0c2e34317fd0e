#pragma once

namespace Lumora {

// What a tile visual asks of the rules component it reports to. The rules
// component implements it; tests give a small fake.
class PairlinkItemHost
{
public:
    virtual ~PairlinkItemHost() = default;
    // Pairs linked in the running combo (the display shows this + 1).
    virtual int GetComboCount() const = 0;
    // Whether a linked pair is on its way out (the link sound plays then).
    virtual bool HasPairBeingRemoved() const = 0;
    // The cell's record, handed as the data of the tile's AI messages.
    virtual void* GetCellRecord(int cell) = 0;
    // Whether the player uses an item in this game (item 1 doubles bombs).
    virtual bool IsItemInUse(int item) const = 0;
    // Mode scale times the global scale: the tile's drawing scale.
    virtual float GetItemScale() const { return 1.0f; }
    // Seconds a prepared tile takes to fade in (state PREPARE).
    virtual float GetPrepareTime() const { return 0.0f; }
};

} // namespace Lumora
