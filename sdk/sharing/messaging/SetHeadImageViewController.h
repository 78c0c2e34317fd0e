#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "APIResponse.h"
#include "VarnholtImage.h"
#include "VarnholtObject.h"
#include "VarnholtViewController.h"

// Screen controllers that VarnholtUiKit feeds; both optional (false: not
// taken).
class VarnholtUiViewControllerPro
{
public:
    virtual ~VarnholtUiViewControllerPro() = default;
    virtual bool setViewControllerData(const nlohmann::json&) { return false; }
    virtual bool setViewControllerResponse(const APIResponse&) { return false; }
};

// The head-image screen's controller as VarnholtUiKit makes and feeds it.
// The picking screen itself comes with the messaging-app layers; until then
// the controller is whatever the installed maker builds (tests install
// one).
class SetHeadImageViewController : public VarnholtViewController, public VarnholtUiViewControllerPro
{
public:
    std::string fileName;
    std::optional<std::string> nick;
    std::string appId;
    // The screen's delegate (the OAuth session); not owned.
    VarnholtObject* delegate = nullptr;

    virtual void setImage(const VarnholtImage& image) = 0;
    virtual void setNick(const std::string& text) { nick = text; }
};
