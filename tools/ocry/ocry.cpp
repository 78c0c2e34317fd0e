// ocry: turns a plain configuration file into its ".ocry" form, or back.
//
//   ocry encode <plain file> <ocry file>
//   ocry decode <ocry file> <plain file>
//
// It uses the very functions that the game's reader uses, so a file that this
// tool writes is one that the game accepts.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "EncryptFile.h"

namespace {

bool ReadAll(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAll(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.good())
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

int Usage()
{
    std::cerr << "usage: ocry encode <plain> <ocry> | ocry decode <ocry> <plain>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    const std::string command = argv[1];
    std::string input;
    if (!ReadAll(argv[2], input)) {
        std::cerr << "ocry: cannot read " << argv[2] << "\n";
        return 1;
    }

    std::string output;
    if (command == "encode") {
        if (input.empty()) {
            std::cerr << "ocry: " << argv[2] << " is empty; an enciphered file needs at least one byte\n";
            return 1;
        }
        output = Lumora::EncodeEncryptedFile(input);
    } else if (command == "decode") {
        std::string digest;
        if (!Lumora::DecodeEncryptedFile(input, output, digest)) {
            std::cerr << "ocry: " << argv[2] << " is too short or fails its digest check\n";
            return 1;
        }
    } else {
        return Usage();
    }

    if (!WriteAll(argv[3], output)) {
        std::cerr << "ocry: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
