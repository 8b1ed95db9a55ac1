#pragma once
// Values of ordering columns read from the store and compared as the engine orders them
// (a dataset's kept rows, a query's joined rows).

#include <QtGlobal>

#include <cstring>
#include <memory>
#include <vector>

namespace Platform::TableStore {

// One value of an ordering column as the engine's BINARY collation compares it: nulls
// first, then numbers by value (integers and reals together), then texts and then blobs
// byte by byte, the shorter first when one begins the other.
struct SortValue {
    enum Class : unsigned char { Null, Integer, Real, Text, Blob };
    union {
        qint64 integer;
        double real;
        const char* bytes;
    };
    int size = 0;
    Class cls = Null;
};

int compareSortValues(const SortValue& a, const SortValue& b);

// Texts and blobs read for ordering, kept in large blocks (one allocation per block).
class ByteArena {
public:
    const char* keep(const void* data, int size)
    {
        if (size <= 0)
            return "";
        if (size_t(size) > Block / 4) {
            large_.emplace_back(new char[size_t(size)]);
            std::memcpy(large_.back().get(), data, size_t(size));
            return large_.back().get();
        }
        if (blocks_.empty() || used_ + size_t(size) > Block) {
            blocks_.emplace_back(new char[Block]);
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, data, size_t(size));
        used_ += size_t(size);
        return at;
    }

private:
    static constexpr size_t Block = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_, large_;
    size_t used_ = 0;
};

} // namespace Platform::TableStore
