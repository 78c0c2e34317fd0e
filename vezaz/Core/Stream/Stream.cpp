#include "Stream.h"

namespace Vezaz {

Stream::~Stream() = default;

} // namespace Vezaz
