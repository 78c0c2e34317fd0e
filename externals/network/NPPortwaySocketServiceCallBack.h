#pragma once

// The login side of a portway socket service: told how the authentication
// of the connection ended, and asked to refresh the ticket.
class NPPortwaySocketServiceCallBack
{
public:
    virtual ~NPPortwaySocketServiceCallBack() = default;
    virtual void OnAuthSuccess() = 0;
    virtual void OnAuthFailed(int code) = 0;
    virtual void DoUpdateSig() = 0;
};
