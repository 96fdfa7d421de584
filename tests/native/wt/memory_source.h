// A translation file held in memory, read as the program reads the file.
#pragma once
#include <string.h>

#include <string>
#include <vector>

#include "lang/language_file.h"

namespace wt {

class MemorySource : public LanguageSource {
public:
    explicit MemorySource(std::string bytes, int failingRead = 0) : bytes(std::move(bytes)), failingRead(failingRead) {}
    int64_t Tell() override { return position; }
    int Read(void* buffer, int size) override
    {
        requests.push_back(size);
        if ((int)requests.size() == failingRead)
            return -1;
        if (position >= (int64_t)bytes.size())
            return 0;
        size_t n = std::min((size_t)size, bytes.size() - (size_t)position);
        memcpy(buffer, bytes.data() + position, n);
        position += (int64_t)n;
        return (int)n;
    }
    void Seek(int64_t offset) override { position = offset < 0 ? 0 : offset; }

    std::string bytes;
    int failingRead;  // 1 = the first Read fails; 0 = none
    int64_t position = 0;
    std::vector<int> requests;
};

}  // namespace wt
