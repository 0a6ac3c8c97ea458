#pragma once
// Digests of one file: the CRC-64 of its first 1024 bytes and of its whole content. Owns one
// 4 MiB buffer used for every read; one object per worker thread, never shared.
//
// A digest fails (and the record is left as it was) when the file cannot be opened or read, or
// when its size differs from the record's: a file that changes during a search is never reported.

#include "tools/duplicates/fileAttrbItem.h"

#include <memory>

class algorithm {
public:
    static constexpr size_t kBlockSize = 4 * 1024 * 1024;
    static constexpr uint64_t kReopenAfter = 0x3FFFFFFF; // bytes through one descriptor
    // Up to this size a file costs one read however much of it is read: its whole content is
    // digested at once (both digests) instead of its first kilobyte first.
    static constexpr uint64_t kWholeAtOnce = 64 * 1024;

    algorithm();

    // Size of the item itself (a final link not followed); 0 when it cannot be read.
    static uint64_t getFileSize(const QByteArray& path);

    // md5_1k from the first 1024 bytes.
    bool getMD5_1K(fileAttrbItem& item);
    // md5 from the whole content, in 4 MiB blocks, a fresh descriptor after every 1 GiB; also
    // md5_1k when it is not set yet (the first kilobyte's digest is a step of the whole one).
    bool getMD5(fileAttrbItem& item);

    // False: the record's size is not checked (bundle members keep a link's own size).
    bool m_checkSize = true;
    // Descriptors the last whole-content digest used (1 per started GiB).
    int lastOpenCount() const { return m_openCount; }

private:
    // Pages of its own, straight from the system: only what a read touches is memory, and it all
    // goes back when the object goes (the allocator would keep a freed 4 MiB block in its pool).
    struct Block {
        unsigned char* data = nullptr;
        Block();
        ~Block();
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        unsigned char* get() const { return data; }
    };
    Block m_Buf;
    int m_openCount = 0;
};
