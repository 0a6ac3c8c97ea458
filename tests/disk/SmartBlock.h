#pragma once
// Builds 512-byte ATA SMART data blocks for tests.

#include <QtGlobal>

#include <array>
#include <cstring>
#include <initializer_list>

struct SmartBlock {
    quint8 data[512] = {};
    // Sets entry `index` (0..29) to the attribute id with the six raw bytes raw[0]..raw[5].
    SmartBlock& entry(int index, quint8 id, std::array<quint8, 6> raw)
    {
        quint8* e = data + 2 + index * 12;
        e[0] = id;
        e[3] = 100;
        e[4] = 100;
        std::memcpy(e + 5, raw.data(), 6);
        return *this;
    }
};
