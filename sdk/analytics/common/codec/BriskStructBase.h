#pragma once

namespace analyticsplover {

// Empty base of every coded struct. A struct type T derives from it and has
//   void writeTo(BriskOutputStream& os) const;   // fields in ascending tag order
//   void readFrom(BriskInputStream& is);         // the same order, each with its required flag
// A struct that is the whole content of a buffer is just its fields; the
// StructBegin/StructEnd heads appear only around a struct that is a field.
struct BriskStructBase
{
};

} // namespace analyticsplover
