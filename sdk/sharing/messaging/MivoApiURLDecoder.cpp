#include "MivoApiURLDecoder.h"

#include "SharingUrlDispatcher.h"

std::unique_ptr<MivoApiURLDecoder> MivoApiURLDecoder::decoderWithUrl(const std::optional<std::string>& url)
{
    if (!url)
        return nullptr;
    const std::string scheme = SharingUrlDispatcher::SchemeOf(*url);
    if (scheme.empty())
        return nullptr;
    auto decoder = std::make_unique<MivoApiURLDecoder>();
    decoder->scheme = url->substr(0, scheme.size());
    // Everything before the fragment.
    std::string rest = url->substr(scheme.size() + 1);
    // Cut before the search for "?", so that a question mark inside the fragment cannot start a
    // query.
    rest = rest.substr(0, rest.find('#'));
    std::string query;
    const size_t question = rest.find('?');
    if (question != std::string::npos) {
        query = rest.substr(question + 1);
        rest.resize(question);
    }
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        decoder->host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
        if (decoder->host->empty())
            decoder->host.reset();
    }
    decoder->path = rest;
    size_t start = 0;
    while (question != std::string::npos && start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string piece = query.substr(start, end - start);
        const size_t equals = piece.find('=');
        if (equals != std::string::npos)
            decoder->queryItem[piece.substr(0, equals)] = piece.substr(equals + 1);
        // After the last piece `end` is the query's size, so `start` passes it and the loop ends.
        start = end + 1;
    }
    return decoder;
}
