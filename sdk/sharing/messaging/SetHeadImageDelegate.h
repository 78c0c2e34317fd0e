#pragma once

#include <string>

#include "VarnholtImage.h"

class SetHeadImageViewController;

// What the head-image screen asks of its delegate (the OAuth session), both
// optional: take the cropped picture for upload, and close the screen.
class setHeadImageDelegate
{
public:
    virtual ~setHeadImageDelegate() = default;
    // The upload's sequence number, or -1 when the picture cannot be taken.
    virtual int didFinishedSetUserLocalPic(SetHeadImageViewController* /*screen*/, const VarnholtImage* /*image*/,
                                           const std::string& /*fileName*/)
    {
        return -1;
    }
    // The screen is done; `seq` is its running upload's, or -1.
    virtual bool didCancelled(int /*seq*/) { return false; }
};
