/*
 * Holds the process-wide report sink as an unowned pointer, with a do-nothing sink as fallback.
 */
#include "LumoraReportSink.h"

namespace {
LumoraReportSink* g_sink = nullptr;
} // namespace

LumoraReportSink& LumoraReportSink::Current()
{
    static LumoraReportSink quiet;
    return g_sink != nullptr ? *g_sink : quiet;
}

void LumoraReportSink::Set(LumoraReportSink* sink)
{
    g_sink = sink;
}
