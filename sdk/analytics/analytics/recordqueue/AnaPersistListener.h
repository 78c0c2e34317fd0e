#pragma once

// Told after each batch the write-behind queue has written (or discarded);
// in the running SDK, the batched upload's size checker.
class AnaPersistListener
{
public:
    virtual ~AnaPersistListener() = default;
    virtual void onPersist() = 0;
};
