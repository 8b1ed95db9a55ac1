/*
 * Builds the whole zip archive in memory and writes it in one go. Each entry gets a local header
 * followed by its uncompressed bytes, while a matching central directory record is collected
 * alongside. The central directory and the end record then close the file. zipCrc32 supplies the
 * checksum that both headers carry, and all multi-byte fields are little-endian.
 */
#pragma once
// Writes a zip archive with the given entry names and bytes, stored without compression.
// Hostile archives ("../" names, unrelated files, a store that is not a database) are
// made with it, byte for byte as any zip tool would.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

inline quint32 zipCrc32(const QByteArray& data)
{
    // The 256-entry table for the reflected CRC-32 that zip uses is built on the first call only,
    // through static local initialization.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones and inverting at the end means an empty array yields 0.
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline bool writeStoredZip(const QString& fileName, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray central;
    // Little-endian writers: u16 of 20 appends 0x14 then 0x00, and u32 appends its low half first.
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xFFFF));
        u16(b, quint16(v >> 16));
    };
    for (const auto& [name, data] : entries) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = zipCrc32(data);
        // Recorded before the header is appended, so the central record can point back at this
        // entry.
        const quint32 offset = quint32(out.size());
        u32(out, 0x04034b50);
        u16(out, 20);
        // Flags 0 and method 0 (stored), then time 0 and a fixed date; the central record repeats
        // these values so the two headers agree.
        u16(out, 0);
        u16(out, 0);
        u16(out, 0);
        u16(out, 0x21);
        u32(out, crc);
        // Both sizes are the data length, because stored entries are not compressed.
        u32(out, quint32(data.size()));
        u32(out, quint32(data.size()));
        u16(out, quint16(n.size()));
        u16(out, 0);
        out.append(n).append(data);
        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, quint32(data.size()));
        u32(central, quint32(data.size()));
        u16(central, quint16(n.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central.append(n);
    }
    // The central directory begins right after the last entry's data.
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    // Counts go into 16-bit fields and sizes into 32-bit fields, with no further records. With no
    // entries, the archive is just this end record, with zero counts and offset.
    u16(out, quint16(entries.size()));
    u16(out, quint16(entries.size()));
    u32(out, quint32(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    QFile f(fileName);
    // True only when the file opens and every byte is written; QFile's WriteOnly truncates any
    // existing file.
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}
