#pragma once

// The whole game-server protocol: buffers, message structures, the command
// catalogue and the packet level.
#include "GsBody.h"
#include "GsHead.h"
#include "GsPack.h"
#include "MsgCatalogue.h"
#include "ProtoEnums.h"
#include "SkarnBuf.h"
