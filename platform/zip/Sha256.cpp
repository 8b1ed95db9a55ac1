/*
 * Computes SHA-256 incrementally. addData gathers input into 64-byte blocks and hands whole blocks
 * to compress, which uses the processor's SHA instructions on x86-64 GCC or Clang builds when
 * cpuid reports them and tests have not turned them off, and a portable loop otherwise. Both
 * routines update the same eight-word state in the same order of words, so the choice may change
 * between calls. hexResult pads the buffered tail, compresses it, writes the big-endian digest as
 * hex and resets the object; hexOfFile streams a file through it.
 */
#include "platform/zip/Sha256.h"

#include <QFile>

#include <atomic>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Set only where cpuid.h, the intrinsics and GCC's target attribute are available; elsewhere only
// the portable routine is compiled.
#define PASTORIN_SHA_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace Platform::Zip {

namespace {

// K[i] is added in round i by both routines. The 16-byte alignment is needed because the
// instruction path loads four constants at a time with _mm_load_si128, which requires aligned
// addresses.
alignas(16) constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The state a new object starts from, and the one hexResult returns it to.
constexpr std::array<std::uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Process-wide and atomic, so a test can switch paths while other threads hash.
std::atomic<bool> instructionsAllowed{true};

// n must lie in 1..31, because n of 0 would shift by 32. The calls here use 2 to 25.
inline std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Processes count consecutive 64-byte blocks and updates state in place.
void compressPortable(std::uint32_t* state, const std::uint8_t* data, std::size_t count)
{
    for (; count > 0; --count, data += 64) {
        std::uint32_t w[64];
        // Words are read big-endian: bytes 01 02 03 04 give 0x01020304.
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(data[4 * i]) << 24 | std::uint32_t(data[4 * i + 1]) << 16
                   | std::uint32_t(data[4 * i + 2]) << 8 | std::uint32_t(data[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            // Expands the block's 16 words into the 64 words used by the rounds.
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adds the rounds' result to the state from before the block, which chains each block to
        // all before it.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#ifdef PASTORIN_SHA_X86

bool processorHasShaInstructions()
{
    // Cached in a static on the first call. SSSE3 and SSE4.1 are read from leaf 1 ECX, and the SHA
    // bit from leaf 7, subleaf 0, EBX.
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d))
            return false;
        const bool ssse3 = c & bit_SSSE3, sse41 = c & bit_SSE4_1;
        // Leaf 7 is queried only when the processor reports it, since a higher leaf than the
        // maximum does not return its own data.
        if (__get_cpuid_max(0, nullptr) < 7)
            return false;
        __cpuid_count(7, 0, a, b, c, d);
        return ssse3 && sse41 && (b & bit_SHA);
    }();
    return has;
}

// Four rounds on the message words in msg (already in schedule order).
#define SHA_ROUNDS4(msg, k)                                                                                            \
    do {                                                                                                               \
        __m128i m = _mm_add_epi32((msg), _mm_load_si128(reinterpret_cast<const __m128i*>(k)));                         \
        state1 = _mm_sha256rnds2_epu32(state1, state0, m);                                                             \
        m = _mm_shuffle_epi32(m, 0x0E);                                                                                \
        state0 = _mm_sha256rnds2_epu32(state0, state1, m);                                                             \
    } while (0)

// The target attribute lets these intrinsics compile without enabling them for the rest of the
// file; the function runs only after processorHasShaInstructions returned true.
__attribute__((target("sha,sse4.1,ssse3"))) void compressInstructions(std::uint32_t* state, const std::uint8_t* data,
                                                                      std::size_t count)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The instructions keep the state as ABEF and CDGH.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);

    for (; count > 0; --count, data += 64) {
        // Kept for the feed-forward at the end of the block.
        const __m128i abefSaved = state0;
        const __m128i cdghSaved = state1;
        __m128i w[4];
        // The first 16 words come straight from the block. w is a ring of four vectors, with w[i %
        // 4] holding the group of words that is 16 words back.
        for (int i = 0; i < 4; ++i) {
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
            SHA_ROUNDS4(w[i], K + 4 * i);
        }
        for (int i = 4; i < 16; ++i) {
            // w[i] = w[i-16] + s0(w[i-15]) + w[i-7] + s1(w[i-2]), four words at a time.
            __m128i next = _mm_sha256msg1_epu32(w[i % 4], w[(i + 1) % 4]);
            next = _mm_add_epi32(next, _mm_alignr_epi8(w[(i + 3) % 4], w[(i + 2) % 4], 4));
            next = _mm_sha256msg2_epu32(next, w[(i + 3) % 4]);
            w[i % 4] = next;
            SHA_ROUNDS4(next, K + 4 * i);
        }
        state0 = _mm_add_epi32(state0, abefSaved);
        state1 = _mm_add_epi32(state1, cdghSaved);
    }

    // Turns the ABEF and CDGH pair back into the A..H order that the portable routine and
    // hexResult expect.
    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}

#undef SHA_ROUNDS4

#else

// Without the x86 path the portable routine is used on every call.
bool processorHasShaInstructions()
{
    return false;
}

#endif

} // namespace

Sha256::Sha256() : m_state(kInitial) {}

bool Sha256::usesProcessorInstructions()
{
    // Both the test switch and the processor must allow the instructions.
    return instructionsAllowed && processorHasShaInstructions();
}

void Sha256::setProcessorInstructionsAllowedForTesting(bool allowed)
{
    instructionsAllowed = allowed;
}

// blocks must hold count whole 64-byte blocks.
void Sha256::compress(const std::uint8_t* blocks, std::size_t count)
{
#ifdef PASTORIN_SHA_X86
    if (usesProcessorInstructions()) {
        compressInstructions(m_state.data(), blocks, count);
        return;
    }
#endif
    compressPortable(m_state.data(), blocks, count);
}

void Sha256::addData(QByteArrayView data)
{
    auto bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t size = std::size_t(data.size());
    // Counts every byte given, for the length field that hexResult appends.
    m_length += size;
    if (m_buffered > 0) {
        // Tops up a partly filled buffer first. With 60 bytes buffered and 10 added, 4 complete
        // the block, which is compressed, and 6 go on below.
        const std::size_t take = std::min(size, 64 - m_buffered);
        std::memcpy(m_buffer.data() + m_buffered, bytes, take);
        m_buffered += take;
        bytes += take;
        size -= take;
        // Still short of a block: the bytes wait in the buffer for the next call.
        if (m_buffered < 64)
            return;
        compress(m_buffer.data(), 1);
        m_buffered = 0;
    }
    if (size >= 64) {
        // Whole blocks are compressed straight from the caller's memory, without copying.
        compress(bytes, size / 64);
        bytes += size / 64 * 64;
        size %= 64;
    }
    // Fewer than 64 bytes remain here; they start the next block.
    std::memcpy(m_buffer.data(), bytes, size);
    m_buffered = size;
}

QByteArray Sha256::hexResult()
{
    // The padding ends with the message length in bits, not bytes.
    const std::uint64_t bits = m_length * 8;
    std::uint8_t tail[128] = {};
    std::memcpy(tail, m_buffer.data(), m_buffered);
    tail[m_buffered] = 0x80;
    // The 0x80 byte and the 8-byte length must fit after the buffered bytes. With 55 buffered, 55
    // + 1 + 8 = 64 fits one block; with 56 it is 65, so two blocks are used and the length goes
    // into bytes 120..127.
    const std::size_t blocks = m_buffered + 1 + 8 > 64 ? 2 : 1;
    for (int i = 0; i < 8; ++i)
        tail[blocks * 64 - 1 - i] = std::uint8_t(bits >> (8 * i));
    compress(tail, blocks);
    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = char(m_state[i] >> (24 - 8 * j));
    // Resetting lets the next addData start a new hash instead of extending this one.
    m_state = kInitial;
    m_buffered = 0;
    m_length = 0;
    return digest.toHex();
}

// Returns empty on an open failure or any read error rather than a partial digest. An empty file
// gives the digest of no bytes.
QByteArray Sha256::hexOfFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Sha256 hash;
    // A 1 MiB heap buffer, so most of a large file goes through addData as whole blocks.
    std::vector<char> block(1 << 20);
    for (;;) {
        const qint64 read = file.read(block.data(), qint64(block.size()));
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.data(), read));
    }
    return hash.hexResult();
}

} // namespace Platform::Zip
