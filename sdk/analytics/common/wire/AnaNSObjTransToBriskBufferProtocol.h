#pragma once

namespace analyticsplover {
class BriskOutputStream;
}

// A payload object that writes its fields into a codec writer, at the top
// level (no struct heads around them).
class AnaNSObjTransToBriskBufferProtocol
{
public:
    virtual ~AnaNSObjTransToBriskBufferProtocol() = default;
    // Does nothing without a writer. Codec errors propagate.
    virtual void setDataToBuffer(analyticsplover::BriskOutputStream* os) = 0;
};
