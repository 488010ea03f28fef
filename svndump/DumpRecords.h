// The record writers of the dump: the format line, revision records and node records. Each
// writes its record whole and computes its own length headers from the bytes it writes;
// nothing else in the dump writer spells a header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/plan/TrunkPaths.h"
#include "svndump/DumpStream.h"
#include "svndump/DumpText.h"

namespace platform {
class InputFile;
}
class TCrc32;

namespace svnheader {
inline constexpr std::string_view kFormatVersion = "SVN-fs-dump-format-version";
inline constexpr std::string_view kRevisionNumber = "Revision-number";
inline constexpr std::string_view kNodePath = "Node-path";
inline constexpr std::string_view kNodeKind = "Node-kind";
inline constexpr std::string_view kNodeAction = "Node-action";
inline constexpr std::string_view kNodeCopyfromRev = "Node-copyfrom-rev";
inline constexpr std::string_view kNodeCopyfromPath = "Node-copyfrom-path";
inline constexpr std::string_view kPropContentLength = "Prop-content-length";
inline constexpr std::string_view kTextContentLength = "Text-content-length";
inline constexpr std::string_view kTextContentMd5 = "Text-content-md5";
inline constexpr std::string_view kTextContentSha1 = "Text-content-sha1";
inline constexpr std::string_view kContentLength = "Content-length";
}  // namespace svnheader

namespace svnnode {
inline constexpr std::string_view kDir = "dir";
inline constexpr std::string_view kFile = "file";
inline constexpr std::string_view kAdd = "add";
inline constexpr std::string_view kChange = "change";
inline constexpr std::string_view kDelete = "delete";
// The two folders at the top of the converted repository.
inline constexpr std::string_view kTrunk = kTrunkFolder;
inline constexpr std::string_view kTags = "tags";
}  // namespace svnnode

// "SVN-fs-dump-format-version: 1" and an empty line.
void WriteFormatRecord(TDumpStream& stream);

// A revision record: its number and its property block, with both lengths.
void WriteRevisionRecord(TDumpStream& stream, std::int32_t revision,
                         const TSVNPropertyRecord& props);

struct TNodeRecord {
  std::string_view Path{};
  // Empty: no Node-kind header, as a deletion is written.
  std::string_view Kind{};
  std::string_view Action{};
  // Copied from that path at that revision.
  std::optional<std::int32_t> CopyFromRev{};
  std::string_view CopyFromPath{};
  // The headers alone, without lengths or body: how the fixed trunk and tags folders and
  // the tag copies are written.
  bool HeadersOnly = false;
  // Properties (may be null; a record without any writes no property section) and
  // `ContentLength` bytes of content streamed from `Content` (may be null when 0).
  const TSVNPropertyRecord* Props = nullptr;
  // The property section is written even without properties: a changed node's then replaces
  // the ones it had (an svn:eol-style that no longer applies).
  bool WholeProps = false;
  platform::InputFile* Content = nullptr;
  std::uint64_t ContentLength = 0;
  // Instead of `Content`: the content held in memory, ContentLength bytes (its CRC taken).
  const std::string* Held = nullptr;
  // No `Content`: the kept part of a continued dump holds it, proven already.
  bool KeptContent = false;
  // The text's digests in hex, written before it for the loader to verify; empty for none.
  std::string_view Md5{};
  std::string_view Sha1{};
  // Summed with the CRC-32 of the content as it is copied; may be null.
  TCrc32* ContentCrc = nullptr;
  // Instead of `Content`: the text read whole, whose digests are summed after it is buffered
  // (TDumpStream::WriteSummedLater); `Md5`, `Sha1` and `ContentCrc` are then not used.
  std::vector<char>* SummedLater = nullptr;
};

void WriteNodeRecord(TDumpStream& stream, const TNodeRecord& node);
