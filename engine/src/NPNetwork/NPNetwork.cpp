/*
 * Initialises libcurl process-wide; call Init before any request thread starts.
 */
#include "NPNetwork.h"

#include <curl/curl.h>

void NPNetwork::Init()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

void NPNetwork::ShutDown() {}
