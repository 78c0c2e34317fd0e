/*
 * Packs test records as plain lines of text and reads them back from a request that the fake
 * server received, so tests can compare texts instead of bytes. TextPayload writes one string
 * under tag 0; TextsOf opens the outer map, takes the event record entry and reads that string
 * again. The two must change together.
 */
#pragma once

#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "AnaPackageKeys.h"
#include "AnaPkgElementsProtocol.h"
#include "AnaServerEnvelope.h"
#include "AnaTestRecord.h"
#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

// Carries test records under key 1 as their texts, one per line.
class TextPayload : public AnaObject, public AnaNSObjTransToBriskBufferProtocol, public AnaPkgElementsProtocol
{
public:
    void setDataToBuffer(analyticsplover::BriskOutputStream* os) override
    {
        std::string lines;
        // The newline separates records, so a record text that contains one would come back as
        // two.
        for (auto& record : m_records)
            lines += TextOf(record) + "\n";
        os->write(lines, 0);
    }
    void addPkgElements(const AnaObjectList& records) override { m_records = records; }
    AnaObjectList getPkgElements() const override { return m_records; }

private:
    AnaObjectList m_records;
};

inline std::vector<std::string> TextsOf(const AnaServerEnvelope::Request& request)
{
    std::map<int32_t, std::vector<char>> mix;
    analyticsplover::BriskInputStream in(request.payload.data(), request.payload.size());
    in.read(mix, 0, true);
    std::string lines;
    analyticsplover::BriskInputStream entry(mix[kAnaKeyEventRecord].data(), mix[kAnaKeyEventRecord].size());
    entry.read(lines, 0, true);
    std::vector<std::string> texts;
    std::istringstream stream(lines);
    // The last newline yields no extra entry: two records give two texts.
    for (std::string line; std::getline(stream, line);)
        texts.push_back(line);
    return texts;
}
