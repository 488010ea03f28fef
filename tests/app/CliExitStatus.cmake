# Runs varnel-cli as a user would and checks its exit status and messages, one case a line.
# Expects CLI, WORK (a folder of our own), FIXTURES and, for Windows programs, EMULATOR
# and WINDOWS=1.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Paths as the program sees them: under wine the Linux root is drive Z:.
function(native_path path out)
  if(WINDOWS)
    string(REPLACE "/" "\\" path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

native_path("${WORK}" work)
native_path("${FIXTURES}/tcsim-basic" repository)
if(WINDOWS)
  set(sep "\\")
else()
  set(sep "/")
endif()

# check(status stream regex args...): runs the program in WORK with args; the stand-in's
# browse answer comes from the repository unless `browse` says otherwise.
set(browse --unset=TCSIM_BROWSE)
function(check status stream regex)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${browse} "TCSIM_REPOSITORY=${repository}"
            "VARNEL_REGISTRY=${WORK}/registry" "TMP=${work}" ${EMULATOR} ${CLI} ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(stream STREQUAL "stdout")
    set(text "${out}")
  else()
    set(text "${err}")
  endif()
  if(NOT result STREQUAL "${status}" OR NOT text MATCHES "${regex}")
    message(SEND_ERROR "varnel-cli ${ARGN}: expected status ${status} and ${stream} matching "
                       "'${regex}', got ${result}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

check(0 stdout "^Usage: varnel-cli --root ID" --help)
check(0 stdout "^varnel-cli [0-9]+\\.[0-9]+\\.[0-9]+\r?\n$" --version)
check(2 stderr "unknown option '--bogus'" --root 1 --bogus)
check(2 stderr "option --root needs a value" --root)
check(2 stderr "--root needs an ID from 0 to 4294967295, not '4294967296'" --root 4294967296)
check(2 stderr "--verbosity needs a level from 0 to 3, not '4'" --root 1 --verbosity 4)
check(2 stderr "no root given" --verbosity 2)
check(0 stdout "^RootID=1\r?\n.*Listing folders for Shop \\(ID=1\\)" --browse --output browsed.svndump)
set(browse TCSIM_BROWSE=cancel)
check(2 stderr "browse dialog was cancelled.*no root to convert" --browse)
set(browse --unset=TCSIM_BROWSE)
check(0 stdout "^TCVcsCurrentConnection\\(\\)=Build server.*\nConversion finished successfully\r?\n$"
      --root 1 --output relative.svndump)
check(0 stdout "^Conversion finished successfully\r?\n$" --root=1 --verbosity=0 --temp ${work})
check(1 stdout "Failed: VcsEnumFolders\\(\\): -2 Object not found.*\nLoading TC data failed\r?\n$"
      --root 999)
# An output that cannot be made is a writing failure.
check(1 stdout "cannot open file '[^']*missing[^']*'.*\nWriting SVN dump failed\r?\n$" --root 1
      --output "${work}${sep}missing${sep}out.svndump")

if(NOT EXISTS "${WORK}/relative.svndump")
  message(SEND_ERROR "--output relative.svndump did not write into the working folder")
endif()
if(NOT EXISTS "${WORK}/project.svndump")
  message(SEND_ERROR "the default output is not project.svndump in the temporary folder")
endif()

# The options of long migrations.
check(2 stderr "--max-gap needs a whole number of seconds from 1 to 2147483647, not '0'"
      --root 1 --max-gap 0)
check(2 stderr "--max-gap needs a whole number of seconds from 1 to 2147483647, not '2147483648'"
      --root 1 --max-gap=2147483648)
check(2 stderr "--max-gap needs a whole number .*, not '5m'" --root 1 --max-gap 5m)
check(0 stdout "\nWrote 4 revisions and 2 tags; checked out 6 file revisions with [0-9]+ bytes of file content; elapsed [0-9]+:[0-5][0-9]:[0-5][0-9]\r?\nConversion finished successfully\r?\n$"
      --root 1 --output summary.svndump --max-gap 2147483647)
# The list alone on standard output, the log and the summary on standard error.
check(0 stdout "^anna=anna\r?\nbert=bert\r?\nj[^=\n]+rgen=j[^=\n]+rgen\r?\n$" --root 1 --list-authors)
check(0 stderr "Listing folders.*\n3 users, 6 file revisions, 2008-03-14 09:30:42 to 2008-03-21 08:00:00\r?\n  anna: 3 file revisions"
      --root 1 --list-authors)
check(0 stdout "^Conversion finished successfully\r?\n$" --root 1 --list-authors --verbosity 0
      --output authors.txt)
file(READ "${WORK}/authors.txt" authors HEX)
if(NOT authors MATCHES "^efbbbf616e6e613d616e6e610a")
  message(SEND_ERROR "--list-authors --output does not begin with a byte-order mark and anna=anna: ${authors}")
endif()
# A dump cut inside its second revision is continued to the uninterrupted run's bytes.
# (head, not file(READ): CMake's strings lose the CR of the CR LF in a log message.)
execute_process(COMMAND head -c 400 "${WORK}/summary.svndump" OUTPUT_FILE "${WORK}/cut.svndump")
check(0 stdout "\nContinuing after revision 0 of 6\r?\n" --root 1 --resume --output cut.svndump)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/cut.svndump"
                        "${WORK}/summary.svndump" RESULT_VARIABLE differs)
if(differs)
  message(SEND_ERROR "--resume did not finish the cut dump as the uninterrupted run wrote it")
endif()
# Contradictory options are refused before anything is touched.
file(SHA256 "${WORK}/cut.svndump" before)
check(2 stderr "--list-authors writes no dump and cannot be given with --resume" --root 1
      --list-authors --resume --output cut.svndump)
file(SHA256 "${WORK}/cut.svndump" after)
if(NOT before STREQUAL after)
  message(SEND_ERROR "--list-authors --resume changed the dump")
endif()
check(2 stderr "--list-authors writes no dump and cannot be given with --audit" --root 1
      --list-authors --audit audit.tsv)
# Two files of a run that are one, and what is given twice, are refused before the loading:
# nothing is made.
check(2 stderr "--output and --state name the same file: same.svndump\r?\nTry 'varnel-cli --help'"
      --root 1 --output same.svndump --state same.svndump)
check(2 stderr "--output names the file that --state is written to first: same.state.new" --root 1
      --output same.state.new --state same.state)
check(2 stderr "--audit writes a file, not a stream, and cannot be -" --root 1 --audit -)
check(2 stderr "option --output can be given only once" --root 1 --output a.svndump
      --output same.svndump)
foreach(made same.svndump same.state.new a.svndump)
  if(EXISTS "${WORK}/${made}")
    message(SEND_ERROR "a refused run made ${made}")
  endif()
endforeach()
if(NOT WINDOWS)
  # A link is the file it leads to.
  file(CREATE_LINK "${WORK}/cut.svndump" "${WORK}/link.svndump" SYMBOLIC)
  check(2 stderr "--output and --audit name the same file: cut.svndump" --root 1
        --output cut.svndump --audit link.svndump)
endif()
file(WRITE "${WORK}/foreign.svndump" "not a dump\n")
check(1 stdout "Cannot continue .*foreign.svndump: it is not a dump" --root 1 --resume
      --output foreign.svndump)
file(READ "${WORK}/foreign.svndump" foreign)
if(NOT foreign STREQUAL "not a dump\n")
  message(SEND_ERROR "--resume changed a file that is not a dump")
endif()

# The Git stream: its own default name, its summary, and what it cannot be given with.
check(0 stdout "elapsed [0-9:]+; left out [0-9]+ empty folders, which Git does not hold\r?\nConversion finished successfully\r?\n$"
      --root 1 --format git --temp ${work})
if(NOT EXISTS "${WORK}/project.fast-import")
  message(SEND_ERROR "the default output of --format git is not project.fast-import in the temporary folder")
endif()
check(2 stderr "--format needs svn or git, not 'hg'" --root 1 --format hg)
check(2 stderr "--resume continues a dump and cannot be given with --format git" --root 1
      --format git --resume --output cut.svndump)
check(2 stderr "--checksums gives a dump's texts their digests and cannot be given with --format git"
      --root 1 --format git --checksums)
check(2 stderr "--resume continues a file and cannot be given with --output -" --root 1
      --resume --output -)
# Standard output carries the dump alone; the log goes to standard error.
check(0 stdout "^SVN-fs-dump-format-version: 1\r?\n" --root 1 --output -)
check(0 stderr "Writing SVN Revision 1 .*\nConversion finished successfully\r?\n$" --root 1 --output -)
check(0 stdout "^feature done\ncommit refs/heads/main\nmark :1\n" --root 1
      --format git --output -)
