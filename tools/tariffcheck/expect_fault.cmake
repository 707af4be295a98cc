# Runs tariffcheck on a variant with a missing description note: exit 1, the
# fault's box and the stop key on the output.
execute_process(COMMAND ${TOOL} ${DIR} --from 09 RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit status ${rc}, not 1:\n${out}")
endif()
foreach(expected "[Excepción]\n0902.10.00.00\nNo se puede leer la nota de información Adicional"
                 "stop: 0902100000")
  string(FIND "${out}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing \"${expected}\" in:\n${out}")
  endif()
endforeach()
