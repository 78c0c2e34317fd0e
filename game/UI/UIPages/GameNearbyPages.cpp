/*
 * Forwards both outcomes of sending a paper to the nearby-player page, if there is one.
 */
#include "GameNearbyPages.h"

#include "LBSInformationUIImp.h"

namespace Lumora {

void GameNearbyPages::ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, const PaperRecordData* record)
{
    // The page's method takes a non-const record pointer, hence the cast.
    if (LBSInformationUIImp* card = LBSInformationUIImp::Find(false))
        card->ResponseSendPaperSuccess(reply, const_cast<PaperRecordData*>(record));
}

void GameNearbyPages::ResponseSendPaperFailure()
{
    if (LBSInformationUIImp* card = LBSInformationUIImp::Find(false))
        card->ResponseSendPaperFailure();
}

} // namespace Lumora
