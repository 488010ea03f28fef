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
check(3 stderr "missing" --root 1 --output "${work}${sep}missing${sep}out.svndump")

if(NOT EXISTS "${WORK}/relative.svndump")
  message(SEND_ERROR "--output relative.svndump did not write into the working folder")
endif()
if(NOT EXISTS "${WORK}/project.svndump")
  message(SEND_ERROR "the default output is not project.svndump in the temporary folder")
endif()
