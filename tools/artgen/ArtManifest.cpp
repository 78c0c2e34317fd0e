/*
 * Reads the art lists into entries and checks them on the way. ReadList strips comments and splits
 * lines into words, and the two public readers then turn each line into an entry or stop at the
 * first fault. Entries accepted before a fault stay in the output vector, so its content counts
 * only when the reader returns true.
 */
#include "ArtManifest.h"

#include <fstream>
#include <sstream>

namespace {

// The lines of a list without comments, each split into words, with its
// line number.
struct ListLine
{
    // Counts from 1 and includes blank and comment lines, so it matches what an editor shows.
    int number;
    std::vector<std::string> words;
};

// A '#' cuts the line even inside a word: "a#b c" gives just "a". Lines left without words are
// skipped, and an empty list still returns true; the callers refuse it.
bool ReadList(const std::string& file, std::vector<ListLine>& lines, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot read";
        return false;
    }
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        const size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream words(text);
        ListLine line{number, {}};
        for (std::string word; words >> word;)
            line.words.push_back(word);
        if (!line.words.empty())
            lines.push_back(std::move(line));
    }
    return true;
}

// A whole non-negative number below a sane bound, or -1.
long Count(const std::string& word, long limit)
{
    // Nine digits at most keep the value within even a 32-bit long, so stol can't throw. A minus
    // sign isn't a digit, so -1 can only mean a fault.
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const long value = std::stol(word);
    return value <= limit ? value : -1;
}

std::string At(const std::string& file, int line)
{
    return file + ":" + std::to_string(line) + ": ";
}

} // namespace

bool ReadGuiFrames(const std::string& file, std::vector<GuiFrameEntry>& frames, std::string& error)
{
    std::vector<ListLine> lines;
    if (!ReadList(file, lines, error))
        return false;
    constexpr long kLargest = 1024; // pixels: a frame must fit the atlas
    for (const ListLine& line : lines) {
        const auto& w = line.words;
        if (w.size() != 5 && w.size() != 9) {
            error = At(file, line.number) + "want: id name file width height [left top right bottom]";
            return false;
        }
        GuiFrameEntry e;
        e.id = int(Count(w[0], 100000));
        e.name = w[1];
        e.source = w[2];
        e.width = int(Count(w[3], kLargest));
        e.height = int(Count(w[4], kLargest));
        // The id must equal the number of frames read so far, so the caller has to pass an empty
        // vector. A malformed id arrives as -1 and fails here too.
        if (e.id != int(frames.size())) {
            error = At(file, line.number) + "frame ids run 0, 1, 2, ... in order (layouts name frames by id)";
            return false;
        }
        // Count lets 0 through and gives -1 for bad or too large numbers; this refuses both.
        if (e.width <= 0 || e.height <= 0) {
            error = At(file, line.number) + "size out of range";
            return false;
        }
        if (w.size() == 9) {
            // A bad border becomes -1 and is refused with the zeros below. Left 10 and right 20
            // need a width of at least 31, as 30 would leave no middle column.
            e.left = int(Count(w[5], kLargest));
            e.top = int(Count(w[6], kLargest));
            e.right = int(Count(w[7], kLargest));
            e.bottom = int(Count(w[8], kLargest));
            // Every slice must have area, or the GUI draws nothing there.
            if (e.left <= 0 || e.top <= 0 || e.right <= 0 || e.bottom <= 0 || e.left + e.right >= e.width ||
                e.top + e.bottom >= e.height) {
                error = At(file, line.number) + "nine-slice borders must leave a middle";
                return false;
            }
        }
        frames.push_back(e);
    }
    if (frames.empty()) {
        error = file + ": no frames";
        return false;
    }
    return true;
}

bool ReadTileSets(const std::string& file, std::vector<TileSetEntry>& sets, std::string& error)
{
    std::vector<ListLine> lines;
    if (!ReadList(file, lines, error))
        return false;
    for (const ListLine& line : lines) {
        const auto& w = line.words;
        // Three names and at least one face.
        if (w.size() < 4) {
            error = At(file, line.number) + "want: set plate.svg gloss.svg face...";
            return false;
        }
        TileSetEntry set{w[0], w[1], w[2], {}};
        for (size_t i = 3; i < w.size(); ++i) {
            const std::string& hex = w[i];
            // Six hexadecimal digits always fit 32 bits, and checking them first keeps stoul from
            // throwing or accepting a sign or "0x". For example, "1f34e" becomes 127822.
            if (hex.empty() || hex.size() > 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                error = At(file, line.number) + "faces are hexadecimal code points: " + hex;
                return false;
            }
            set.faces.push_back(uint32_t(std::stoul(hex, nullptr, 16)));
        }
        sets.push_back(std::move(set));
    }
    if (sets.empty()) {
        error = file + ": no tile sets";
        return false;
    }
    return true;
}
