// The child-window and command IDs of the main window, in one place. 1 and 2 stay free:
// the dialog manager sends them for Enter and Escape.
#pragma once

enum ControlId : int {
  kRadioGroup1 = 100,
  kRadioItemQuiet = 101,  // the four items follow in order of their level
  kRadioItemNormal,
  kRadioItemDebug,
  kRadioItemExtensive,
  kButtonStart = 110,
  kGroupBoxRootID,
  kListBoxRootIDs,
  kButtonSelectRootID,
  kButtonRemoveRootId,
  kGroupBoxTempDir,
  kEditTmpDir,
  kButtonSelectTmpDir,
  kGroupBoxOutputFile,
  kEditOutputFilename,
  kButtonSelectOutputFile,
  kProgressBar1,
  kMemo1,
  kGroupBoxOptions,  // its option controls have IDs of their own (OptionControls.h)
  kButtonListAuthors,
  kButtonPreview,
  kCommandCopyLog = 200,  // the log pane's context menu and keys
  kCommandSelectAllLog,
};
