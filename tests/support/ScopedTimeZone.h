#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// The process's TZ set for the life of the object (UTC unless told), put
// back as it was afterwards: tests of local dates run in a known zone.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone = "UTC")
    {
        const char* before = std::getenv("TZ");
        m_had = before != nullptr;
        if (m_had)
            m_zone = before;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_had = false;
    std::string m_zone;
};
