#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

// SHA-256 for the backup manifest, which covers a store file of a hundred megabytes and
// more on every backup and restore. Where the processor has the SHA instructions they do
// the work (about ten times Qt's portable code); elsewhere Qt's code does.
namespace Platform::Zip {

class Sha256 {
public:
    Sha256();
    void addData(QByteArrayView data);
    // Lower-case hex of the digest; the object is spent afterwards.
    QByteArray hexResult();

    // The digest of a whole file, read in large blocks; empty when it cannot be read.
    static QByteArray hexOfFile(const QString& fileName);
    // Whether the processor's SHA instructions are used (for tests of both paths).
    static bool usesProcessorInstructions();
    static void setProcessorInstructionsAllowedForTesting(bool allowed);

private:
    void compress(const std::uint8_t* blocks, std::size_t count);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

} // namespace Platform::Zip
