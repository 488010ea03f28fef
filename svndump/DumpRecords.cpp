/*
 * Builds each record as header lines, an empty line, a body and a closing newline, and hands it to
 * TDumpStream. Headers are put together in memory first, because they state lengths of bytes that
 * come after them. File text comes from a source file, from memory with its digests filled in
 * later, or from the kept part of a continued dump. ReadDumpForResume relies on this layout: the
 * format record first, then revisions numbered from 0 without gaps, each before its nodes.
 */
#include "svndump/DumpRecords.h"

#include <string>

#include "svndump/BackgroundDigests.h"
#include "svndump/DumpText.h"

namespace {

// Returns where the value stands in `out`.
std::size_t AppendHeader(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += ": ";
  // An offset rather than a pointer, so it stays right when `out` grows and reallocates.
  const std::size_t at = out.size();
  out += value;
  out += '\n';
  return at;
}

void AppendHeader(std::string& out, std::string_view name, std::uint64_t value) {
  AppendHeader(out, name, std::to_string(value));
}

// What a text summed later carries until its digests are put in.
constexpr std::string_view kMd5Placeholder = "00000000000000000000000000000000";
constexpr std::string_view kSha1Placeholder = "0000000000000000000000000000000000000000";
// Digests overwrite the placeholders in place, so a different length would leave zeros behind or
// run into the next header.
static_assert(kMd5Placeholder.size() == TBackgroundDigests::kMd5Length);
static_assert(kSha1Placeholder.size() == TBackgroundDigests::kSha1Length);

}  // namespace

void WriteFormatRecord(TDumpStream& stream) {
  std::string text;
  AppendHeader(text, svnheader::kFormatVersion, "1");
  text += '\n';
  WriteDumpString(stream, text);
}

void WriteRevisionRecord(TDumpStream& stream, std::int32_t revision,
                         const TSVNPropertyRecord& props) {
  std::string block;
  props.GetPropsText(block);
  std::string text;
  text.reserve(96 + block.size());
  AppendHeader(text, svnheader::kRevisionNumber, std::to_string(revision));
  // Both lengths are equal because a revision has only properties; the reader refuses it
  // otherwise. A 40-byte block gives 40 twice, without the closing newline.
  AppendHeader(text, svnheader::kPropContentLength, block.size());
  AppendHeader(text, svnheader::kContentLength, block.size());
  text += '\n';
  text += block;
  text += '\n';
  WriteDumpString(stream, text);
}

void WriteNodeRecord(TDumpStream& stream, const TNodeRecord& node) {
  std::string block;
  if (node.Props != nullptr) node.Props->GetPropsText(block);
  // A record without properties serialises to the 10 bytes of "PROPS-END\n" alone; such a
  // node carries no property section at all.
  if (block.size() <= 10) block.clear();

  std::string head;
  head.reserve(128 + node.Path.size() + node.CopyFromPath.size() + block.size());
  // Must stay the first header: the reader tells nodes from revisions by it.
  AppendHeader(head, svnheader::kNodePath, node.Path);
  if (!node.Kind.empty()) AppendHeader(head, svnheader::kNodeKind, node.Kind);
  AppendHeader(head, svnheader::kNodeAction, node.Action);
  if (node.CopyFromRev) {
    AppendHeader(head, svnheader::kNodeCopyfromRev, std::to_string(*node.CopyFromRev));
    AppendHeader(head, svnheader::kNodeCopyfromPath, node.CopyFromPath);
  }
  if (node.HeadersOnly) {
    head += '\n';
    WriteDumpString(stream, head);
    return;
  }
  if (!block.empty()) AppendHeader(head, svnheader::kPropContentLength, block.size());
  if (node.ContentLength > 0) AppendHeader(head, svnheader::kTextContentLength, node.ContentLength);
  const bool later = node.ContentLength > 0 && node.SummedLater != nullptr;
  std::size_t md5At = 0;
  std::size_t sha1At = 0;
  if (later) {
    md5At = AppendHeader(head, svnheader::kTextContentMd5, kMd5Placeholder);
    sha1At = AppendHeader(head, svnheader::kTextContentSha1, kSha1Placeholder);
  } else if (node.ContentLength > 0 && !node.Md5.empty()) {
    AppendHeader(head, svnheader::kTextContentMd5, node.Md5);
    AppendHeader(head, svnheader::kTextContentSha1, node.Sha1);
  }
  // Written even when it is 0, since the reader expects a closing newline only after a record with
  // this header. With 30 property bytes and 500 text bytes it says 530.
  AppendHeader(head, svnheader::kContentLength, node.ContentLength + block.size());
  head += '\n';
  head += block;
  if (later) {
    // `md5At` and `sha1At` count from the start of `head`, so it must be passed on unchanged. The
    // caller's vector is moved from.
    stream.WriteSummedLater(head, md5At, sha1At, std::move(*node.SummedLater));
    WriteDumpString(stream, "\n");
    return;
  }
  WriteDumpString(stream, head);
  if (node.Content != nullptr) stream.WriteFrom(*node.Content, node.ContentLength, node.ContentCrc);
  if (node.KeptContent) stream.PassKept(node.ContentLength);
  WriteDumpString(stream, "\n");
}
