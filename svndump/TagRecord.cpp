#include <string>

#include "app/RunLog.h"
#include "svndump/DumpText.h"
#include "svndump/Revisions.h"

bool WriteSubversionTagRecord(TDumpStream& stream, TCallbackData& data, const TTCLabelRecord& label,
                              const std::string& tagName, std::int32_t revision) {
  LogLine(data, 1,
          "Writing SVN Revision " + std::to_string(revision) + " from TC Label " + label.Name);
  WriteDumpString(stream, "Revision-number: " + std::to_string(revision) + "\n");

  TSVNPropertyRecord props;
  props.AddProperty("svn:log", NormalizeLogText(label.Comments));
  props.AddProperty("svn:date", FormatSvnDate(label.Timestamp));
  std::string block;
  props.GetPropsText(block);
  const std::string length = std::to_string(block.size());
  WriteDumpString(stream, "Prop-content-length: " + length + "\nContent-length: " + length +
                              "\n\n" + block + "\n");

  if (!data.TagsDirWritten) {
    WriteDumpString(stream, "Node-path: tags\nNode-kind: dir\nNode-action: add\n\n");
    data.TagsDirWritten = true;
  }
  WriteDumpString(stream, "Node-path: tags/" + tagName +
                              "\nNode-kind: dir\nNode-action: add\nNode-copyfrom-rev: " +
                              std::to_string(revision - 1) + "\nNode-copyfrom-path: trunk\n\n");
  return true;
}
