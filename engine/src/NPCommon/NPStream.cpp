#include "NPStream.h"

char NPStream::ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        char byte = 0;
        if (Read(&byte, 1) != 1)
            byte = 0; // the end of the stream reads as a zero byte
        if (byte == '\n' || byte == 0)
            return byte;
        line.push_back(byte);
    }
}

void NPStream::WriteLine(const std::string& text)
{
    if (!text.empty())
        Write(text.data(), static_cast<unsigned int>(text.size()));
    Write("\n", 1);
}
