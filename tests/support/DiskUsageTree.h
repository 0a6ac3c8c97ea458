#pragma once
// A small tree where the data size and the disk usage part ways: a 1 GiB sparse file with two
// written blocks, a 10-byte file (a whole block on the disk) and one file under two names.

#include "tests/support/TestEnv.h"

#include <QString>

struct DiskUsageTree {
    static constexpr qint64 kSparseSize = qint64(1) << 30;
    static constexpr qint64 kLinkedSize = 100000;

    explicit DiskUsageTree(const QString& root) : root(root)
    {
        sparse = TestEnv::writeSparseFile(root + "/sparse.img", kSparseSize, {0, kSparseSize / 2});
        small = TestEnv::writeSizedFile(root + "/small.txt", 10);
        linked = TestEnv::writeSizedFile(root + "/a/data", kLinkedSize);
        TestEnv::hardLink(linked, root + "/b/same");
    }

    // Every path counts in the data size: the linked file twice.
    quint64 logicalBytes() const { return quint64(kSparseSize) + 10 + 2 * kLinkedSize; }
    // Allocated blocks, the linked file once.
    quint64 diskBytes() const
    {
        return TestEnv::diskBytes(sparse) + TestEnv::diskBytes(small) + TestEnv::diskBytes(linked);
    }
    // Whether the file system keeps the sparse file sparse and gives a small file a whole block (it
    // does on every local one; the cases say so when it does not).
    bool isMeaningful() const
    {
        return TestEnv::diskBytes(sparse) < quint64(kSparseSize) / 1024 && TestEnv::diskBytes(small) >= 512;
    }

    QString root, sparse, small, linked;
};
