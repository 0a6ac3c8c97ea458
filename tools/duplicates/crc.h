#pragma once
// CRC-64 with the reflected polynomial 0x95AC9329AC4BC9B5 (CRC-64/Jones without the final XOR):
// start value all ones, no final XOR. "123456789" gives 0xCAA717168609F281.
// Stateless; safe to call from any thread.

#include <cstddef>
#include <cstdint>

class crc {
public:
    static constexpr uint64_t kStart = 0xFFFFFFFFFFFFFFFFull;

    // Whole buffer from the start value; a null buffer gives 0, length 0 the start value.
    static uint64_t crc64(const void* buffer, uint32_t bufferSize);
    // One block of a longer stream: starts from the start value when isHead, else from value.
    static uint64_t crc64Buffer(const void* buffer, uint32_t buffSize, bool isHead, uint64_t value);

    // The running update every routine above uses (sixteen bytes per step).
    static uint64_t update(uint64_t value, const unsigned char* data, size_t length);
    // One byte per step through the single table: the reference the fast update is checked against.
    static uint64_t updateBytewise(uint64_t value, const unsigned char* data, size_t length);
};
