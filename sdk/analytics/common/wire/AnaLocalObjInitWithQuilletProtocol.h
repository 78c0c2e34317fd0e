#pragma once

namespace analyticsplover {
class BriskInputStream;
}

// A payload object that fills itself from a codec reader positioned on its
// bytes. Codec errors propagate.
class AnaLocalObjInitWithQuilletProtocol
{
public:
    virtual ~AnaLocalObjInitWithQuilletProtocol() = default;
    virtual void initLocalObjWithQuilletBuffer(analyticsplover::BriskInputStream* is) = 0;
};
