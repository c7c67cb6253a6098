#pragma once

#include <cstdint>

// The record signatures, field ids and limits of the ZIP format as this reader uses them.
namespace nuvex::engine::zipdir {

inline constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;

inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
inline constexpr std::uint16_t kUnicodePathExtraId = 0x7075;

inline constexpr std::uint64_t kEndRecordLength = 22;
inline constexpr std::uint64_t kZip64LocatorLength = 20;
inline constexpr std::uint64_t kZip64EndRecordLength = 56;
inline constexpr std::uint64_t kCentralHeaderLength = 46;
inline constexpr std::uint64_t kLocalHeaderLength = 30;
// The end record, the longest comment, the ZIP64 locator and the ZIP64 end record.
inline constexpr std::uint64_t kRemoteTailLength = kEndRecordLength + 65'535 + kZip64LocatorLength + kZip64EndRecordLength;
// The largest central directory listed; one of exactly this size is listed.
inline constexpr std::uint64_t kLargestDirectory = 16 * 1024 * 1024;
// Entries reserved in advance at most, whatever the end record states.
inline constexpr std::uint64_t kMostReservedEntries = 65'536;
// The buffer that entry data is read through.
inline constexpr std::uint64_t kEntryReadBuffer = 8 * 1024;

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflate = 8;
inline constexpr std::uint16_t kMethodAes = 99;
inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagUtf8Name = 0x0800;
inline constexpr std::uint8_t kHostUnix = 3;

}  // namespace nuvex::engine::zipdir
