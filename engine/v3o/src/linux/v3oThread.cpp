/*
 * Forwards its arguments unchanged to pthread_create, which returns an error number on failure.
 */
#include "v3oThread.h"

extern "C" int m3ethread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*),
                                void* argument)
{
    return pthread_create(thread, attributes, entry, argument);
}
