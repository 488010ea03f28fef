# varnel-cli --output - with its standard output closed writes nowhere, and says so: exit 1 and
# the line, in both formats. POSIX only: the shell closes the descriptor. Expects CLI, WORK and
# FIXTURES.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(failed_svn "Writing SVN dump failed")
set(failed_git "Writing the Git stream failed")
foreach(format svn git)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "TCSIM_REPOSITORY=${FIXTURES}/tcsim-basic"
            "VARNEL_REGISTRY=${WORK}/registry" "TMP=${WORK}"
            sh -c "exec \"$0\" \"$@\" >&-" ${CLI} --root 1 --format ${format} --output -
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result
    ERROR_VARIABLE err)
  if(NOT result STREQUAL "1" OR
     NOT err MATCHES "\ncannot write to standard output: it is not open\n.*\n${failed_${format}}\n$")
    message(SEND_ERROR "varnel-cli --format ${format} --output - >&-: expected status 1 and the "
                       "line that standard output is not open, got ${result}\nstderr:\n${err}")
  endif()
endforeach()
