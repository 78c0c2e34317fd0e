#pragma once

#include <pthread.h>

extern "C" {

// Starts a POSIX thread; the result is pthread_create's. Used by the sound
// update thread, the HTTP client and the streaming workers.
int m3ethread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*), void* argument);

} // extern "C"
