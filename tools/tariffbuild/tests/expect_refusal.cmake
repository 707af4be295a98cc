# Runs the builder on a source it must refuse and checks what a caller sees:
# exit status 1, the refusal with its source place on the error stream, and
# no output directory (nor its temporary) left behind.
#   cmake -DBUILDER=... -DSOURCE=... -DOUT=... -DMESSAGE=<regex> -P expect_refusal.cmake
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${BUILDER}" --source "${SOURCE}" --out "${OUT}"
  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1")
endif()
if(NOT errors MATCHES "${MESSAGE}")
  message(FATAL_ERROR "error stream does not match \"${MESSAGE}\": ${errors}")
endif()
get_filename_component(parent "${OUT}" DIRECTORY)
get_filename_component(name "${OUT}" NAME)
file(GLOB left "${parent}/${name}" "${parent}/${name}.tmp*")
if(left)
  message(FATAL_ERROR "the refused build left ${left}")
endif()
