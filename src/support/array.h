// A growable array of plain values; growth failure ends the process through
// the error tally.
#pragma once
#include <stdlib.h>

#include "support/error_tally.h"

template <class T>
class Array {
public:
    constexpr Array() : items(nullptr), count(0), capacity(0) {}
    ~Array() { free(items); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Adds n elements at the end; the caller writes their values.
    void Extend(int n)
    {
        int wanted = count + n;
        if (wanted > capacity) {
            int grown = capacity + (int)((unsigned)capacity / 4) + 32;
            if (grown < wanted)
                grown = wanted;
            T* moved = Refused() ? nullptr : (T*)realloc(items, (size_t)grown * sizeof(T));
            if (!moved)
                TheErrorTally().ReportNoMemory();
            items = moved;
            capacity = grown;
        }
        count = wanted;
    }
    int Count() const { return count; }
    int Capacity() const { return capacity; }
    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }
    T* Items() { return items; }
    const T* Items() const { return items; }

private:
    static bool Refused()
    {
#ifdef MOLVANE_TEST_HOOKS
        return TestGrowthRefused();
#else
        return false;
#endif
    }
    T* items;
    int count;
    int capacity;
};
