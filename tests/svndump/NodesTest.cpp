/*
 * Checks the directory and file nodes of a dump byte by byte, together with the log lines they
 * cause. The fixture holds a small folder tree, and its helpers turn a folder ID into a path,
 * writing nodes for directories not yet added, then place and write a file below that path. What
 * has been added is remembered in the shared data and not in the stream, so a second Dump in the
 * same test carries on from the first. That is how a test gets a change node after an add node.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/base/Mappings.h"
#include "model/plan/TrunkPaths.h"
#include "platform/Files.h"
#include "svndump/Nodes.h"
#include "tests/support/TestSupport.h"
#include "tests/svndump/DumpFixtures.h"

namespace {

using svndump_test::AddFolder;
using ::testing::ElementsAre;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// Folder 1 is the root and becomes trunk itself, so its name "Proj" appears in no path. Folders 2
// to 5 form the chain src/a/b/c, and folder 7 names a parent, 99, that does not exist.
class NodesTest : public ::testing::Test {
 protected:
  NodesTest() {
    data.host = &host;
    // At level 2 the added and changed nodes are logged; tests that set 0 see just the warnings
    // and renames.
    data.Verbosity = 2;
    data.RootIDs = {1};
    AddFolder(data, 1, 0, "Proj");
    AddFolder(data, 2, 1, "src");
    AddFolder(data, 3, 2, "a");
    AddFolder(data, 4, 3, "b");
    AddFolder(data, 5, 4, "c");
    AddFolder(data, 7, 99, "orphan");
    mappings.MimeTypes.LoadFromBytes("png=image/png\n");
    data.Mappings = &mappings;
  }

  // The bytes that `write` puts on a fresh stream.
  std::string Dump(const std::function<void(TDumpStream&)>& write) {
    const std::string path = dir / "dump";
    TDumpStream stream(path);
    write(stream);
    // The bytes may still be buffered, so the stream is closed before the file is read. Each call
    // reuses the same path and replaces the dump before it.
    stream.Close();
    return ReadFile(path);
  }

  // A checked-out file in the scratch folder.
  std::string CheckedOut(const std::string& name, const std::string& bytes) {
    WriteFile(dir / name, bytes);
    return dir / name;
  }

  // The folder's path, its directory nodes written as the run writes them.
  std::string AddDirectoryNodes(TDumpStream& s, std::uint32_t folderId) {
    // The callback receives the path without a closing slash, as Node-path needs it, while the
    // returned path ends in one so that a file name can be appended.
    return AddFolderPath(data, folderId,
                         [&](const std::string& nodePath) { WriteDirectoryNode(s, nodePath); });
  }

  // The node of a checked-out file, at the place the run gives it.
  void WriteFileAt(TDumpStream& s, const std::string& dirPath, const std::string& productPath,
                   const std::string& nodeName) {
    // Opening comes first, so a missing file raises before PlaceFileNode is called.
    platform::InputFile content(productPath);
    // This decides between add and change and settles the spelling of the path. The name on disk
    // plays no part in it: `nodeName` is passed separately and may differ.
    const TFileNodePlace place = PlaceFileNode(data, dirPath, nodeName);
    const TTCFileRevisionRecord revision;
    const TTCFileRecord file;
    WriteFileNode(s, data, props,
                  {.Revision = revision,
                   .File = file,
                   .ProductPath = productPath,
                   .NodeName = nodeName,
                   .Place = place,
                   .Content = content,
                   .Size = content.Size()});
  }

  ScratchDir dir;
  testing_support::RecordingHost host;
  TMappings mappings;
  // Declared after the host and the mappings it points to, so it is destroyed before them.
  TCallbackData data;
  TSVNPropertyRecord props;
};

TEST_F(NodesTest, DirectoryNodeRecord) {
  EXPECT_EQ(Dump([](TDumpStream& s) {
              WriteNodeRecord(s, {.Path = "trunk/src", .Kind = "dir", .Action = "add"});
            }),
            "Node-path: trunk/src\nNode-kind: dir\nNode-action: add\nContent-length: 0\n\n\n");
  // An empty property record carries no property section at all.
  EXPECT_EQ(Dump([&](TDumpStream& s) {
              // `props` has had nothing added here, and the output must equal that of a record
              // with no properties, without even a bare PROPS-END.
              WriteNodeRecord(s,
                              {.Path = "trunk/x", .Kind = "dir", .Action = "add", .Props = &props});
            }),
            "Node-path: trunk/x\nNode-kind: dir\nNode-action: add\nContent-length: 0\n\n\n");
}

TEST_F(NodesTest, AddedFileWithMimeTypeThenChanged) {
  // 1234 bytes of text and the 43-byte property block add up to the Content-length of 1277.
  const std::string content(1234, '\x89');
  const std::string first = Dump([&](TDumpStream& s) {
    const std::string path = AddDirectoryNodes(s, 2);
    EXPECT_EQ(path, "trunk/src/");
    WriteFileAt(s, path, CheckedOut("logo.png", content), "logo.png");
  });
  EXPECT_EQ(first,
            "Node-path: trunk/src\nNode-kind: dir\nNode-action: add\nContent-length: 0\n\n\n"
            "Node-path: trunk/src/logo.png\nNode-kind: file\nNode-action: add\n"
            "Prop-content-length: 43\nText-content-length: 1234\nContent-length: 1277\n\n"
            "K 13\nsvn:mime-type\nV 9\nimage/png\nPROPS-END\n" +
                content + "\n");

  // The folder and file are already known from the first dump, so no directory node is written and
  // the file becomes a change. The change node carries no property block, even though the name
  // still maps to image/png.
  const std::string second = Dump([&](TDumpStream& s) {
    const std::string path = AddDirectoryNodes(s, 2);
    WriteFileAt(s, path, CheckedOut("logo.png", "new"), "logo.png");
  });
  EXPECT_EQ(second,
            "Node-path: trunk/src/logo.png\nNode-kind: file\nNode-action: change\n"
            "Text-content-length: 3\nContent-length: 3\n\nnew\n");
  // The host collects lines over both dumps; src is announced once.
  EXPECT_THAT(host.lines, ElementsAre("Add directory node for trunk/src/",
                                      "add node for trunk/src/logo.png (-1)",
                                      "change node for trunk/src/logo.png (1)"));
}

TEST_F(NodesTest, EmptyFilesAndFilesWithoutMimeType) {
  const std::string out = Dump([&](TDumpStream& s) {
    // The path is passed in directly, so no directory node comes before the files.
    WriteFileAt(s, "trunk/", CheckedOut("empty.txt", ""), "empty.txt");
    WriteFileAt(s, "trunk/", CheckedOut("empty.png", ""), "empty.png");
    // This file has no MIME type and follows one that has. Both calls share `props`, so the
    // expected node without properties also shows that nothing was left over from the file before.
    WriteFileAt(s, "trunk/", CheckedOut("notes", "abc"), "notes");
  });
  // An empty text drops the Text-content-length line. With a MIME type the Content-length is then
  // the property block alone, 43; without one it is 0.
  EXPECT_EQ(out,
            "Node-path: trunk/empty.txt\nNode-kind: file\nNode-action: add\nContent-length: 0\n\n\n"
            "Node-path: trunk/empty.png\nNode-kind: file\nNode-action: add\n"
            "Prop-content-length: 43\nContent-length: 43\n\n"
            "K 13\nsvn:mime-type\nV 9\nimage/png\nPROPS-END\n\n"
            "Node-path: trunk/notes\nNode-kind: file\nNode-action: add\n"
            "Text-content-length: 3\nContent-length: 3\n\nabc\n");
}

TEST_F(NodesTest, NestedFoldersOutermostFirstOnce) {
  const std::string out = Dump([&](TDumpStream& s) {
    EXPECT_EQ(AddDirectoryNodes(s, 5), "trunk/src/a/b/c/");
    // The second request returns the same path and writes nothing, since every directory on it is
    // known by now.
    EXPECT_EQ(AddDirectoryNodes(s, 5), "trunk/src/a/b/c/");
    EXPECT_EQ(AddDirectoryNodes(s, 1), "trunk/");
    // ID 0 gives trunk, just as the root does, and logs no failed lookup.
    EXPECT_EQ(AddDirectoryNodes(s, 0), "trunk/");
  });
  // Inside this test the name hides the fixture's scratch folder.
  const std::string dir = "Node-kind: dir\nNode-action: add\nContent-length: 0\n\n\n";
  EXPECT_EQ(out, "Node-path: trunk/src\n" + dir + "Node-path: trunk/src/a\n" + dir +
                     "Node-path: trunk/src/a/b\n" + dir + "Node-path: trunk/src/a/b/c\n" + dir);
  EXPECT_THAT(host.lines, ElementsAre("Add directory node for trunk/src/",
                                      "Add directory node for trunk/src/a/",
                                      "Add directory node for trunk/src/a/b/",
                                      "Add directory node for trunk/src/a/b/c/"));
}

TEST_F(NodesTest, MissingFolderCutsThePathAtTrunk) {
  // The failed lookup must be reported even at level 0.
  data.Verbosity = 0;
  std::string path;
  const std::string out = Dump([&](TDumpStream& s) { path = AddDirectoryNodes(s, 7); });
  EXPECT_EQ(path, "trunk/orphan/");
  EXPECT_EQ(out,
            "Node-path: trunk/orphan\nNode-kind: dir\nNode-action: add\nContent-length: 0\n\n\n");
  EXPECT_THAT(host.lines, ElementsAre("Failed to lookup folder ID 99"));
}

// Subversion paths are case-sensitive: a change to "README.txt" after "Readme.TXT" was added
// must name the added path, or the load fails.
TEST_F(NodesTest, ChangeNodeDifferingInCaseUsesTheAddedSpelling) {
  const std::string out = Dump([&](TDumpStream& s) {
    WriteFileAt(s, "trunk/", CheckedOut("Readme.TXT", "1"), "Readme.TXT");
    // Each file is created and dumped before the next one, so the test also works where the disk
    // treats both names as one file.
    WriteFileAt(s, "trunk/", CheckedOut("README.txt", "2"), "README.txt");
  });
  EXPECT_NE(out.find("Node-path: trunk/Readme.TXT\nNode-kind: file\nNode-action: change\n"),
            std::string::npos)
      << out;
  // The later spelling must not turn up anywhere in the dump.
  EXPECT_EQ(out.find("README.txt"), std::string::npos);
}

// Two folders differing only in case are one directory in the dump: a file below the second
// must land under the spelling that was added.
TEST_F(NodesTest, FolderDifferingInCaseUsesTheAddedSpelling) {
  AddFolder(data, 8, 1, "SRC");
  std::string path;
  Dump([&](TDumpStream& s) {
    // The order matters: folder 2 goes first and fixes the spelling "src", which folder 8 then
    // receives in place of its own "SRC".
    AddDirectoryNodes(s, 2);
    path = AddDirectoryNodes(s, 8);
  });
  EXPECT_EQ(path, "trunk/src/");
}

TEST_F(NodesTest, OddFolderAndFileNamesAreMadeSafeAndLogged) {
  AddFolder(data, 9, 1, "a/b");
  data.Verbosity = 0;
  std::string path;
  const std::string out = Dump([&](TDumpStream& s) {
    path = AddDirectoryNodes(s, 9);
    // The file on disk is called "tab", and only the node name holds the tab character, which some
    // file systems would refuse.
    WriteFileAt(s, path, CheckedOut("tab", "x"), "t\tb");
  });
  EXPECT_EQ(path, "trunk/a_b/");
  EXPECT_NE(out.find("Node-path: trunk/a_b/t_b\n"), std::string::npos) << out;
  // Both renames are logged at level 0, so a changed name does not go unnoticed in a quiet run.
  EXPECT_THAT(host.lines,
              ElementsAre("Renamed folder \"a/b\" to \"a_b\"", "Renamed file \"t\tb\" to \"t_b\""));
}

TEST_F(NodesTest, UnreadableCheckedOutFileRaisesNamingIt) {
  try {
    // "gone" is never created, so opening it raises, and the error passes out through Dump.
    Dump([&](TDumpStream& s) { WriteFileAt(s, "trunk/", dir / "gone", "gone"); });
    FAIL() << "no error";
  } catch (const platform::FileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "gone"), std::string::npos) << e.what();
  }
}

}  // namespace
