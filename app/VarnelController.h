// The settings and the conversion run of the main window, on plain state, so that the
// window, the command-line front end and the tests share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Host.h"
#include "model/TCallbackData.h"

// What a front end shows: the log pane, the progress bar, the message pump and the
// controls that the run changes or reads.
class VarnelView {
 public:
  virtual ~VarnelView() = default;
  virtual void AppendLogLine(const std::string& line) = 0;
  virtual void ClearLog() = 0;
  virtual void SetProgressMaximum(std::int32_t maximum) = 0;
  virtual void SetProgressPosition(std::int32_t position) = 0;
  virtual void ProcessMessages() = 0;

  // ButtonStart's caption and enabled state.
  virtual void SetStartButton(const std::string& caption, bool enabled) = 0;
  // ButtonSelectOutputFile, ButtonSelectRootID, ListBoxRootIDs and EditOutputFilename, in
  // this order.
  virtual void SetRunControlsEnabled(bool enabled) = 0;
  // The text of EditOutputFilename, exactly as it stands.
  virtual std::string OutputFileName() const = 0;
  virtual void SetOutputFileName(const std::string& name) = 0;
  virtual void SetTempDirText(const std::string& dir) = 0;
  // The list of roots changed (added or removed entry); the view re-reads RootTexts().
  virtual void RootsChanged() = 0;
};

class VarnelController : private Host {
 public:
  explicit VarnelController(VarnelView& view);
  ~VarnelController() override;
  VarnelController(const VarnelController&) = delete;
  VarnelController& operator=(const VarnelController&) = delete;

  // Window start-up after the caption: the context, the temporary directory from TMP or
  // TEMP, the default output file, Running false, TCVcsInitialize(0). Throws
  // std::runtime_error("Please set the TMP or TEMP environment variable.") and the client
  // binding's errors; the steps after a failing one are not done.
  void FormCreate();
  // Window tear-down: releases the client.
  void FormDestroy();

  // Adds a root through the client's browse dialog; false when cancelled.
  bool ButtonSelectRootIDClick();
  void AddRoot(std::uint32_t id, const std::string& displayText);
  bool ActionRemoveRootIDUpdate(bool entrySelected) const;  // never during a run
  void ActionRemoveRootIDExecute(std::size_t selectedIndex);
  const std::vector<std::string>& RootTexts() const { return rootTexts_; }

  // A chosen temporary directory passes through the ANSI code page, as the client gets it.
  void SetTempDir(const std::string& dir);
  const std::string& TempDir() const { return data_.TempDir; }
  void RadioGroup1Click(int itemIndex);  // the verbosity
  int Verbosity() const { return data_.Verbosity; }

  // Starts a run, or, during one, asks it to stop.
  void ActionStartConversionExecute();
  bool ActionStartConversionUpdate() const;
  bool Running() const { return running_; }

  TCallbackData& Data() { return data_; }

 private:
  // Host, for the loader and the dump writer.
  void AppendLogLine(const std::string& line) override;
  void ClearLog() override;
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgressPosition(std::int32_t position) override;
  std::string RootDisplayText(std::size_t index) const override;
  void ProcessMessages() override;

  VarnelView& view_;
  TCallbackData data_;
  std::vector<std::string> rootTexts_;
  bool running_ = false;
};
