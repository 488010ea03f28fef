// The settings and the conversion run of the main window, on plain state, so that the
// window, the command-line front end and the tests share them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "app/RunOutcome.h"
#include "model/base/Host.h"
#include "model/base/Mappings.h"
#include "model/records/AuthorList.h"
#include "model/rules/Rules.h"
#include "model/run/TCallbackData.h"
#include "platform/RunLock.h"

struct TConversionState;
class TStateFileReading;

// What a front end shows: the host services of the conversion (log pane, progress bar,
// message pump) and the controls that the run changes or reads.
class VarnelView : public Host {
 public:
  // ButtonStart's caption and enabled state.
  virtual void SetStartButton(const std::string& caption, bool enabled) = 0;
  // ButtonSelectOutputFile, ButtonSelectRootID, ListBoxRootIDs and EditOutputFilename, in
  // this order; a view disables its own run options with them.
  virtual void SetRunControlsEnabled(bool enabled) = 0;
  // The text of EditOutputFilename, exactly as it stands.
  virtual std::string OutputFileName() const = 0;
  virtual void SetOutputFileName(const std::string& name) = 0;
  virtual void SetTempDirText(const std::string& dir) = 0;
  // The list of roots changed (added or removed entry); the view re-reads RootTexts().
  virtual void RootsChanged() = 0;
};

// What Start asks before a run, from the options just taken.
enum class TStartQuestion {
  None,
  Resume,  // the output dump exists: continue it where it stopped (Yes) or write it anew
  Update,  // the state file exists: update from it (Yes) or convert everything anew
};

// The closing line of a run: what it wrote and how long it took.
std::string RunSummaryText(const TRunCounts& counts, std::chrono::steady_clock::duration elapsed);

class VarnelController {
 public:
  // `mappings` belong to the program's entry and outlive the controller.
  VarnelController(VarnelView& view, const TMappings& mappings);
  ~VarnelController();
  VarnelController(const VarnelController&) = delete;
  VarnelController& operator=(const VarnelController&) = delete;

  // Window start-up after the caption: the context, the temporary directory (`tempDir`, or
  // else TMP, else TEMP), the default output file, Running false, TCVcsInitialize(0). Throws
  // std::runtime_error("Please set the TMP or TEMP environment variable.") and the client
  // binding's errors; the steps after a failing one are not done.
  void FormCreate(const std::optional<std::string>& tempDir = std::nullopt);
  // Window tear-down: the records go. The client session is ended by the program's entry.
  void FormDestroy();

  // Adds a root through the client's browse dialog; false when cancelled.
  bool ButtonSelectRootIDClick();
  void AddRoot(std::uint32_t id, const std::string& displayText);
  bool ActionRemoveRootIDUpdate(bool entrySelected) const;  // never during a run
  void ActionRemoveRootIDExecute(std::size_t selectedIndex);
  const std::vector<std::string>& RootTexts() const { return data_.RootTexts; }

  // A chosen temporary directory passes through the ANSI code page, as the client gets it.
  void SetTempDir(const std::string& dir);
  const std::string& TempDir() const { return data_.TempDir; }
  void RadioGroup1Click(int itemIndex);  // the verbosity
  int Verbosity() const { return data_.Verbosity; }

  // The options of the next run, from what a front end took (RunOptions.h): each text is
  // checked by its option's rule, and, when all pass, they are the options (the rest at their
  // defaults), the verbosity and the run's settings. Otherwise nothing changes and the first
  // text that failed is returned, for the front end to say so in its own words.
  std::optional<TOptionText> TakeRunOptions(const std::vector<TOptionText>& given);
  const TRunOptions& Options() const { return options_; }
  // Why the options taken cannot run, as the command line's usage error and the window's
  // message say it: options that cannot be given together (each option's Rules), or two files
  // of the run that are one (the output, the state, the audit, and the names they are written
  // to first); empty when they can. Nothing is touched. The output is --output, else the
  // view's file, else the default one in --temp or the environment's temporary directory.
  std::string OptionsRefusal() const;
  // Why --time-zone or a zone of the author map is not known, in the time-zone table's words;
  // empty when every zone is found. Part of OptionsRefusal; asked again once the mapping
  // files are read.
  std::string ZonesRefusal() const;
  // The question Start asks about the options taken and the output file. An existing state
  // file asks only about the update: an update writes only what is new, and a run anew
  // rewrites the state, so neither continues a stopped dump.
  TStartQuestion StartQuestion() const;
  // Yes to `question`: the options taken last, with --resume or --update. No keeps them as
  // they are.
  void AcceptStartQuestion(TStartQuestion question);
  // A front end shows a new value of an option, not yet taken for a run. The default output
  // file follows the format shown, unless the user has put a name of their own in its place.
  void OptionShown(const TOptionText& shown);

  // Starts a run, or, during one, asks it to stop. After a failed TCVcsInitialize a run
  // logs that failure again and ends as "Loading TC data failed".
  void ActionStartConversionExecute();
  // Writes the author list of a run; returns what went wrong, empty when it was written.
  using AuthorListWriter = std::function<std::string(const std::vector<TAuthorEntry>&)>;
  // A run that loads the roots and, in place of the dump, collects the authors of their file
  // revisions into `authors`, says at level 0 which of them the list leaves out or merges,
  // and hands them to `write` when given. During a run, asks it to stop. The outcome is
  // Finished when the loading completed and the list was written.
  void ActionListAuthorsExecute(std::vector<TAuthorEntry>& authors,
                                const AuthorListWriter& write = nullptr);
  bool ActionStartConversionUpdate() const;
  // Reads the rules file of the options taken (--rules), which the runs then follow; none
  // given: no rules. Returns the refusal, naming the file, the line and the fault (or why the
  // file cannot be read), for a front end to say as a usage error; empty when read. Nothing
  // is loaded or touched.
  std::string ReadRules();
  // The window's Preview: a dry run (--dry-run) with the options taken, of the update that
  // Start would offer where the state file exists; the log pane gets the plan.
  void ActionPreviewExecute();
  bool Running() const { return running_; }
  // How the last run ended; None before the first has ended.
  TRunOutcome Outcome() const { return outcome_; }

  TCallbackData& Data() { return data_; }

 private:
  // Runs `body` as a run: the controls, the abort request and the clean-up on every way out.
  template <typename Body>
  void Execute(Body&& body);
  void Run(std::vector<TAuthorEntry>* authors, const AuthorListWriter* write);
  // An update: the state file read and its settings compared before the loading (the rest is
  // read during it), the loaded records compared with it after; each false after the level-0
  // line, nothing written.
  bool ReadUpdateState(std::optional<TStateFileReading>& reading);
  bool StartUpdate(TStateFileReading& reading, TConversionState& state);
  void RefuseUpdate(const std::string& difference);
  // Says at level 1 which zones the client's times are read in, where any is not UTC.
  void LogZones();
  // Replaces the state file after a finished run; false after the level-0 line.
  bool SaveState(const TConversionState& state);
  // Locks the state file, if any, for the run; false after the level-0 line when another run
  // holds it.
  bool LockState(std::optional<platform::RunLock>& lock);
  // Before the loading: the output file, or with --into the repository (made when a first run
  // finds none); false after the level-0 line.
  bool CheckRunOutput(const std::string& outputFileName);
  // Writes the dump or stream to the output file, or with --into through the repository's
  // loader, after an update has checked the repository's head; true when all was written and,
  // with --into, the loader ended well.
  bool WriteOutput(const std::string& outputFileName, TConversionState* state);

  VarnelView& view_;
  TCallbackData data_;
  // The client's views, as the run logs them.
  std::vector<std::string> views_;
  std::int32_t currentViewIndex_ = 0;
  TRunOptions options_;
  std::optional<TRules> rules_;     // what data_.Rules points to
  std::vector<TOptionText> taken_;  // what the options were taken from
  bool running_ = false;
  TRunOutcome outcome_ = TRunOutcome::None;
  std::int32_t initializeResult_ = 0;  // TCVcsInitialize's code at start-up
  // Where start-up put the default output file; none when it did not get that far.
  std::optional<std::string> defaultOutputFolder_;
  TOutputFormat shownFormat_ = TOutputFormat::SvnDump;
};
